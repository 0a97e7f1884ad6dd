#!/usr/bin/env python3
"""Peer of the whole-relief benchmark: numpy and scipy on the same relief
file (128-byte header and rows x columns i16), each timed with reading the
grid and writing the result file included.

usage: relief_reshape_peer.py flipud|invert|rot90|median src out
Prints the seconds.
"""
import sys
import time

import numpy as np


def main():
    job, src, out = sys.argv[1:4]
    start = time.perf_counter()
    raw = np.fromfile(src, np.uint8)
    head = raw[:128]
    rows = int(head[2:4].view('<u2')[0])
    cols = int(head[4:6].view('<u2')[0])
    grid = raw[128:].view('<i2').reshape(rows, cols)
    if job == 'flipud':
        res = np.flipud(grid)
    elif job == 'invert':
        zmin, zmax = int(head[6:8].view('<i2')[0]), int(head[8:10].view('<i2')[0])
        res = np.where(grid < -32766, grid, (zmin + zmax) - grid.astype(np.int32)).astype('<i2')
    elif job == 'rot90':
        res = np.rot90(grid)
    else:
        from scipy.ndimage import median_filter
        res = median_filter(grid, size=3)
    with open(out, 'wb') as fh:
        fh.write(head.tobytes())
        fh.write(np.ascontiguousarray(res).tobytes())
    print(time.perf_counter() - start)


main()
