"""Peer of the raster cut benchmark.

relief W H          writes grey.raw (H x W little-endian i16, top row
                    first): a photo-like grey picture, 0..255.
means W H R S DX DY the band and cell means of grey.raw with numpy for a
                    raster step R (half step S) and pixel steps DX, DY:
                    column sums per band (np.add.reduceat over the rows),
                    cell sums (reduceat over the columns), the means and
                    the mark values (1 - mean / range) S; prints the
                    seconds (reading the file not counted).
"""
import sys
import time

import numpy as np


def relief(w, h):
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    g = 127.5 + 60 * np.sin(x / 97.0) * np.cos(y / 61.0) + 60 * np.sin((x + 2 * y) / 409.0)
    np.clip(np.rint(g), 0, 255).astype('<i2').tofile('grey.raw')


def means(w, h, r, s, dx, dy):
    a = np.fromfile('grey.raw', '<i2').reshape(h, w)
    t = time.perf_counter()
    rows = np.arange(0, h, max(int(round(r / dy)), 1))
    cols = np.arange(0, w, max(int(round(r / dx)), 1))
    bands = np.add.reduceat(a.astype(np.int64), rows, axis=0)
    cells = np.add.reduceat(bands, cols, axis=1)
    counts = np.outer(np.diff(np.append(rows, h)), np.diff(np.append(cols, w)))
    rng = float(a.max() - a.min())
    v = (1.0 - cells / counts / rng) * s
    v[v < 0.01] = -1
    print('%.6f' % (time.perf_counter() - t))


if __name__ == '__main__':
    if sys.argv[1] == 'relief':
        relief(int(sys.argv[2]), int(sys.argv[3]))
    else:
        means(int(sys.argv[2]), int(sys.argv[3]), *map(float, sys.argv[4:8]))
