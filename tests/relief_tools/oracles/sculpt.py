#!/usr/bin/env python3
"""Models of sculpting along contours.

usage:
  sculpt.py path records.bin step out.txt
  sculpt.py bump "rows cols dx dy dz x0 y0" stamps.txt profile.txt out.raw
  sculpt.py cushion "rows cols dx dy dz x0 y0" stamps.txt profile.txt out.raw

path: the 13-byte records (kind, x, y, z as little-endian single floats)
are split into contours at every move-to (kind 11; kinds 10 and 12 belong
to the contour, others are skipped). A contour of total length T (shapely)
gets k = max(round(T / step), 1) steps of e = T / k; s runs 0, e, 2e ...
(summed in single precision) while s <= T + 0.002. The last point's arc
length counts 0.002 more, so on the last segment s maps to the point at
L0 + (s - L0) * seg / (seg + 0.002) (for a single segment s * T / (T +
0.002)); shapely's interpolate gives x and y, z is interpolated along the
same fraction, the direction is the segment's angle in 0 .. 2 pi (+x gives
2 pi). Output: one line "x y z direction" per point.

bump: each stamp line "x y ex ey base [profile]" (a stamp's own profile
file where its height follows the path's z); the profile file "length step end"
and then the samples. For every grid point of a row whose scan line y' =
row y + 0.1 dy lies within ey of the stamp (|y' - y| <= ey), in the columns
round((x -+ w - x0) / dx), w = ex cos(asin((y' - y) / ey)): u = (column x -
x) ey / ex, r = sqrt(u^2 + (y' - y)^2); r <= length: v = S[trunc(r /
step)]; v > 0.0005: round((v + base) / dz) kept where it is above the value
there. Layer unset -32767, int16 bottom row first.

cushion: each stamp line "x y ex ey angle base px py n" followed by n
outline points "x y" (the closed ellipse outline); stamps with ex < dx or
ey < dy are skipped. The outline is scanned as raster_insert.py scans a
frame; every grid point of a span gets round((h + base) / dz), h the
cushion height of the stamp's formula at the grid point, where that is above
the value there.
"""
import math
import os
import struct
import sys

import numpy as np
from shapely.geometry import LineString

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from raster_insert import crossings, snap  # noqa: E402

F = np.float32
UNSET = -32767


def direction(dx, dy):
    if dx == 0 and dy == 0:
        return math.pi
    a = math.atan2(dy, dx)
    if a <= 0:
        a += 2 * math.pi
    return a


