#!/usr/bin/env python3
"""Models of the band and spiral tools.

usage:
  bands.py crossings records.bin out.txt
  bands.py spiral "cx cy r0 r1 pitch a0 da z0 z1 circles" out.txt
  bands.py wave "length fraction from to steps" out.txt
  bands.py stamp "rows cols dx dy dz x0 y0" records.bin profile.txt base out.txt

crossings: the 13-byte records (kind, x, y, z as little-endian single
floats) split into contours at every move (kind 11 or 27); shapely nodes the
lines (unary_union) and every node where four or more pieces meet is a
crossing. Output: one line "x y" per crossing, sorted.

spiral: the records of an Archimedean spiral by the rules of the spiral
pattern (radii and pitch made non-negative, the rise per turn |z1 - z0| /
turns with turns = |r0 - r1| / pitch, 0 without turns; failure on equal
radii without rise or with r0 <= 0.009, an angle step of at most pi / 2000,
or pitch and rise both at most 0.009; the first record a move at z 0 when
z0 is 0, else a point at z0; circles 'K' before and after, 'E' before an
outward and after an inward spiral, 'J' the other way round; steps while z
<= z1 and the radius has not passed r1; a circle adds points while the
summed angle stays within 2 pi, none below a radius of 0.1; a point within
0.001 of the previous one of its kind is dropped). Angles in degrees on the
command line; inputs are single floats. Output: "kind x y z" per record, or
"fail".

wave: the transition's cubic Bezier (0, from), (f length, from), (f length,
to), (length, to) at t = k / steps; output the 2000 samples of its height
at x = k * length / 1999 (linear between the Bezier points).

stamp: per grid point, the highest of profile(d) + z over the path's
segments (d the distance to the segment, z interpolated at the foot point,
the nearer end's z beyond the ends) and over its points (profile at the
distance + the point's z) within the profile's length, plus the base.
Records of kinds 11 and 10 have z 0, 12 and 27 their own; a move starts a
new stretch. The profile file: "length step end" and the 2000 samples
(linear between samples). Output: "d height" per grid point (bottom row
first), d the least distance to the path, height nan outside its reach.
"""
import math
import struct
import sys

import numpy as np
from shapely.geometry import LineString, MultiLineString
from shapely.ops import unary_union

F = np.float32


