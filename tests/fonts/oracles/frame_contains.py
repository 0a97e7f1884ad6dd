#!/usr/bin/env python3
"""Whether points lie inside text-line frames, by shapely's Polygon.contains.
The frame's outline is built independently: a box from its four corners, or
an arc band whose arcs are flattened with n = radius x scale / 40 points per
radian (at least 4, at most the view's maximum).

usage: frame_contains.py SCALE MAXSTEPS FRAMES OUT
FRAMES: "frame r1 a1 s1 r2 a2 s2 c0x c0y c1x c1y c2x c2y c3x c3y arc", then
        "point x y" lines for that frame.
OUT:    one line per point: 1 inside, 0 outside, - within 1e-4 of the outline.
"""
import math
import sys

from shapely.geometry import Point, Polygon


def arc_points(sweep, start, radius, sx, sy, scale, maxsteps):
    cx, cy = sx - radius * math.cos(start), sy - radius * math.sin(start)
    n = min(radius * scale / 40.0, maxsteps)
    n = max(n, 4.0)
    pts = []
    steps = abs(sweep) * n
    if steps > 2:
        m = int(math.floor(steps + 0.5)) - 1
        step = math.copysign(1.0, sweep) / n
        for i in range(1, m + 1):
            a = start + i * step
            pts.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    else:
        a = start + sweep / 2
        pts.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    a = start + sweep
    pts.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return pts


def outline(v, scale, maxsteps):
    r1, a1, s1, r2, a2, s2 = v[0:6]
    c = [(v[6], v[7]), (v[8], v[9]), (v[10], v[11]), (v[12], v[13])]
    if v[14]:
        pts = [c[0]] + arc_points(s1, a1, r1, c[0][0], c[0][1], scale, maxsteps)
        pts += [c[2]] + arc_points(s2, a2, r2, c[2][0], c[2][1], scale, maxsteps)
    else:
        pts = list(c)
    return Polygon(pts)


def main():
    scale, maxsteps = float(sys.argv[1]), float(sys.argv[2])
    poly = None
    with open(sys.argv[3]) as f, open(sys.argv[4], "w") as out:
        for row in f:
            w = row.split()
            if not w:
                continue
            if w[0] == "frame":
                poly = outline([float(t) for t in w[1:]], scale, maxsteps)
            else:
                p = Point(float(w[1]), float(w[2]))
                if poly.exterior.distance(p) < 1e-4:
                    out.write("-\n")
                else:
                    out.write("1\n" if poly.contains(p) else "0\n")


if __name__ == "__main__":
    main()