def path(records_file, step, out):
    data = open(records_file, 'rb').read()
    contours, cur = [], None
    for k in range(len(data) // 13):
        kind, x, y, z = struct.unpack_from('<Bfff', data, 13 * k)
        if kind == 11:
            cur = [(x, y, z)]
            contours.append(cur)
        elif kind in (10, 12) and cur is not None:
            cur.append((x, y, z))
    lines = []
    for c in contours:
        if len(c) < 2:
            continue
        line = LineString([(p[0], p[1]) for p in c])
        T = float(F(line.length))
        k = max(round(T / step), 1)
        e = F(T / k)
        seg = [math.hypot(c[i][0] - c[i - 1][0], c[i][1] - c[i - 1][1]) for i in range(1, len(c))]
        L = [0.0]
        for d in seg:
            L.append(L[-1] + d)
        Lr = L[:]
        Lr[-1] += 0.002
        s = F(0)
        i = 1
        while float(s) <= T + 0.002:
            sv = float(s)
            while i < len(c) and (Lr[i] < sv or Lr[i] == Lr[i - 1]):
                i += 1
            if i >= len(c):
                break
            seglen = L[i] - L[i - 1]
            t = (sv - Lr[i - 1]) / (Lr[i] - Lr[i - 1])
            p = line.interpolate(L[i - 1] + t * seglen)
            a, b = c[i - 1], c[i]
            z = a[2] + t * (b[2] - a[2])
            lines.append('%.7f %.7f %.7f %.7f' % (p.x, p.y, z, direction(b[0] - a[0], b[1] - a[1])))
            s = F(s + e)
    open(out, 'w').write('\n'.join(lines) + '\n')


def read_profile(name):
    v = [float(t) for t in open(name).read().split()]
    return v[0], v[1], v[2], v[3:]


def grid(spec):
    r, c, dx, dy, dz, x0, y0 = spec.split()
    return int(r), int(c), F(dx), F(dy), F(dz), F(x0), F(y0)


def value(mm, dz):
    v = round(mm / float(dz))
    return max(-32766, min(32767, v))


def scan_rows(rows, dy, y0, top, bottom):
    """The scan lines of GridScanRange: (y', row index) from the top down."""
    h = F(F(0.1) * dy)
    start = float(F(snap(F(top), y0, dy, rows) + h))
    end = F(F(bottom) - h)
    if end < F(y0 - h):
        end = F(y0 - h)
    elif end > F(y0 + F(F(rows) * dy)):
        end = F(start)
    y = start
    while y >= float(end):
        row = min(max(round((y - float(y0)) / float(dy)), 0), rows - 1)
        yield y, row
        y -= float(dy)


def bump(spec, stamps, profile, out):
    rows, cols, dx, dy, dz, x0, y0 = grid(spec)
    common = read_profile(profile)
    layer = np.full((rows, cols), UNSET, dtype=np.int32)
    for line in open(stamps).read().strip().split('\n'):
        fields = line.split()
        x, y, ex, ey, base = [float(t) for t in fields[:5]]
        # A sixth field names the stamp's own profile (a height that follows
        # the path point's z).
        length, step, _, S = read_profile(fields[5]) if len(fields) > 5 else common
        for yp, row in scan_rows(rows, dy, y0, y + ey, y - ey):
            d = yp - y
            if abs(d) > ey:
                continue
            w = ex * math.cos(math.asin(d / ey))
            c1 = max(round((x - w - float(x0)) / float(dx)), 0)
            c2 = min(round((x + w - float(x0)) / float(dx)), cols - 1)
            for j in range(c1, c2 + 1):
                u = (j * float(dx) + float(x0) - x) * ey / ex
                r = math.sqrt(u * u + d * d)
                if not r <= length:
                    continue
                v = S[min(int(r / step), len(S) - 1)]
                if not v > 0.0005:
                    continue
                layer[row, j] = max(layer[row, j], value(v + base, dz))
    layer.astype('<i2').tofile(out)


def cushion_height(x, y, ex, ey, angle, px, py, prof, gx, gy):
    length, step, end, S = prof
    ca, sa = math.cos(angle), math.sin(angle)
    du, dv = gx - x, gy - y
    u = du * ca + dv * sa
    v = -du * sa + dv * ca

    def along(share):
        return end if share >= 1 else S[min(int(share * length / step), len(S) - 1)]

    if abs(v) >= ey:
        return 0.0
    d = ex * math.cos(math.asin(abs(v) / ey))
    if not d > 0:
        return 0.0
    e1, g1, g2 = abs(u + d), d * (1 + px), d * (1 - px)
    p1 = along(e1 / g1 if e1 <= g1 else abs(u - d) / g2)
    if abs(u) >= ex:
        return 0.0
    c = ey * math.sin(math.acos(abs(u) / ex))
    if not c > 0:
        return 0.0
    k1, q1 = abs(v + c), c * (1 + py)
    p2 = along(k1 / q1 if k1 <= q1 else abs(v - c) / (c * (1 - py)))
    return math.sqrt(p1 * p2) if p1 * p2 > 0 else 0.0


def cushion(spec, stamps, profile, out):
    rows, cols, dx, dy, dz, x0, y0 = grid(spec)
    prof = read_profile(profile)
    layer = np.full((rows, cols), UNSET, dtype=np.int32)
    tokens = open(stamps).read().split()
    k = 0
    while k < len(tokens):
        x, y, ex, ey, angle, base, px, py = [float(t) for t in tokens[k:k + 8]]
        n = int(tokens[k + 8])
        pts = [(F(tokens[k + 9 + 2 * i]), F(tokens[k + 10 + 2 * i])) for i in range(n)]
        k += 9 + 2 * n
        if ex < float(dx) or ey < float(dy):
            continue
        top = max(p[1] for p in pts)
        bottom = min(p[1] for p in pts)
        for yp, row in scan_rows(rows, dy, y0, top, bottom):
            xs = sorted(crossings(pts, yp, float(dy) / 20.0), reverse=True)
            gy = row * float(dy) + float(y0)
            for a in range(0, len(xs) - 1, 2):
                c1 = max(round((xs[a + 1] - float(x0)) / float(dx)), 0)
                c2 = min(round((xs[a] - float(x0)) / float(dx)), cols - 1)
                for j in range(c1, c2 + 1):
                    h = cushion_height(x, y, ex, ey, angle, px, py, prof, j * float(dx) + float(x0), gy)
                    layer[row, j] = max(layer[row, j], value(h + base, dz))
    layer.astype('<i2').tofile(out)


def main():
    if sys.argv[1] == 'path':
        path(sys.argv[2], float(sys.argv[3]), sys.argv[4])
    elif sys.argv[1] == 'bump':
        bump(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
    elif sys.argv[1] == 'cushion':
        cushion(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
    else:
        sys.exit(2)


if __name__ == '__main__':
    main()
