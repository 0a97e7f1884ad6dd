#!/usr/bin/env python3
"""Oracle of the block-maximum reduction: the grid padded with -32767 to
whole blocks, reshaped and reduced with max.

usage: reduce_max.py src.raw rows columns rx ry out.raw [src.raw rows ...]
(one group of six per reduction)
"""
import sys
import numpy as np


def main():
    args = sys.argv[1:]
    if not args or len(args) % 6:
        raise SystemExit(__doc__)
    for k in range(0, len(args), 6):
        reduce_one(*args[k:k + 6])


def reduce_one(src_path, rows, cols, rx, ry, out_path):
    rows, cols, rx, ry = int(rows), int(cols), int(rx), int(ry)
    src = np.fromfile(src_path, '<i2').reshape(rows, cols)
    out_rows, out_cols = -(-rows // ry), -(-cols // rx)
    padded = np.full((out_rows * ry, out_cols * rx), -32767, dtype=np.int16)
    padded[:rows, :cols] = src
    out = padded.reshape(out_rows, ry, out_cols, rx).max(axis=(1, 3))
    out.astype('<i2').tofile(out_path)


main()
