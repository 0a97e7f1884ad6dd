#!/usr/bin/env python3
"""Model of the direction surface's layer, written from its description.

usage:
  direction_surface.py "rows cols dx dy dz x0 y0" "angle base side" profile.f32 second.f32 "x y x y ..." out.raw

profile.f32 / second.f32: float32 length, step, then the 2000 samples.
The polygon's points in order (closed by the model).

The polygon is turned by minus the angle; scan lines from the turned
polygon's top y' down by dy while y' >= bottom - 0.1 dy (a line through
a vertex moved down by dy / 20, at most ten times, for the crossings
only); crossings paired from the right; each chord from S (smaller x') to
E turned back. Chord c = |E - S|, u = L / c; n = round(dX / dx) + 1 when
|dX| > |dY| else round(dY / dy) + 1; k = 0, sign, ... up to n exclusive:
the point S + k/n (E - S), its cell (nearest row and column, skipped
outside), height = sample[trunc(|k/n| c u / step)] + base, the cell the
larger of round(height / dz) and what it holds. |n| <= 1: the cell at S
gets the middle sample (index trunc(L / step / 2)) * s2 / u + base, s2
the second profile at v (side 0: top - y', side 1: y' - bottom, side 2:
the distance to the nearer of both), v below 0 taken as 0, 1 past its
length. Then runs of at most five unset cells between set cells along a
row are filled linearly (rounded). Written int16, row 0 (y0) first,
unset -32767.
"""
import sys

import numpy as np

UNSET = -32767


def load_profile(path):
    a = np.fromfile(path, dtype=np.float32)
    return float(a[0]), float(a[1]), a[2:].astype(np.float64)


def sample(samples, step, d):
    k = int(np.clip(np.trunc(d / step), 0, len(samples) - 1))
    return samples[k]


def crossings_at(pts, y):
    xs = []
    n = len(pts)
    for i in range(n):
        (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
        if (ya > y) != (yb > y):
            xs.append(np.float32(xa + (y - ya) * (xb - xa) / (yb - ya)))
    return xs


def main():
    rows, cols, dx, dy, dz, x0, y0 = [float(v) for v in sys.argv[1].split()]
    rows, cols = int(rows), int(cols)
    angle, base, side = [float(v) for v in sys.argv[2].split()]
    length, step, samples = load_profile(sys.argv[3])
    length2, step2, samples2 = load_profile(sys.argv[4])
    p = np.array([float(v) for v in sys.argv[5].split()]).reshape(-1, 2)
    a = np.radians(angle)
    ca, sa = np.cos(a), np.sin(a)
    turned = [(float(np.float32(x * ca + y * sa)), float(np.float32(-x * sa + y * ca))) for x, y in p]
    ys = [t[1] for t in turned]
    ymin, ymax = float(np.float32(min(ys))), float(np.float32(max(ys)))
    rng = ymax - ymin
    layer = np.full((rows, cols), UNSET, dtype=np.int64)

    def store(x, y, h):
        c, r = np.rint((x - x0) / dx), np.rint((y - y0) / dy)
        if not (0 <= c < cols and 0 <= r < rows):
            return
        v = int(np.rint(h / dz))
        v = max(-32766, min(32767, v))
        if v > layer[int(r), int(c)]:
            layer[int(r), int(c)] = v

    y = ymax
    while y >= ymin - 0.1 * dy:
        yl = y
        xs = []
        for _ in range(11):
            on_vertex = any(abs(t[1] - yl) == 0 for t in turned)
            xs = crossings_at(turned, yl)
            if not on_vertex and len(xs) % 2 == 0:
                break
            yl -= dy / 20
            xs = []
        if len(xs) >= 2:
            if side == 1:
                v = y - ymin
            elif side == 2:
                w = ymax - y
                v = w if rng / 2 >= w else rng - w
            else:
                v = ymax - y
            v = max(v, 0.0)
            s2 = 1.0 if v > length2 else sample(samples2, step2, v)
            xs = sorted((float(x) for x in xs), reverse=True)
            for i in range(0, len(xs) - 1, 2):
                xe, xsd = xs[i], xs[i + 1]
                sx, sy = xsd * ca - y * sa, xsd * sa + y * ca
                ex, ey = xe * ca - y * sa, xe * sa + y * ca
                ddx, ddy = ex - sx, ey - sy
                c = np.hypot(ddx, ddy) or 0.001
                u = length / c
                n = np.rint(ddx / dx) + 1 if abs(ddx) > abs(ddy) else np.rint(ddy / dy) + 1
                if abs(n) <= 1:
                    mid = samples[int(np.clip(np.trunc(length / step / 2), 0, 1999))]
                    store(sx, sy, mid * s2 / u + base)
                    continue
                sg = 1 if n > 0 else -1
                k = 0
                while k != n:
                    f = k / n
                    store(sx + f * ddx, sy + f * ddy, sample(samples, step, abs(f) * c * u) + base)
                    k += sg
        y -= dy

    for r in range(rows):
        row = layer[r]
        setc = np.nonzero(row != UNSET)[0]
        for i0, i1 in zip(setc[:-1], setc[1:]):
            if 1 < i1 - i0 <= 6:
                for j in range(i0 + 1, i1):
                    row[j] = int(np.rint(row[i0] + (row[i1] - row[i0]) * (j - i0) / (i1 - i0)))
    layer.astype(np.int16).tofile(sys.argv[6])


if __name__ == '__main__':
    main()
