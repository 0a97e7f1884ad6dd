#!/usr/bin/env python3
"""numpy model of the mirror surface over one axis-parallel rectangle.

usage: mirror_surface.py out.raw rows cols dx dy dz x0 y0 xl xr yl yu
                         height width direction ax ay tx ty base

Writes the layer (int16, memory row 0 at the bottom, -32767 unset) that
the mirror surface gives for the rectangle xl..xr, yl..yu whose corners lie
off the grid, with the linear profile (gradient type 1): the height rising
from 0 at the wall with slope 1 up to `height`, then flat for `width`,
sampled at k * L / 1999 (sample 0 is sample 1). The span rule of a span
lo..hi: g = (hi - lo) / 2, ridge at m = g (1 + a) from lo, l = g (1 - a);
v = u / m where u <= m, else t / l; w = o + (1 - o) u / g; h = w * z_end
when v >= 1, else w * sample[trunc(L v / s)]; value round((h + base) / dz)
within -32766..32767. Rows: the scan line 0.1 dy above a row crosses the
rectangle when yl < y < yu; columns: every grid column from the one
nearest xr down to xl. Direction 1 rows, 2 columns (larger value kept),
0 both: a cell whose row value p and column value r are both >= 0 becomes
round(sqrt(p r)), any other keeps p.
"""
import math
import sys
import numpy as np

UNSET = -32767


def profile(height, width):
    xp = np.array([0.0, height, height + width])
    fp = np.array([0.0, height, height])
    length = xp[-1]
    step = length / 1999.0
    s = np.interp(np.arange(2000) * step, xp, fp)
    s[0] = s[1]
    return s, length, step, max(height, 0.001)


def span_value(prof, u, t, g, a, o, base, dz):
    s, length, step, zend = prof
    m, l = g * (1 + a), g * (1 - a)
    v = u / m if u <= m else t / l
    w = o + (1 - o) * u / g
    if v >= 1:
        h = w * zend
    else:
        idx = min(int(math.trunc(length * v / step)), 1999) if step > 0 else 0
        h = w * s[idx]
    q = round((h + base) / dz)
    return int(min(max(q, -32766), 32767))


def main():
    a = sys.argv[1:]
    out = a[0]
    rows, cols = int(a[1]), int(a[2])
    dx, dy, dz, x0, y0, xl, xr, yl, yu, height, width = map(float, a[3:14])
    direction = int(a[14])
    ax, ay, tx, ty, base = map(float, a[15:20])
    prof = profile(height, width)
    layer = np.full((rows, cols), UNSET, dtype=np.int64)
    if direction != 2:
        g = (xr - xl) / 2
        for j in range(rows):
            ys = y0 + j * dy + 0.1 * dy
            if not (yl < ys < yu):
                continue
            first = max(int(round((xl - x0) / dx)), 0)
            last = min(int(round((xr - x0) / dx)), cols - 1)
            for i in range(first, last + 1):
                x = i * dx + x0
                v = span_value(prof, abs(x - xl), abs(x - xr), g, ax, tx, base, dz)
                layer[j, i] = max(layer[j, i], v)
    if direction != 1:
        g = (yu - yl) / 2
        first = max(int(round((yl - y0) / dy)), 0)
        last = min(int(round((yu - y0) / dy)), rows - 1)
        for i in range(cols):
            x = x0 + i * dx
            if not (xl - 0.0001 <= x <= xr):
                continue
            for j in range(first, last + 1):
                y = j * dy + y0
                r = span_value(prof, abs(y - yl), abs(y - yu), g, ay, ty, base, dz)
                p = layer[j, i]
                if direction == 2:
                    layer[j, i] = max(p, r)
                elif p >= 0 and r >= 0:
                    layer[j, i] = int(round(math.sqrt(p * r)))
    layer.astype(np.int16).tofile(out)


if __name__ == "__main__":
    main()
