#!/usr/bin/env python3
"""Oracles of the whole-relief edits, one job per line of the job file:

  quantise src rows cols n out         heights requantised into n steps
  bounds src rows cols out.txt          first col, last col, top row, bottom row of non-zero cells
  closing src rows cols table ny nx c n fill out
                                        the relief padded by c columns, n rows at fill, closed
                                        with the negated cutter table (grey dilation, then grey
                                        erosion), cropped back and rebased to its lowest height
  subtract a b rows cols out            a - b within -32766..32767, unset where either is unset
  pad src rows cols c n mode fill out   numpy.pad: mode 'J' edge, 'N' constant fill
  band src rows cols low high out       heights shifted down by low and kept within 0..high - low

Grids are little-endian i16, file row 0 first; tables i32 with 31767 outside the cutter.
"""
import sys
import numpy as np
from scipy import ndimage

UNSET = -32767
OUTSIDE = 31767


def load(path, rows, cols, dtype='<i2'):
    return np.fromfile(path, dtype).reshape(int(rows), int(cols)).astype(np.int64)


def save(path, grid):
    np.asarray(grid).astype('<i2').tofile(path)


def quantise(src, rows, cols, n, out):
    g = load(src, rows, cols)
    n = int(n)
    valid = g >= -32766
    lo, hi = g[valid].min(), g[valid].max()
    q = g.copy()
    if hi > lo:
        # np.round rounds halves to the even neighbour, as the system does.
        q[valid] = lo + np.round((g[valid] - lo) / (hi - lo) * (n - 1)).astype(np.int64)
    else:
        q[valid] = lo
    save(out, q)


def bounds(src, rows, cols, out):
    g = load(src, rows, cols)
    r, c = np.nonzero(g != 0)
    with open(out, 'w') as f:
        f.write('%d %d %d %d\n' % (c.min(), c.max(), r.min(), r.max()))


def closing(src, rows, cols, table, ny, nx, c, n, fill, out):
    g = load(src, rows, cols)
    t = load(table, ny, nx, '<i4')
    c, n, fill = int(c), int(n), int(fill)
    padded = np.pad(g, ((n, n), (c, c)), mode='constant', constant_values=fill)
    footprint = t < OUTSIDE
    structure = np.where(footprint, -t, 0)
    dil = ndimage.grey_dilation(padded, footprint=footprint, structure=structure, mode='constant', cval=-10**9)
    ero = ndimage.grey_erosion(dil, footprint=footprint, structure=structure, mode='constant', cval=10**9)
    kept = ero[n:n + int(rows), c:c + int(cols)]
    save(out, kept - kept.min())


def band(src, rows, cols, low, high, out):
    g = load(src, rows, cols)
    low, high = int(low), int(high)
    save(out, np.clip(g - low, 0, high - low))


def subtract(a, b, rows, cols, out):
    ga, gb = load(a, rows, cols), load(b, rows, cols)
    d = np.clip(ga - gb, -32766, 32767)
    d[(ga < -32766) | (gb < -32766)] = UNSET
    save(out, d)


def pad(src, rows, cols, c, n, mode, fill, out):
    g = load(src, rows, cols)
    w = ((int(n), int(n)), (int(c), int(c)))
    if mode == 'J':
        save(out, np.pad(g, w, mode='edge'))
    else:
        save(out, np.pad(g, w, mode='constant', constant_values=int(fill)))


JOBS = {'band': band, 'quantise': quantise, 'bounds': bounds, 'closing': closing, 'subtract': subtract, 'pad': pad}


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    for line in open(sys.argv[1]):
        words = line.split()
        if words:
            JOBS[words[0]](*words[1:])


main()
