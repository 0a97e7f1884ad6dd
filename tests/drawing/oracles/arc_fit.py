#!/usr/bin/env python3
"""Holds the arc fitter's output against its input.

usage: arc_fit.py IN OUT
IN:  cases one after the other, each:
     "case NAME TOLERANCE MODE";
     "in" then lines "kind x y value" (the input records);
     "out" then lines "kind x y value" (the output records);
     "end".
OUT: one line per case: "ok", or the first fault found:
     "far i d"   input point i lies d from the output path (> tolerance);
     "sign j"    the arc at output record j bulges to the other side of its
                 chord than its input points do;
     "z j"       the arc at output record j spans a change of z.
Arcs are evaluated exactly (sampled so finely that the chords stay within
1e-5 mm of them) and distances taken by shapely.
"""
import math
import sys

from shapely.geometry import MultiLineString, Point

POINTS = (10, 11, 12, 18)


def arc_samples(cx, cy, r, a0, sweep):
    # Steps whose chords stay within 1e-5 mm of the arc.
    step = min(0.01, math.sqrt(8e-5 / max(r, 1e-9)))
    n = max(2, int(abs(sweep) / step) + 2)
    return [(cx + r * math.cos(a0 + sweep * k / (n - 1)), cy + r * math.sin(a0 + sweep * k / (n - 1)))
            for k in range(n)]


def pieces(out):
    """Output geometry as polylines, and the arcs as (record index, sweep,
    start point, end point)."""
    lines, arcs = [], []
    cur, prev = [], None
    i = 0
    while i < len(out):
        k, x, y, v = out[i]
        if k == 11:
            if len(cur) > 1:
                lines.append(cur)
            cur, prev = [(x, y)], (x, y)
        elif k in (10, 12):
            if prev is None:
                cur = [(x, y)]
            else:
                cur.append((x, y))
            prev = (x, y)
        elif k in (13, 19) and prev is not None and i + 1 < len(out):
            e = out[i + 1]
            if k == 13:
                r, a0, sweep = x, y, v
                cx, cy = prev[0] - r * math.cos(a0), prev[1] - r * math.sin(a0)
            else:
                cx, cy = x, y
                r = math.hypot(prev[0] - cx, prev[1] - cy)
                a0 = math.atan2(prev[1] - cy, prev[0] - cx)
                a1 = math.atan2(e[2] - cy, e[1] - cx)
                if MODE == 1:
                    ccw = v > 0.5
                    sweep = (a1 - a0) % (2 * math.pi) if ccw else -((a0 - a1) % (2 * math.pi))
                else:
                    sweep = v
            arcs.append((i, sweep, prev, (e[1], e[2])))
            samples = arc_samples(cx, cy, r, a0, sweep)
            cur.extend(samples)
        i += 1
    if len(cur) > 1:
        lines.append(cur)
    return lines, arcs


def verdict(name, tol, inp, out):
    global TOL
    TOL = tol
    lines, arcs = pieces(out)
    geo = MultiLineString(lines) if lines else None
    for i, (k, x, y, v) in enumerate(inp):
        if k not in POINTS:
            continue
        d = geo.distance(Point(x, y)) if geo is not None else math.inf
        if not lines and any(o[0] in POINTS and o[1] == x and o[2] == y for o in out):
            d = 0.0
        if d > tol:
            return "far %d %.6f" % (i, d)
    # Each arc against the input points it covers, found by their exact
    # coordinates.
    for j, sweep, a, b in arcs:
        ia = [i for i, r in enumerate(inp) if r[0] in POINTS and (r[1], r[2]) == a]
        ib = [i for i, r in enumerate(inp) if r[0] in POINTS and (r[1], r[2]) == b]
        pairs = [(s, e) for s in ia for e in ib if e > s + 1]
        if not pairs:
            continue  # a split piece starts between input points
        s, e = min(pairs, key=lambda t: t[1] - t[0])
        seg = inp[s:e + 1]
        # The side the points bulge to from the chord: the signed area of
        # the polygon they make with it; a sliver thinner than the
        # tolerance tells no side.
        area = 0.0
        for q in range(len(seg)):
            x0, y0 = seg[q][1], seg[q][2]
            x1, y1 = seg[(q + 1) % len(seg)][1], seg[(q + 1) % len(seg)][2]
            area += x0 * y1 - x1 * y0
        area /= 2
        chord = math.hypot(seg[-1][1] - seg[0][1], seg[-1][2] - seg[0][2])
        if abs(area) > chord * TOL and area * sweep < 0:
            return "sign %d" % j
        zs = {r[3] for r in seg if r[0] == 12}
        kinds = {r[0] for r in seg[1:]}
        if len(zs) > 1 or (12 in kinds and 10 in kinds):
            return "z %d" % j
    return "ok"


def main():
    global MODE
    src = open(sys.argv[1]).read().split("\n")
    res = []
    i = 0
    while i < len(src):
        if not src[i].startswith("case"):
            i += 1
            continue
        _, name, tol, mode = src[i].split()
        MODE = int(mode)
        i += 2
        inp, out = [], []
        while src[i] != "out":
            k, x, y, v = src[i].split()
            inp.append((int(k), float(x), float(y), float(v)))
            i += 1
        i += 1
        while src[i] != "end":
            k, x, y, v = src[i].split()
            out.append((int(k), float(x), float(y), float(v)))
            i += 1
        res.append(verdict(name, float(tol), inp, out))
    open(sys.argv[2], "w").write("\n".join(res) + "\n")


MODE = 0
TOL = 0.0
if __name__ == "__main__":
    main()
