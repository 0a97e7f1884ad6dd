#!/usr/bin/env python3
"""Model of the mirror-vertex roof over a straight vertex curve, search
mode 2, written from its description with shapely distances.

usage:
  mirror_vertex.py "rows cols dx dy dz x0 y0" "base step" profile.f32 "x y x y ..." "xa ya fa xb yb fb" out.raw

profile.f32: float32 length, step, end height, then the 2000 samples.
The area is the polygon (closed by the model); the vertex curve the
segment from a to b with the factors fa, fb along it.

The cells are those of the span walk: the horizontal line 0.1 dy above
the grid row cut by the polygon; each piece from xl to xr covers the
columns round((xl - x0) / dx) .. round((xr - x0) / dx). At the grid point P:
dC = the distance to the polygon's boundary, X = the nearest point of the
segment (its factor interpolated, the end's factor beyond the ends), dX =
|P - X|; u = dC / (dC + dX); the value is E f when u >= 1, else
sample[trunc(u 1999)] f; the cell is round((value + base) / dz).

Column step n > 1: per row, each run of cells computes the columns that
are multiples of n and the first two and the last two of the run; the
cells between computed ones are filled linearly (rounded) where the
computed ones lie at most n apart. Written int16, row 0 (y0) first, unset
-32767.
"""
import sys

import numpy as np
from shapely.geometry import LineString, Point, Polygon

UNSET = -32767


def main():
    rows, cols, dx, dy, dz, x0, y0 = [float(v) for v in sys.argv[1].split()]
    rows, cols = int(rows), int(cols)
    base, step = [float(v) for v in sys.argv[2].split()]
    step = int(step)
    a = np.fromfile(sys.argv[3], dtype=np.float32)
    length, end, samples = float(a[0]), float(a[2]), a[3:].astype(np.float64)
    pts = np.array([float(v) for v in sys.argv[4].split()]).reshape(-1, 2)
    xa, ya, fa, xb, yb, fb = [float(v) for v in sys.argv[5].split()]
    poly = Polygon(pts)
    ring = poly.exterior
    layer = np.full((rows, cols), UNSET, dtype=np.int64)
    ex, ey = xb - xa, yb - ya
    l2 = ex * ex + ey * ey

    def value(x, y):
        dc = ring.distance(Point(x, y))
        t = ((x - xa) * ex + (y - ya) * ey) / l2
        if t < 0:
            px, py, f = xa, ya, fa
        elif t > 1:
            px, py, f = xb, yb, fb
        else:
            px, py, f = xa + t * ex, ya + t * ey, fa + t * (fb - fa)
        dxx = np.hypot(x - px, y - py)
        if dc + dxx <= 0:
            return 0.0
        u = dc / (dc + dxx)
        if u >= 1 or length <= 0:
            return end * f
        return samples[int(np.clip(np.trunc(u * 1999), 0, 1999))] * f

    for j in range(rows):
        y = y0 + j * dy
        cut = poly.intersection(LineString([(x0 - 1e3, y + 0.1 * dy), (x0 + cols * dx + 1e3, y + 0.1 * dy)]))
        pieces = getattr(cut, 'geoms', [cut])
        inside = []
        for g in pieces:
            if g.is_empty or g.length <= 0:
                continue
            xs = [c[0] for c in g.coords]
            lo, hi = int(np.rint((min(xs) - x0) / dx)), int(np.rint((max(xs) - x0) / dx))
            inside += [i for i in range(max(lo, 0), min(hi, cols - 1) + 1)]
        inside = sorted(set(inside))
        if not inside:
            continue
        runs, cur = [], [inside[0]]
        for i in inside[1:]:
            if i == cur[-1] + 1:
                cur.append(i)
            else:
                runs.append(cur)
                cur = [i]
        runs.append(cur)
        for run in runs:
            first, last = run[0], run[-1]
            for i in run:
                if step == 1 or i % step == 0 or i <= first + 1 or i >= last - 1:
                    layer[j, i] = int(np.rint((value(x0 + i * dx, y) + base) / dz))
        if step > 1:
            row = layer[j]
            setc = np.nonzero(row != UNSET)[0]
            for i0, i1 in zip(setc[:-1], setc[1:]):
                if 1 < i1 - i0 <= step + 1:
                    for k in range(i0 + 1, i1):
                        row[k] = int(np.rint(row[i0] + (row[i1] - row[i0]) * (k - i0) / (i1 - i0)))
    layer.astype(np.int16).tofile(sys.argv[6])


if __name__ == '__main__':
    main()
