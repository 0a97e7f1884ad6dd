"""Peers of the relief height benchmarks.

relief N            writes heights.raw (N x N little-endian i16, top row
                    first): overlapping domes and a ramp, 0..30000.
contours N LEVEL    skimage.measure.find_contours of heights.raw at LEVEL;
                    prints the seconds (reading the file not counted).
slope N             the slope angles along x and y of heights.raw with numpy
                    (arctan of the row and column differences); prints the
                    seconds.
"""
import sys
import time

import numpy as np


def relief(n):
    y, x = np.mgrid[0:n, 0:n].astype(np.float64) / n
    h = 4000 * x + 3000 * y
    for cx, cy, r, top in ((0.3, 0.3, 0.25, 20000), (0.7, 0.6, 0.3, 16000), (0.45, 0.8, 0.15, 9000)):
        d2 = ((x - cx) ** 2 + (y - cy) ** 2) / r ** 2
        h += np.where(d2 < 1, top * np.sqrt(np.clip(1 - d2, 0, 1)), 0)
    np.clip(h, 0, 30000).astype('<i2').tofile('heights.raw')


def load(n):
    return np.fromfile('heights.raw', '<i2').reshape(n, n)


def contours(n, level):
    from skimage import measure
    h = load(n).astype(np.float64)
    t = time.perf_counter()
    measure.find_contours(h, level)
    print('%.6f' % (time.perf_counter() - t))


def slope(n):
    h = load(n).astype(np.float64)
    t = time.perf_counter()
    ex = np.abs(np.diff(h, axis=1))
    ey = np.abs(np.diff(h, axis=0))
    np.rint(np.arctan(0.001 * np.maximum(ex[1:], ey[:, :-1]) / 0.1) * 5729.577951308232)
    print('%.6f' % (time.perf_counter() - t))


def main():
    verb, args = sys.argv[1], sys.argv[2:]
    if verb == 'relief':
        relief(int(args[0]))
    elif verb == 'contours':
        contours(int(args[0]), float(args[1]))
    elif verb == 'slope':
        slope(int(args[0]))
    else:
        raise SystemExit(__doc__)


main()
