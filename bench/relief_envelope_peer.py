#!/usr/bin/env python3
"""Peer of the envelope and reduction benchmarks.

usage: relief_envelope_peer.py dilate src.raw rows columns table.raw ny nx passes
       relief_envelope_peer.py reduce src.raw rows columns rx ry
dilate: scipy.ndimage.grey_dilation with the negated cutter table (31767 =
outside, left out of the footprint) as a non-flat structure, passes times.
reduce: numpy reshape-max with -32767 padding. Prints the seconds of the
computation alone.
"""
import sys
import time
import numpy as np
from scipy import ndimage


def main():
    mode, src_path, rows, cols = sys.argv[1:5]
    rows, cols = int(rows), int(cols)
    src = np.fromfile(src_path, '<i2').reshape(rows, cols)
    if mode == 'dilate':
        table_path, ny, nx, passes = sys.argv[5], int(sys.argv[6]), int(sys.argv[7]), int(sys.argv[8])
        table = np.fromfile(table_path, '<i4').reshape(ny, nx)
        footprint = table < 31767
        structure = np.where(footprint, -table, 0).astype(np.float64)
        grid = src.astype(np.float64)
        start = time.perf_counter()
        for _ in range(passes):
            grid = ndimage.grey_dilation(grid, footprint=footprint, structure=structure, mode='constant', cval=-1e9)
    else:
        rx, ry = int(sys.argv[5]), int(sys.argv[6])
        start = time.perf_counter()
        out_rows, out_cols = -(-rows // ry), -(-cols // rx)
        padded = np.full((out_rows * ry, out_cols * rx), -32767, dtype=np.int16)
        padded[:rows, :cols] = src
        padded.reshape(out_rows, ry, out_cols, rx).max(axis=(1, 3))
    print(time.perf_counter() - start)


main()
