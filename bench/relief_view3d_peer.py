"""Peer of the 3D relief view's surface frame in numpy.

Usage: relief_view3d_peer.py RELIEF N FRACTION

Reads the relief, keeps every k-th row and column (k = 1 / FRACTION, the
view's point fraction), turns the grid points by -45 degrees in the y/z and
the x/z plane about the middle, keeps the highest z per cell of an N x N grid
over the turned points' square, lights the grid from (-5000, 5000, 6000) by
the normal of each cell, and prints the seconds these steps took.
"""
import struct
import sys
import time

import numpy as np


def main():
    path, n, fraction = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    data = open(path, 'rb').read()
    rows, columns = struct.unpack_from('<HH', data, 2)
    dx, dy, dz, x0, y0, z0 = struct.unpack_from('<6f', data, 10)
    start = time.perf_counter()
    h = np.frombuffer(data, dtype='<i2', count=rows * columns, offset=128).reshape(rows, columns)
    step = max(1, int(round(1.0 / fraction)))
    h = h[::step, ::step].astype(np.float64)
    r, c = np.indices(h.shape)
    x = (x0 + c * dx * step).ravel()
    y = (y0 + (h.shape[0] - 1 - r) * dy * step).ravel()
    z = (z0 + h * dz).ravel()
    cx, cy, cz = x.mean(), y.mean(), z.mean()
    x, y, z = x - cx, y - cy, z - cz
    a = np.radians(-45.0)
    y, z = y * np.cos(a) - z * np.sin(a), y * np.sin(a) + z * np.cos(a)
    x, z = x * np.cos(a) - z * np.sin(a), x * np.sin(a) + z * np.cos(a)
    rad = 1.02 * np.sqrt(max(x.max(), -x.min()) ** 2 + max(y.max(), -y.min()) ** 2 + max(z.max(), -z.min()) ** 2)
    g = 2 * rad / n
    col = np.clip(((x + rad) / g).astype(np.int64), 0, n - 1)
    row = np.clip(((y + rad) / g).astype(np.int64), 0, n - 1)
    grid = np.full(n * n, -np.inf)
    np.maximum.at(grid, row * n + col, z)
    grid = grid.reshape(n, n)[::-1]
    grid[np.isinf(grid)] = grid[~np.isinf(grid)].min()
    nx = np.zeros_like(grid)
    ny = np.zeros_like(grid)
    nx[:, :-1] = grid[:, :-1] - grid[:, 1:]
    ny[:-1, :] = grid[:-1, :] - grid[1:, :]
    nz = 2 * g
    px, py = np.meshgrid(np.arange(n) * g, np.arange(n) * g)
    lx, ly, lz = -5000 + rad, 5000 + rad, 6000 - grid
    ex, ey = lx - px, ly - py
    d2 = ex * ex + ey * ey + lz * lz
    n2 = nx * nx + ny * ny + nz * nz
    s = np.sqrt(d2 / n2)
    qx, qy, qz = s * nx - ex, s * ny - ey, s * nz - lz
    light = np.maximum(np.sqrt(2) - np.sqrt((qx * qx + qy * qy + qz * qz) / d2), 0) * 16000
    light.astype(np.int16)
    print(time.perf_counter() - start)


if __name__ == '__main__':
    main()
