"""The numpy peer of the dental mesh relief benchmark: the z-buffer of a
triangle file (39-byte records) over a grid, each cell's sample point at
(x0 + i dx, y0 + (j + 0.2) dy) taking the highest z of the triangles that
cover it. Vectorised over the triangles: every offset of the window of
cells that the largest triangle's box spans is one pass over all of them.

usage: dental_zbuffer_peer.py file.TMP x0 y0 dx dy cols rows
prints the seconds of the z-buffer alone (reading excluded).
"""
import sys
import time

import numpy as np

REC = np.dtype([('k', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')])


def read_triangles(path):
    raw = open(path, 'rb').read()
    n = len(raw) // 39
    rec = np.frombuffer(raw[:n * 39], dtype=REC)
    return np.stack([rec['x'], rec['y'], rec['z']], axis=-1).astype(np.float64).reshape(n, 3, 3)


def zbuffer(p, x0, y0, dx, dy, cols, rows):
    """The highest z over each cell's sample point (-inf: none), rows of
    cols values from y0 up."""
    zb = np.full(rows * cols, -np.inf)
    ax, ay, az = p[:, 0, 0], p[:, 0, 1], p[:, 0, 2]
    bx, by, bz = p[:, 1, 0], p[:, 1, 1], p[:, 1, 2]
    cx, cy, cz = p[:, 2, 0], p[:, 2, 1], p[:, 2, 2]
    det = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy)
    ok = np.abs(det) > 1e-15
    i0 = np.floor((np.minimum(np.minimum(ax, bx), cx) - x0) / dx).astype(np.int64)
    j0 = np.floor((np.minimum(np.minimum(ay, by), cy) - y0) / dy - 0.2).astype(np.int64)
    wi = int(np.ceil(np.max((np.maximum(np.maximum(ax, bx), cx) - np.minimum(np.minimum(ax, bx), cx))[ok]) / dx)) + 2
    wj = int(np.ceil(np.max((np.maximum(np.maximum(ay, by), cy) - np.minimum(np.minimum(ay, by), cy))[ok]) / dy)) + 2
    for di in range(wi):
        for dj in range(wj):
            i = i0 + di
            j = j0 + dj
            X = x0 + i * dx
            Y = y0 + (j + 0.2) * dy
            with np.errstate(all='ignore'):
                l1 = ((by - cy) * (X - cx) + (cx - bx) * (Y - cy)) / det
                l2 = ((cy - ay) * (X - cx) + (ax - cx) * (Y - cy)) / det
                l3 = 1 - l1 - l2
                z = l1 * az + l2 * bz + l3 * cz
            m = ok & (l1 >= 0) & (l2 >= 0) & (l3 >= 0) & (i >= 0) & (i < cols) & (j >= 0) & (j < rows)
            np.maximum.at(zb, (j[m] * cols + i[m]), z[m])
    return zb.reshape(rows, cols)


def main():
    path = sys.argv[1]
    x0, y0, dx, dy = map(float, sys.argv[2:6])
    cols, rows = int(sys.argv[6]), int(sys.argv[7])
    p = read_triangles(path)
    start = time.perf_counter()
    zbuffer(p, x0, y0, dx, dy, cols, rows)
    print('%.6f' % (time.perf_counter() - start))


if __name__ == '__main__':
    main()
