"""Double-offset oracle of the inlay tests, by shapely.

  inlay_oracle.py SOURCE RESULT FIRST SECOND

SOURCE and RESULT are 13-byte vector files (RESULT without path header).
The area of the source contours (even-odd) is grown by FIRST (negative:
shrunk), the result grown by SECOND, with round joins; prints "runs N" (the
runs of RESULT) and "hausdorff H", the Hausdorff distance between the runs
of RESULT and the boundary of that area.
"""
import ctypes
import struct
import sys

from shapely.geometry import LineString, MultiLineString, Polygon


def runs(path):
    data = open(path, "rb").read()
    out = []
    for k in range(0, len(data) - len(data) % 13, 13):
        kind, x, y, _ = struct.unpack("<Bfff", data[k:k + 13])
        if kind == 11:
            out.append([(x, y)])
        elif kind in (10, 12) and out:
            out[-1].append((x, y))
    return out


def far(a, b, step=0.02):
    """The largest distance from b of a point of the lines of a, taken every
    step along them."""
    worst = []
    for g in getattr(a, "geoms", [a]):
        n = max(1, int(g.length / step))
        length = g.length
        worst.append(max(distances_along(g, b, [length * k / n for k in range(n + 1)])))
    return max(worst)


def distances_along(a, b, at):
    """The distances from b to the points of line a at the given lengths
    along it: GEOS's interpolation and distance, called straight where
    shapely's handle to GEOS is there (a geometry object per point cost
    most of the run), else through shapely's objects; the same numbers
    either way."""
    try:
        from shapely.geos import lgeos
        interpolate, distance, destroy = lgeos.GEOSInterpolate, lgeos.GEOSDistance, lgeos.GEOSGeom_destroy
    except (ImportError, AttributeError):
        return [b.distance(a.interpolate(d)) for d in at]
    out, d = [], ctypes.c_double()
    ga, gb, ref = a._geom, b._geom, ctypes.byref(d)
    for length in at:
        point = interpolate(ga, length)
        if not point:
            raise SystemExit("interpolation failed")
        ok = distance(gb, point, ref)
        destroy(point)
        if not ok:
            raise SystemExit("distance failed")
        out.append(d.value)
    return out


def main():
    source, result = sys.argv[1], sys.argv[2]
    first, second = float(sys.argv[3]), float(sys.argv[4])
    area = None
    for r in runs(source):
        p = Polygon(r).buffer(0)
        area = p if area is None else area.symmetric_difference(p)
    grown = area.buffer(first, resolution=256).buffer(second, resolution=256)
    lines = [LineString(r) for r in runs(result) if len(r) >= 2]
    print("runs", len(lines))
    if not lines:
        print("hausdorff", 1e300)
        return
    cut, edge = MultiLineString(lines), grown.boundary
    print("hausdorff", max(far(cut, edge), far(edge, cut)))


main()
