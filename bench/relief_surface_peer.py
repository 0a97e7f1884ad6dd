"""Peer of the surface benchmark.

relief_surface_peer.py MODE N P   an N x N grid of 0.05 mm, the square of
                                  45 mm and the P x P support grid of
                                  ReliefSurfaceBench.cpp; MODE linear: every
                                  cell's vertical line crosses the rows, the
                                  nearest crossings above and below give z;
                                  MODE spline: a fine grid of 20 (P - 1)
                                  nodes a side (columns, then rows, linear
                                  pieces where the program smooths), looked
                                  up bilinearly per cell. Prints the seconds.
"""
import sys
import time

import numpy as np


def main():
    mode, n, p = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    dx, low, high = 0.05, 2.5, 47.5
    w, x0 = 1.1 * (high - low), low - 0.05 * (high - low)
    step = w / (p - 1)
    gx = x0 + np.arange(p) * step
    gy = x0 + np.arange(p) * step
    gz = 2 + np.sin(0.2 * gx)[None, :] * np.cos(0.15 * gy)[:, None]  # [row j, point i]
    t0 = time.perf_counter()
    cols = np.arange(n) * dx
    inside_x = (cols > low) & (cols < high)
    xs = cols[inside_x]
    out = np.full((n, n), np.nan)
    if mode == 'linear':
        # Each row's crossing of every column's line: y and z along the row.
        ry = np.stack([np.interp(xs, gx, np.full(p, gy[j])) for j in range(p)])
        rz = np.stack([np.interp(xs, gx, gz[j]) for j in range(p)])
        for r0 in range(0, n, 50):
            ys = np.arange(r0, min(r0 + 50, n)) * dx
            ys = ys[(ys > low) & (ys < high)]
            if ys.size == 0:
                continue
            up = ry[:, None, :] >= ys[None, :, None]
            yu = np.where(up, ry[:, None, :], np.inf)
            yl = np.where(~up, ry[:, None, :], -np.inf)
            ku, kl = yu.argmin(0), yl.argmax(0)
            zu = np.take_along_axis(np.broadcast_to(rz[:, None, :], up.shape), ku[None], 0)[0]
            zl = np.take_along_axis(np.broadcast_to(rz[:, None, :], up.shape), kl[None], 0)[0]
            yu, yl = yu.min(0), yl.max(0)
            z = zl + (zu - zl) * (ys[:, None] - yl) / (yu - yl)
            rows = np.rint(ys / dx).astype(int)
            out[np.ix_(rows, np.nonzero(inside_x)[0])] = z
    else:
        nx, ny = 20 * (p - 1), 20 * (p - 1)
        sx, sy = (high - low) / (nx - 1), (high - low) / (ny - 1)
        fy = low + np.arange(ny) * sy
        fx = low + np.arange(nx) * sx
        cz = np.stack([np.interp(fy, gy, gz[:, i]) for i in range(p)])  # columns at the fine rows
        nodes = np.stack([np.interp(fx, gx, cz[:, k]) for k in range(ny)], axis=1)  # [c, r]
        ys_all = np.arange(n) * dx
        rows = np.nonzero((ys_all > low) & (ys_all < high))[0]
        fxq = (xs - low) / sx
        c = np.clip(np.floor(fxq).astype(int) + 1, 1, nx - 1)
        ux = fxq - (c - 1)
        for r0 in range(0, rows.size, 100):
            rr = rows[r0:r0 + 100]
            fyq = (ys_all[rr] - low) / sy
            r = np.clip(np.floor(fyq).astype(int) + 1, 1, ny - 1)
            uy = (fyq - (r - 1))[:, None]
            a, b = nodes[c - 1][:, r - 1].T, nodes[c][:, r - 1].T
            d, e = nodes[c - 1][:, r].T, nodes[c][:, r].T
            low_row = a + (b - a) * ux
            out[np.ix_(rr, np.nonzero(inside_x)[0])] = low_row + (d + (e - d) * ux - low_row) * uy
    cells = np.round(out / 0.001)
    print('%.6f' % (time.perf_counter() - t0))
    sys.stdout.flush()
    assert np.isfinite(cells).sum() > 0


main()
