"""The 3D relief view's surface picture as a z-buffer in numpy.

Usage: view3d_zbuffer.py RELIEF N WIXY WIYZ WIXZ XMIN YMIN XMAX YMAX CX CY CZ OUT

The relief file (128-byte header, i16 heights, top row first) is sampled four
times as densely as its grid (bilinear between set cells; cells whose four
corners lie at the base are left out, as the view leaves them out); every sample
point (x, y, z) is turned about the centre (CX, CY, CZ): the x/y plane by
WIXY, then the y/z plane by WIYZ, then the x/z plane by WIXZ (degrees,
counter-clockwise). The grid has N x N cells over [XMIN, XMAX] x [YMIN, YMAX]
(cell step (max - min) / N, cell (r, c) at XMIN + c dx, YMIN + r dy, row 0 at
the bottom); a sample lands in the nearest cell, which keeps the highest
turned z. OUT gets N x N little-endian f32, row 0 first, NaN for cells no
sample reached.
"""
import struct
import sys

import numpy as np


def main():
    relief, n = sys.argv[1], int(sys.argv[2])
    wixy, wiyz, wixz = (np.radians(float(v)) for v in sys.argv[3:6])
    xmin, ymin, xmax, ymax, cx, cy, cz = (float(v) for v in sys.argv[6:13])
    out = sys.argv[13]
    data = open(relief, 'rb').read()
    rows, columns = struct.unpack_from('<HH', data, 2)
    dx, dy, dz, x0, y0, z0 = struct.unpack_from('<6f', data, 10)
    h = np.frombuffer(data, dtype='<i2', count=rows * columns, offset=128).reshape(rows, columns).astype(np.float64)
    unset = h < -32766
    k = 4
    fr = np.linspace(0, rows - 1, (rows - 1) * k + 1)
    fc = np.linspace(0, columns - 1, (columns - 1) * k + 1)
    R, C = np.meshgrid(fr, fc, indexing='ij')
    r0 = np.minimum(np.floor(R).astype(int), rows - 2)
    c0 = np.minimum(np.floor(C).astype(int), columns - 2)
    tr, tc = R - r0, C - c0
    v = (h[r0, c0] * (1 - tr) * (1 - tc) + h[r0 + 1, c0] * tr * (1 - tc) + h[r0, c0 + 1] * (1 - tr) * tc +
         h[r0 + 1, c0 + 1] * tr * tc)
    bad = unset[r0, c0] | unset[r0 + 1, c0] | unset[r0, c0 + 1] | unset[r0 + 1, c0 + 1]
    # Cells whose four corners lie at the base (within 0.002 mm) are no
    # part of the model.
    flat = np.abs(h * dz) < 0.002
    bad |= flat[r0, c0] & flat[r0 + 1, c0] & flat[r0, c0 + 1] & flat[r0 + 1, c0 + 1]
    x = (x0 + C * dx)[~bad]
    y = (y0 + (rows - 1 - R) * dy)[~bad]
    z = (z0 + v * dz)[~bad]
    x, y, z = x - cx, y - cy, z - cz

    def turn(u, w, a):
        if a == 0:
            return u, w
        return u * np.cos(a) - w * np.sin(a), u * np.sin(a) + w * np.cos(a)

    x, y = turn(x, y, wixy)
    y, z = turn(y, z, wiyz)
    x, z = turn(x, z, wixz)
    x, y, z = x + cx, y + cy, z + cz
    gdx, gdy = (xmax - xmin) / n, (ymax - ymin) / n
    col = np.rint((x - xmin) / gdx).astype(np.int64)
    row = np.rint((y - ymin) / gdy).astype(np.int64)
    keep = (col >= 0) & (col < n) & (row >= 0) & (row < n)
    grid = np.full(n * n, -np.inf)
    np.maximum.at(grid, row[keep] * n + col[keep], z[keep])
    grid[np.isinf(grid)] = np.nan
    grid.astype('<f4').tofile(out)


if __name__ == '__main__':
    main()
