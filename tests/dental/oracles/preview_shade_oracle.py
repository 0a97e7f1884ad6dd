"""The preview of a dental object against numpy: the working relief lit
from a point (the brightness of each cell from its height, the cell right
of it and the cell below it in file order, as the relief lighting
describes it), scaled to grey 0..255 by its highest brightness, and the
grey of every drawn preview pixel compared with the cells under it.

usage:
  preview_shade_oracle.py relief.TMR pixels.bin lx ly lz
      pixels.bin: f64 triples (world x, world y, grey) of the drawn
      pixels; prints the number of pixels whose grey is within one level
      of the cell under them or a neighbour cell, and the number of pixels.
"""
import struct
import sys

import numpy as np


def read_relief(path):
    raw = open(path, 'rb').read()
    rows, cols = struct.unpack_from('<HH', raw, 2)
    dx, dy, dz, x0, y0, z0 = struct.unpack_from('<6f', raw, 10)
    h = np.frombuffer(raw[128:128 + 2 * rows * cols], dtype='<i2').reshape(rows, cols).astype(np.float64)
    return h, dx, dy, dz, x0, y0, z0


def shade(h, dx, dy, dz, x0, y0, z0, light):
    rows, cols = h.shape
    lx, ly, lz = light[0] - x0, rows * dy + y0 - light[1], light[2] - z0
    e = h[:-1, :-1] * dz
    d = np.arange(cols - 1)[None, :] * dx
    b = np.arange(rows - 1)[:, None] * dy
    vx, vy, vz = lx - d, ly - b, lz - e
    d2 = vx * vx + vy * vy + vz * vz
    nx = e - h[:-1, 1:] * dz
    ny = e - h[1:, :-1] * dz
    nz = np.full_like(e, dx + dy)
    n2 = np.maximum(nx * nx + ny * ny + nz * nz, 0.0001)
    t = np.sqrt(d2 / n2)
    qx, qy, qz = t * nx - vx, t * ny - vy, t * nz - vz
    bright = np.where(d2 > 0, np.sqrt(2.0) - np.sqrt((qx * qx + qy * qy + qz * qz) / np.where(d2 > 0, d2, 1)), 0)
    bright = np.maximum(bright, 0)
    v = np.floor(bright * 16000.0 + 0.5)
    out = np.zeros((rows, cols))
    out[:-1, :-1] = v
    out[:-1, -1] = out[:-1, -2]
    out[-1] = out[-2]
    return out


def main():
    h, dx, dy, dz, x0, y0, z0 = read_relief(sys.argv[1])
    lit = shade(h, dx, dy, dz, x0, y0, z0, [float(a) for a in sys.argv[3:6]])
    top = lit.max()
    grey = np.floor(lit / top * 255.0 + 0.5) if top > 0 else np.zeros_like(lit)
    rows, cols = h.shape
    px = np.fromfile(sys.argv[2], dtype='<f8').reshape(-1, 3)
    col = np.rint((px[:, 0] - x0) / dx).astype(int)
    # Memory row j of the file is row rows - 1 - j from the bottom.
    row = rows - 1 - np.rint((px[:, 1] - y0) / dy).astype(int)
    ok = np.zeros(len(px), dtype=bool)
    for di in (-1, 0, 1):
        for dj in (-1, 0, 1):
            c = np.clip(col + di, 0, cols - 1)
            r = np.clip(row + dj, 0, rows - 1)
            ok |= np.abs(grey[r, c] - px[:, 2]) <= 1
    print(int(ok.sum()), len(px))


main()
