#!/usr/bin/env python3
"""Independent checks of the layer effects on 13-byte record files.

distort IN OUT TYPE CX CY R R5 Q   every written vertex against the mapping
kinks CONTOURS KINKS OUT Z         the depth vertices against shapely's
                                   crossings of each segment with the lines
Prints OK or the first difference.
"""
import math
import struct
import sys

import numpy as np
from shapely.geometry import LineString, MultiLineString, Point

REC = struct.Struct('<Bfff')


def read(path):
    data = open(path, 'rb').read()
    return [REC.unpack_from(data, i) for i in range(0, len(data) - len(data) % 13, 13)]


def f(v, r):
    return r * np.sin(np.arctan(v / r))


def mapping(t, cx, cy, r, r5, x, y):
    x = np.float64(x)
    y = np.float64(y)
    if t == 1:
        return x, cy + f(y - cy, r)
    if t == 2:
        return cx + f(x - cx, r), y
    if t == 3:
        return cx + np.sqrt(abs(r * r - (y - cy) ** 2)) / r * (x - cx), y
    if t == 4:
        vx, vy = x - cx, y - cy
        d = math.hypot(vx, vy)
        a = math.atan2(vy, vx)
        return cx + f(d, r) * math.cos(a), cy + f(d, r) * math.sin(a)
    if t == 5:
        xs, ys = f(x - cx, r), f(y - cy, r)
        return cx + np.sqrt(abs(r5 * r5 - ys * ys)) / r5 * xs, cy + ys
    if t == 6:
        return cx + f(x - cx, r), cy + f(y - cy, r)
    raise ValueError(t)


def distort(args):
    src, out = read(args[0]), read(args[1])
    t = int(args[2])
    cx, cy, r, r5 = map(float, args[3:7])
    n = [0.05, 0.1, 0.25, 0.6, 1.5][int(args[7]) - 1]
    want = []
    px = py = 0.0
    for kind, x, y, v in src:
        if kind in (11, 27):
            want.append((kind,) + mapping(t, cx, cy, r, r5, x, y) + (v,))
            if kind == 11:
                px, py = x, y
        elif kind in (10, 12):
            dx, dy = x - px, y - py
            length = abs(dy) if t == 1 else abs(dx) if t == 2 else math.hypot(dx, dy)
            s = int(length / n) + 1 if length > n else 1
            for k in range(1, s + 1):
                qx, qy = (x, y) if k == s else (px + dx * k / s, py + dy * k / s)
                want.append((kind,) + mapping(t, cx, cy, r, r5, qx, qy) + (v,))
            px, py = x, y
        else:
            want.append((kind, x, y, v))
    if len(want) != len(out):
        return 'count %d want %d' % (len(out), len(want))
    for i, (w, o) in enumerate(zip(want, out)):
        if w[0] != o[0] or abs(w[3] - o[3]) > 1e-6:
            return 'record %d kind/value %s want %s' % (i, o, w)
        if abs(w[1] - o[1]) > 1e-4 or abs(w[2] - o[2]) > 1e-4:
            return 'record %d at %s want %s' % (i, o, w)
    return 'OK'


def lines_of(recs):
    lines, cur = [], []
    for kind, x, y, _ in recs:
        if kind == 11:
            if len(cur) > 1:
                lines.append(cur)
            cur = [(x, y)]
        elif kind in (10, 12):
            cur.append((x, y))
    if len(cur) > 1:
        lines.append(cur)
    return MultiLineString(lines)


def kinks(args):
    contours, kl, out = read(args[0]), lines_of(read(args[1])), read(args[2])
    z = float(args[3])
    want = []
    prev = None
    for kind, x, y, _ in contours:
        if kind == 11:
            prev = (x, y)
            continue
        seg = LineString([prev, (x, y)])
        hit = seg.intersection(kl)
        pts = [hit] if hit.geom_type == 'Point' else list(getattr(hit, 'geoms', []))
        pts = sorted((p for p in pts if p.geom_type == 'Point'), key=lambda p: Point(prev).distance(p))
        for p in pts:
            if not want or math.hypot(want[-1][0] - p.x, want[-1][1] - p.y) >= 1e-3:
                want.append((p.x, p.y))
        prev = (x, y)
    got = [(x, y) for kind, x, y, v in out if kind == 12 and abs(v - z) < 1e-6]
    if len(got) != len(want):
        return 'depth vertices %s want %s' % (got, want)
    for g, w in zip(got, want):
        if math.hypot(g[0] - w[0], g[1] - w[1]) > 1e-4:
            return 'depth vertex %s want %s' % (g, w)
    return 'OK'


if __name__ == '__main__':
    print({'distort': distort, 'kinks': kinks}[sys.argv[1]](sys.argv[2:]))