def read_records(name):
    data = open(name, "rb").read()
    out = []
    for k in range(len(data) // 13):
        kind, x, y, z = struct.unpack_from("<Bfff", data, 13 * k)
        out.append((kind, x, y, z))
    return out


def contours(records):
    lines, cur = [], []
    for kind, x, y, _ in records:
        if kind in (11, 27):
            if len(cur) >= 2:
                lines.append(cur)
            cur = [(x, y)]
        else:
            cur.append((x, y))
    if len(cur) >= 2:
        lines.append(cur)
    return lines


def crossings(records_file, out):
    lines = [LineString(c) for c in contours(read_records(records_file))]
    noded = unary_union(MultiLineString(lines))
    pieces = list(noded.geoms) if hasattr(noded, "geoms") else [noded]
    degree = {}
    for g in pieces:
        cs = list(g.coords)
        for p in (cs[0], cs[-1]):
            key = (round(p[0], 6), round(p[1], 6))
            degree[key] = degree.get(key, 0) + 1
    pts = sorted(p for p, d in degree.items() if d >= 4)
    with open(out, "w") as f:
        for x, y in pts:
            f.write("%.9g %.9g\n" % (x, y))


def spiral(args, out):
    v = args.split()
    cx, cy, r0, r1, pitch, a0, da, z0, z1 = [float(F(x)) for x in v[:9]]
    circles = v[9]
    rad = lambda deg: float(F(float(F(deg)) * math.pi / 180.0))
    a0, da = rad(a0), rad(da)
    turns = abs(r0 - r1) / abs(pitch) if pitch != 0 else math.inf
    rise = abs(z1 - z0) / turns if turns > 0 and math.isfinite(turns) else 0.0
    rise = float(F(rise)) if math.isfinite(rise) else 0.0
    dr, dz = abs(pitch), abs(rise)
    rs, re = max(0.0, r0), max(0.0, r1)
    fail = (rs == re and (not dz > 0 or rs <= 0.009)) or abs(da) <= math.pi / 2000 or (dr <= 0.009 and dz <= 0.009)
    if fail:
        open(out, "w").write("fail\n")
        return
    kind = 12 if dz > 0 else 10
    outward = not re < rs
    rstep = abs(da) * dr / (2 * math.pi) * (1 if outward else -1)
    zstep = abs(da) * dz / (2 * math.pi)
    state = {"a": a0, "r": rs, "z": z0}
    recs = []

    def put(k, r, z):
        a = state["a"]
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        if recs and (k == recs[-1][0] or k == 10):
            p = recs[-1]
            if math.sqrt((x - p[1]) ** 2 + (y - p[2]) ** 2 + (z - p[3]) ** 2) <= 0.001:
                return
        recs.append((k, float(F(x)), float(F(y)), float(F(z))))

    def advance():
        a = state["a"] + da
        if a > 2 * math.pi:
            a -= 2 * math.pi
        if a < 0:
            a += 2 * math.pi
        state["a"] = a

    def circle():
        if state["r"] < 0.1:
            return
        walked = abs(da)
        while walked <= 2 * math.pi:
            advance()
            put(kind, state["r"], state["z"])
            walked += abs(da)

    if z0 != 0:
        put(12, state["r"], state["z"])
    else:
        put(11, state["r"], 0.0)
    if circles == "K" or (circles == "E" and outward) or (circles == "J" and not outward):
        circle()
    state["r"] += rstep
    while state["z"] <= z1 and (state["r"] <= re if outward else state["r"] >= re):
        advance()
        put(kind, state["r"], state["z"])
        state["r"] += rstep
        state["z"] += zstep
    if circles == "K" or (circles == "E" and not outward) or (circles == "J" and outward):
        circle()
    with open(out, "w") as f:
        for k, x, y, z in recs:
            f.write("%d %.9g %.9g %.9g\n" % (k, x, y, z))


def wave(args, out):
    length, frac, a, b, steps = [float(x) for x in args.split()]
    steps = int(steps)
    t = np.arange(steps + 1) / steps
    c = length * frac
    u = 1 - t
    xs = 3 * t * u * u * c + 3 * t * t * u * c + t ** 3 * length
    ys = u ** 3 * a + 3 * t * u * u * a + 3 * t * t * u * b + t ** 3 * b
    q = np.arange(2000) * (length / 1999.0)
    hs = np.interp(q, xs, ys)
    with open(out, "w") as f:
        for h in hs:
            f.write("%.9g\n" % h)


def stamp(grid, records_file, profile_file, base, out):
    rows, cols, dx, dy, dz, x0, y0 = [float(v) for v in grid.split()]
    rows, cols = int(rows), int(cols)
    vals = [float(v) for v in open(profile_file).read().split()]
    length, step, end = vals[:3]
    s = np.array(vals[3:3 + 2000])
    base = float(base)
    recs = read_records(records_file)
    gx, gy = np.meshgrid(x0 + np.arange(cols) * dx, y0 + np.arange(rows) * dy)

    def prof(d):
        k = np.clip(np.floor(d / step), 0, 1999).astype(int)
        k1 = np.minimum(k + 1, 1999)
        v = s[k] + (d - k * step) / step * (s[k1] - s[k])
        v = np.where(k >= 1999, s[1999], v)
        return np.where(d >= length, end, v)

    best = np.full(gx.shape, -np.inf)
    dmin = np.full(gx.shape, np.inf)
    prev = None
    for kind, x, y, z in recs:
        if kind in (10, 11):
            z = 0.0
        if kind in (11, 27):
            prev = (x, y, z)
            continue
        if kind not in (10, 12):
            continue
        pts = [(x, y, z)]
        if prev is not None:
            ax, ay, az = prev
            ex, ey = x - ax, y - ay
            l2 = ex * ex + ey * ey
            if l2 > 0:
                t = np.clip(((gx - ax) * ex + (gy - ay) * ey) / l2, 0, 1)
                d = np.hypot(gx - (ax + t * ex), gy - (ay + t * ey))
                zz = az + t * (z - az)
                h = np.where(d <= length, prof(d) + zz, -np.inf)
                best = np.maximum(best, h)
                dmin = np.minimum(dmin, d)
            pts.append(prev)
        for px, py, pz in pts:
            d = np.hypot(gx - px, gy - py)
            h = np.where(d <= length, prof(d) + pz, -np.inf)
            best = np.maximum(best, h)
            dmin = np.minimum(dmin, d)
        prev = (x, y, z)
    with open(out, "w") as f:
        for d, h in zip(dmin.ravel(), best.ravel()):
            f.write("%.9g %s\n" % (d, "nan" if not np.isfinite(h) else "%.9g" % (h + base)))


def main():
    mode = sys.argv[1]
    if mode == "crossings":
        crossings(sys.argv[2], sys.argv[3])
    elif mode == "spiral":
        spiral(sys.argv[2], sys.argv[3])
    elif mode == "wave":
        wave(sys.argv[2], sys.argv[3])
    elif mode == "stamp":
        stamp(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6])
    else:
        sys.exit("unknown mode")


if __name__ == "__main__":
    main()
