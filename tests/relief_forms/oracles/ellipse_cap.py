#!/usr/bin/env python3
"""numpy model of the ellipse form's cap (or dish) in a relief layer.

usage: ellipse_cap.py "rows cols dx dy dz x0 y0" "base R Q h yc xc" out.raw

The layer starts unset (-32767). |h| is kept 0.0002 below Q, then below R
(when it comes within 0.0001 of them). With k = R / Q and the base radius
r = sqrt(R^2 - (R - |h|)^2), the columns run from the grid column nearest
to xc - r / k to the one nearest to xc + r / k, the rows from the one
nearest to yc + r (within the grid) down while the row's y is at least
max(yc - r - 0.0001, y0); nothing when that lies above y0 + rows dy. At a
grid point s = ((x - xc) k)^2 + (y - yc)^2; inside s < R^2 a cap (h < 0)
is sqrt(R^2 - s) - (R - |h|) (0 below), a dish (h >= 0) is
R - sqrt(R^2 - s) (0 above |h|). A height that is not 0 gives the cell
round((v + base) / dz) (ties to even), kept within -32766..32767, where
that is larger than the cell's value. The layer is written as int16,
bottom row first.
"""
import sys

import numpy as np

UNSET = -32767


def main():
    rows, cols, dx, dy, dz, x0, y0 = [float(v) for v in sys.argv[1].split()]
    rows, cols = int(rows), int(cols)
    base, R, Q, h, yc, xc = [float(v) for v in sys.argv[2].split()]
    layer = np.full((rows, cols), UNSET, dtype=np.int64)
    if abs(h) > Q - 0.0001:
        h = np.sign(h or 1.0) * (Q - 0.0002)
    if abs(h) > R - 0.0001:
        h = np.sign(h or 1.0) * (R - 0.0002)
    k = R / Q
    r = np.sqrt(max(0.0, R * R - (R - abs(h)) ** 2))

    def snap(v, origin, step, count):
        return int(min(max(np.rint((v - origin) / step), 0), count - 1))

    c0, c1 = snap(xc - r / k, x0, dx, cols), snap(xc + r / k, x0, dx, cols)
    top = snap(yc + r, y0, dy, rows)
    yb = max(yc - r - 0.0001, y0)
    if yb <= y0 + rows * dy:
        j = np.arange(0, top + 1)
        ys = y0 + j * dy
        j = j[ys >= yb]
        i = np.arange(c0, c1 + 1)
        X, Y = np.meshgrid(x0 + i * dx, y0 + j * dy)
        s = ((X - xc) * k) ** 2 + (Y - yc) ** 2
        inside = s < R * R
        root = np.sqrt(np.where(inside, R * R - s, 0.0))
        if h < 0:
            v = np.where(inside, np.maximum(root - (R - abs(h)), 0.0), 0.0)
        else:
            v = np.where(inside, R - root, 0.0)
            v = np.where(v > abs(h), 0.0, v)
        val = np.clip(np.rint((v + base) / dz), -32766, 32767).astype(np.int64)
        block = layer[np.ix_(j, i)]
        layer[np.ix_(j, i)] = np.where((v != 0) & (val > block), val, block)
    layer.astype('<i2').tofile(sys.argv[3])


if __name__ == '__main__':
    main()
