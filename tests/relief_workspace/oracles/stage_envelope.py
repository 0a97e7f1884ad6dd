#!/usr/bin/env python3
"""Oracle of the relief milling stages: the surface a cutter's tip may
follow over a relief, built with numpy and scipy from the relief and the
cutter, and the feed points of a stage path checked against it.

usage: stage_envelope.py relief.raw rows columns dx dy dz FrS FrK rx ry x0 y0 points.txt tolerance out.txt

relief.raw: rows x columns little-endian i16, the top row first (y falls
with the row). The relief is reduced by block maxima of rx x ry cells (the
copy's steps rx dx, ry dy, origin kept), the cutter (flat bottom radius
FrS, corner radius FrK, upright flank) is laid out as a table of heights
above its tip in raw units on the copy's grid, and the envelope is the
grey dilation of the copy with the negated table (scipy.ndimage). Each
line of points.txt is "x y depth" with depth in mm below the relief's top;
a point whose height lies below the envelope (bilinear in its cell) by
more than the tolerance is written to out.txt as "x y height envelope".
"""
import math
import sys

import numpy as np
from scipy import ndimage


def cutter_table(FrS, FrK, dx, dy, dz):
    reach = FrS + FrK
    nx = int(math.floor(reach / dx)) * 2 + 1
    ny = int(math.floor(reach / dy)) * 2 + 1
    cy, cx = ny // 2, nx // 2
    yy, xx = np.mgrid[0:ny, 0:nx]
    rho = np.hypot((xx - cx) * dx, (yy - cy) * dy)
    inside = rho <= reach * (1 - 1e-6)
    corner = np.clip(rho - FrS, 0, None)
    height = np.where(rho <= FrS, 0.0, FrK - np.sqrt(np.clip(FrK * FrK - corner * corner, 0, None)))
    table = np.rint(height / dz).astype(np.int64)
    return inside, table


def main():
    a = sys.argv[1:]
    if len(a) != 15:
        raise SystemExit(__doc__)
    path, rows, cols = a[0], int(a[1]), int(a[2])
    dx, dy, dz, FrS, FrK = map(float, a[3:8])
    rx, ry = int(a[8]), int(a[9])
    x0, y0 = float(a[10]), float(a[11])
    points, tol, out = a[12], float(a[13]), a[14]
    src = np.fromfile(path, '<i2').reshape(rows, cols).astype(np.int64)
    top = src.max()
    r2, c2 = -(-rows // ry), -(-cols // rx)
    padded = np.full((r2 * ry, c2 * rx), -10**9, dtype=np.int64)
    padded[:rows, :cols] = src
    copy = padded.reshape(r2, ry, c2, rx).max(axis=(1, 3))
    cdx, cdy = dx * rx, dy * ry
    inside, table = cutter_table(FrS, FrK, cdx, cdy, dz)
    structure = np.where(inside, -table, 0)
    env = ndimage.grey_dilation(copy, footprint=inside, structure=structure, mode='constant', cval=-10**9)
    env = np.maximum(env, copy).astype(np.float64)
    bad = []
    with open(points) as f:
        for line in f:
            x, y, depth = map(float, line.split())
            u, v = (x - x0) / cdx, (y - y0) / cdy
            if not (-1 < u < c2 - 1 and -1 < v < r2 - 1):
                continue
            i, j = int(u), int(v)
            r = r2 - 1 - j
            fx, fy = u - i, v - j
            p = env[r, i] + fx * (env[r, i + 1] - env[r, i])
            q = env[r - 1, i] + fx * (env[r - 1, i + 1] - env[r - 1, i])
            e = (p + fy * (q - p)) * dz
            h = top * dz - depth
            if h < e - tol:
                bad.append('%.4f %.4f %.4f %.4f' % (x, y, h, e))
    with open(out, 'w') as f:
        f.write('\n'.join(bad[:20]) + ('\n' if bad else ''))


main()
