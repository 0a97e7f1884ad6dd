#!/usr/bin/env python3
"""Oracle of the turning, tangent and spline tests (shapely).

usage: turning_oracle.py MODE QUERY ANSWER

hatch:  lines "region x y ...", "lines kind x y ...", "step s".
        covered 1 when every hatch segment lies in the region (1e-4),
        rows 1 when the segments are horizontal at rows one step apart.
"""
import sys

from shapely.geometry import LineString, MultiPoint, Point, Polygon


def numbers(line):
    return [float(v) for v in line.split()[1:]]


def hatch(lines):
    region = numbers(lines[0])
    poly = Polygon(list(zip(region[0::2], region[1::2])))
    grown = poly.buffer(1e-4)
    vals = numbers(lines[1])
    step = numbers(lines[2])[0]
    recs = [(int(vals[i]), vals[i + 1], vals[i + 2]) for i in range(0, len(vals), 3)]
    covered = 1
    rows = {}
    prev = None
    for kind, x, y in recs:
        if kind == 10 and prev is not None:
            seg = LineString([prev, (x, y)])
            if seg.length > 0 and not grown.covers(seg):
                covered = 0
            if abs(prev[1] - y) < 1e-5:
                rows.setdefault(round(y, 4), []).append(seg)
        prev = (x, y)
    # The rows lie on one grid of the spacing; horizontal pieces off the
    # grid are links that run along the region's edge at the inset.
    ys = sorted(rows)
    top = ys[-1] if ys else 0.0
    on_grid = [y for y in ys if abs((top - y) / step - round((top - y) / step)) < 1e-3]
    ok_rows = 1 if len(on_grid) >= 2 else 0
    edge = poly.exterior
    for y in ys:
        if y in on_grid:
            continue
        for seg in rows[y]:
            if edge.hausdorff_distance(seg) > step / 4 + 1e-3 and seg.hausdorff_distance(edge) > step / 4 + 1e-3:
                if max(edge.distance(seg.interpolate(t, normalized=True)) for t in (0, 0.5, 1)) > step / 4 + 1e-3:
                    ok_rows = 0
    # Rows reach down to within a step of the deepest point.
    if ys and min(on_grid) - poly.bounds[1] > step + 1e-3:
        ok_rows = 0
    out = "covered %d\nrows %d\n" % (covered, ok_rows)
    if not ok_rows:
        out += "ys %s\n" % ys
    return out


def side(lines):
    """Per line "fx fy vx vy x y x y ...": 1 when every point lies on one
    side of the line through f and v (1e-6) and v is a vertex of the hull."""
    out = []
    for line in lines:
        v = [float(t) for t in line.split()]
        fx, fy, vx, vy = v[:4]
        pts = list(zip(v[4::2], v[5::2]))
        dx, dy = vx - fx, vy - fy
        n = (dx * dx + dy * dy) ** 0.5
        d = [((x - fx) * dy - (y - fy) * dx) / n for x, y in pts]
        one = all(t >= -1e-6 for t in d) or all(t <= 1e-6 for t in d)
        hull = MultiPoint(pts).convex_hull
        on_hull = hull.exterior.distance(Point(vx, vy)) < 1e-6
        out.append("1" if one and on_hull else "0")
    return "\n".join(out) + "\n"


def within(lines):
    """Every point of the original lies within the tolerance of the result."""
    r = numbers(lines[0])
    pts = numbers(lines[1])
    t = numbers(lines[2])[0]
    res = LineString(list(zip(r[0::2], r[1::2])))
    far = [max(0.0, res.distance(Point(x, y)) - t) for x, y in zip(pts[0::2], pts[1::2])]
    ok = all(d <= 1e-5 for d in far)
    out = "within %d\n" % (1 if ok else 0)
    if not ok:
        out += "worst %g\n" % max(far)
    return out


def main():
    mode, query, answer = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(query) as f:
        lines = [l for l in f.read().splitlines() if l.strip()]
    out = {"hatch": hatch, "side": side, "within": within}[mode](lines)
    with open(answer, "w") as f:
        f.write(out)


main()
