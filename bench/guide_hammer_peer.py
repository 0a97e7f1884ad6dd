"""Peer of the guide-curve and hammer-blow benchmarks: the same surfaces by
numpy on grids of the same size.

ridge COLS ROWS D    the profile of the default guide profile (file
                     profile.txt "x height" beside nothing: given inline)
                     across two lines 10 mm apart over COLS x ROWS cells
                     of D mm, by np.interp per cell; prints the seconds.
blows SIDE D N R     N x N blows of radius R (cubic profile, height 1) on
                     a SIDE x SIDE grid of D mm: per blow the geometric
                     mean of the profile across its row and its column in
                     its box, the higher value kept; prints the seconds.
"""
import sys
import time

import numpy as np


def cubic(t):
    t = np.clip(t, 0.0, 1.0)
    return 3 * t * t - 2 * t * t * t


def ridge(cols, rows, d):
    t = time.perf_counter()
    px = np.linspace(0.0, 6.0, 81)
    pz = 2.0 * np.sin(np.pi * px / 6.0)
    ys = np.arange(rows) * d
    u = np.clip((ys - 5.0) / 10.0, 0.0, 1.0) * 6.0
    col = np.interp(u, px, pz) * (10.0 / 6.0)
    grid = np.repeat(col[:, None], cols, axis=1)
    np.round(grid / 0.01).astype(np.int16)
    return time.perf_counter() - t


def blows(side, d, n, r):
    t = time.perf_counter()
    g = np.full((side, side), -32767, dtype=np.int16)
    step = side * d / n
    k = int(np.ceil(r / d))
    for i in range(n):
        for j in range(n):
            cx, cy = (i + 0.5) * step, (j + 0.5) * step
            c0, r0 = int(round(cx / d)) - k, int(round(cy / d)) - k
            xs = (np.arange(2 * k + 1) + c0) * d - cx
            ys = (np.arange(2 * k + 1) + r0) * d - cy
            X, Y = np.meshgrid(xs, ys)
            half_w = np.sqrt(np.maximum(r * r - Y * Y, 0.0))
            half_h = np.sqrt(np.maximum(r * r - X * X, 0.0))
            tx = np.where(half_w > 0, (half_w - np.abs(X)) / np.maximum(half_w, 1e-9), 0.0)
            ty = np.where(half_h > 0, (half_h - np.abs(Y)) / np.maximum(half_h, 1e-9), 0.0)
            inside = X * X + Y * Y <= r * r
            h = np.where(inside, np.round(np.sqrt(cubic(tx) * cubic(ty)) / 0.01), -32767).astype(np.int16)
            rs, cs = slice(max(r0, 0), min(r0 + 2 * k + 1, side)), slice(max(c0, 0), min(c0 + 2 * k + 1, side))
            sub = h[rs.start - r0:rs.stop - r0, cs.start - c0:cs.stop - c0]
            g[rs, cs] = np.maximum(g[rs, cs], sub)
    return time.perf_counter() - t


if __name__ == '__main__':
    a = sys.argv
    if a[1] == 'ridge':
        s = ridge(int(a[2]), int(a[3]), float(a[4]))
    else:
        s = blows(int(a[2]), float(a[3]), int(a[4]), float(a[5]))
    print('%.6f' % s)
