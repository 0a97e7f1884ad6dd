#!/usr/bin/env python3
"""Checks projected cylinder paths and the V cutter's contact with numpy,
independently of the program's code.

usage: cylinder.py OUT QUERY...
  cyl:FILE:AXISX:POS:R:H:BALL:START
      the kind-12 points of FILE against the cylinder: for a trough (H > 0)
      with R' = R - BALL the axis lies at depth -(R' - H), for a raised
      segment with R' = R + BALL at depth R'; a point in the curved band lies
      R' from the axis, one beyond it at depth 0 (trough) or abs(H)
      (segment), START added. Answers "count worst" (worst deviation, mm).
  vtool:R:C:T:TIP:P:U,Z0;U,Z0;...
      for each point in a trough (radius R, axis depth -C, axis at P across),
      the two flank lines through the wall points at U + K and U - K
      (K = Z0 T + TIP, slopes -1/T and 1/T) intersected by a linear solve:
      "tip a gap1 gap2" with the tip depth less TIP / T, the meeting place a,
      and how far each flank line stays from the circle (0 when it meets it).
  outline:FILE:POINTS
      the plan outline of the kind-10/11 records of FILE against the feed
      points of POINTS ("contour x y" lines, one contour per number), with
      shapely: "a b", a the farthest feed point from the outline, b the
      farthest outline vertex from the feed paths.
  unrolled:FILE:POINTS:POS:R
      the feed points of POINTS against the outline of FILE unrolled around
      an axis along X at y = POS: a source point y becomes POS + R sin(a) with
      a = (y - POS) / R held within a quarter turn. "a b ymin ymax": a the
      farthest feed point, taken back (y = POS + R asin((y' - POS) / R)),
      from the source outline; b the farthest source vertex, unrolled, from
      the feed paths; the feed points' smallest and largest y.
OUT gets one answer per query, queries separated by a line "--".
"""
import sys

import numpy as np

RECORD = np.dtype([("kind", "u1"), ("x", "<f4"), ("y", "<f4"), ("value", "<f4")])


def records(path):
    data = open(path, "rb").read()
    return np.frombuffer(data[: len(data) // 13 * 13], dtype=RECORD)


def cyl(path, axis_x, pos, r, h, ball, start):
    recs = records(path)
    pts = recs[recs["kind"] == 12]
    d = (pts["y"] if axis_x else pts["x"]).astype(np.float64) - pos
    z = pts["value"].astype(np.float64) - start
    if h > 0:
        rp = r - ball
        c = rp - h
        # The curved band: where the circle lies below the top.
        inside = d * d < rp * rp - c * c
        err = np.where(inside, np.abs(np.hypot(d, z + c) - rp), np.abs(z))
    else:
        rp = r + ball
        big_h = abs(h)
        inside = rp - np.sqrt(np.maximum(rp * rp - d * d, 0)) < big_h
        err = np.where(inside, np.abs(np.hypot(d, rp - z) - rp), np.abs(z - big_h))
    worst = float(np.max(err)) if len(err) else 0.0
    if not np.all(np.isfinite(z)):
        worst = float("inf")
    return ["%d %.7f" % (len(pts), worst)]


def wall(r, c, t):
    return np.sqrt(r * r - t * t) - c if abs(t) < r else -c


def vtool(r, c, t, tip, p, points):
    out = []
    for item in points.split(";"):
        u, z0 = (float(v) for v in item.split(","))
        d = abs(p - u)
        k = z0 * t + tip
        g1, g2 = p - d + k, p - d - k
        f, e = wall(r, c, d - k), wall(r, c, d + k)
        # Line 1: z = f - (s - g1) / t; line 2: z = e + (s - g2) / t.
        a_mat = np.array([[1.0 / t, 1.0], [-1.0 / t, 1.0]])
        rhs = np.array([f + g1 / t, e - g2 / t])
        s, z = np.linalg.solve(a_mat, rhs)
        gaps = []
        for (px, pz, slope) in ((g1, f, -1.0 / t), (g2, e, 1.0 / t)):
            # Distance of the circle's centre (p, -c) from the line.
            n = np.array([-slope, 1.0]) / np.hypot(slope, 1.0)
            dist = abs(np.dot(n, np.array([p - px, -c - pz])))
            gaps.append(max(0.0, dist - r))
        out.append("%.7f %.7f %.7f %.7f" % (z - tip / t, s, gaps[0], gaps[1]))
    return out


def outline(path, points):
    from shapely.geometry import LineString, MultiLineString, Point
    recs = records(path)
    lines, cur = [], []
    for r in recs:
        if r["kind"] == 11:
            if len(cur) > 1:
                lines.append(cur)
            cur = [(float(r["x"]), float(r["y"]))]
        elif r["kind"] in (10, 12):
            cur.append((float(r["x"]), float(r["y"])))
    if len(cur) > 1:
        lines.append(cur)
    src = MultiLineString(lines)
    feeds = {}
    for line in open(points):
        c, x, y = line.split()
        feeds.setdefault(c, []).append((float(x), float(y)))
    paths = [LineString(v) if len(v) > 1 else Point(v[0]) for v in feeds.values()]
    from shapely.ops import unary_union
    cut = unary_union(paths)
    a = max(src.distance(Point(p)) for v in feeds.values() for p in v)
    b = max(cut.distance(Point(p)) for v in lines for p in v)
    return ["%.6f %.6f" % (a, b)]


def read_lines(path):
    recs = records(path)
    lines, cur = [], []
    for r in recs:
        if r["kind"] == 11:
            if len(cur) > 1:
                lines.append(cur)
            cur = [(float(r["x"]), float(r["y"]))]
        elif r["kind"] in (10, 12):
            cur.append((float(r["x"]), float(r["y"])))
    if len(cur) > 1:
        lines.append(cur)
    return lines


def unrolled(path, points, pos, r):
    from shapely.geometry import LineString, MultiLineString, Point
    from shapely.ops import unary_union
    src = read_lines(path)
    feeds = {}
    for line in open(points):
        c, x, y = line.split()
        feeds.setdefault(c, []).append((float(x), float(y)))
    def wrap(y):
        a = np.clip((y - pos) / r, -np.pi / 2, np.pi / 2)
        return pos + r * np.sin(a)
    def back(y):
        return pos + r * np.arcsin(np.clip((y - pos) / r, -1.0, 1.0))
    outline = MultiLineString(src)
    a = max(outline.distance(Point(x, back(y))) for v in feeds.values() for (x, y) in v)
    cut = unary_union([LineString(v) if len(v) > 1 else Point(v[0]) for v in feeds.values()])
    b = max(cut.distance(Point(x, wrap(y))) for v in src for (x, y) in v)
    ys = [y for v in feeds.values() for (_, y) in v]
    return ["%.6f %.6f %.6f %.6f" % (a, b, min(ys), max(ys))]


def main():
    out = []
    for q in sys.argv[2:]:
        w = q.split(":")
        if w[0] == "cyl":
            out += cyl(w[1], w[2] == "1", *(float(v) for v in w[3:8]))
        elif w[0] == "unrolled":
            out += unrolled(w[1], w[2], float(w[3]), float(w[4]))
        elif w[0] == "outline":
            out += outline(w[1], w[2])
        elif w[0] == "vtool":
            out += vtool(*(float(v) for v in w[1:6]), w[6])
        out.append("--")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


main()
