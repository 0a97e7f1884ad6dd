"""Shapely readings of clearing paths against the region they clear.

  check MANIFEST -> one line for each line "REGION PATH RADIUS [SHRINK]"
      of the manifest, in its order:
      "<outside> <farthest> <uncovered> <shrunk area> <inscribed>":
      the region (the even-odd union of the closed contours of REGION)
      shrunk by SHRINK (RADIUS when not given); the length of the path's
      segments (and the number of its lone points) outside the region
      shrunk by 0.001 less (farther than 0.001 outside the shrunk region,
      which for a box twice the radius wide is its middle line) and the
      farthest distance of a point of them from the shrunk region; the area of the
      shrunk region that the discs of RADIUS along the path leave
      uncovered; the shrunk region's area; the radius of the largest circle
      inside it (0 when it is empty)
"""
import math
import struct
import sys

from shapely.geometry import LineString, MultiLineString, MultiPoint, Point, Polygon
from shapely.ops import unary_union


def records(path):
    data = open(path, "rb").read()
    for k in range(0, len(data) - len(data) % 13, 13):
        yield struct.unpack("<Bfff", data[k:k + 13])


def region(path):
    rings, ring = [], []
    for kind, x, y, _ in records(path):
        if kind == 11:
            if len(ring) > 2:
                rings.append(ring)
            ring = [(x, y)]
        elif kind in (10, 12):
            ring.append((x, y))
    if len(ring) > 2:
        rings.append(ring)
    shape = Polygon()
    for r in rings:
        shape = shape.symmetric_difference(Polygon(r).buffer(0))
    return shape


def pieces(path):
    out, cur = [], []
    for kind, x, y, _ in records(path):
        if kind not in (10, 11, 12) or not (math.isfinite(x) and math.isfinite(y)):
            continue
        if kind == 11:
            if cur:
                out.append(cur)
            cur = [(x, y)]
        elif not cur or cur[-1] != (x, y):
            cur.append((x, y))
    if cur:
        out.append(cur)
    return out


def inscribed(shape):
    """The radius of the largest circle inside: the largest inward offset
    that leaves something, by bisection to 0.001 (bounded work, also on
    slivers)."""
    if shape.is_empty or shape.area <= 0:
        return 0.0
    x0, y0, x1, y1 = shape.bounds
    lo, hi = 0.0, max(x1 - x0, y1 - y0) / 2
    while hi - lo > 0.001:
        mid = (lo + hi) / 2
        if shape.buffer(-mid, 8).is_empty:
            hi = mid
        else:
            lo = mid
    return lo


def check(region_path, path, radius, shrink):
    whole = region(region_path)
    shrunk = whole.buffer(-shrink, 64) if shrink > 0 else whole
    # Within 0.001 of the shrunk region: shrunk by 0.001 less (a box just
    # twice the radius wide keeps its middle line).
    grown = whole.buffer(-(shrink - 0.001), 64) if shrink > 0.001 else whole.buffer(0.001, 64)
    ps = pieces(path)
    lines = [LineString(p) for p in ps if len(p) > 1]
    points = [Point(p[0]) for p in ps if len(p) == 1]
    outside, farthest = 0.0, 0.0
    if lines:
        out = MultiLineString(lines).difference(grown)
        if not out.is_empty:
            outside += out.length
            coords = [c for g in getattr(out, "geoms", [out]) for c in g.coords]
            farthest = max([grown.distance(Point(c)) + 0.001 for c in coords] + [farthest])
    for p in points:
        if not grown.covers(p):
            outside += 1
            farthest = max(farthest, grown.distance(p) + 0.001)
    swept = []
    if lines:
        # A closed line is buffered as two open halves: GEOS can leave a
        # false hole in the buffer of a ring narrower than the distance.
        halves = []
        for ln in lines:
            c = list(ln.coords)
            if len(c) > 3 and c[0] == c[-1]:
                h = len(c) // 2
                halves += [LineString(c[:h + 1]), LineString(c[h:])]
            else:
                halves.append(ln)
        swept.append(MultiLineString(halves).buffer(radius, 32))
    if points:
        swept.append(MultiPoint(points).buffer(radius, 32))
    cover = unary_union(swept) if swept else Polygon()
    uncovered = shrunk.difference(cover).area if not shrunk.is_empty else 0.0
    print(outside, farthest, uncovered, shrunk.area, inscribed(shrunk))


if __name__ == "__main__":
    if sys.argv[1] == "check":
        for line in open(sys.argv[2]):
            v = line.split()
            if len(v) in (3, 4):
                check(v[0], v[1], float(v[2]), float(v[3 if len(v) == 4 else 2]))
        sys.stdout.flush()
