#!/usr/bin/env python3
"""Oracle of the tool envelope relief: scipy's grey dilation of the relief
with the negated cutter table as a non-flat structuring element.

usage: envelope_dilation.py src.raw rows columns table.raw ny nx kind out.raw [src.raw ...]
(one group of eight per relief)
src.raw: rows x columns little-endian i16; table.raw: ny x nx i32, 31767
outside the cutter; kind 0 keeps the row and column through the centre, 1
also the diagonals, 2 and 3 the whole table. Writes the i16 result.
"""
import sys
import numpy as np
from scipy import ndimage

OUTSIDE = 31767


def main():
    args = sys.argv[1:]
    if not args or len(args) % 8:
        raise SystemExit(__doc__)
    for k in range(0, len(args), 8):
        dilate_one(*args[k:k + 8])


def dilate_one(src_path, rows, cols, table_path, ny, nx, kind, out_path):
    rows, cols, ny, nx, kind = int(rows), int(cols), int(ny), int(nx), int(kind)
    src = np.fromfile(src_path, '<i2').reshape(rows, cols).astype(np.int64)
    table = np.fromfile(table_path, '<i4').reshape(ny, nx).astype(np.int64)
    footprint = table < OUTSIDE
    cy, cx = ny // 2, nx // 2
    if kind in (0, 1):
        keep = np.zeros_like(footprint)
        keep[cy, :] = True
        keep[:, cx] = True
        if kind == 1:
            for k in range(-min(cy, cx), min(cy, cx) + 1):
                keep[cy + k, cx + k] = True
                keep[cy + k, cx - k] = True
        footprint &= keep
    # grey_dilation takes structure[-offset] for the neighbour at offset; the
    # table is symmetric, so the negated table serves as it is.
    structure = np.where(footprint, -table, 0)
    out = ndimage.grey_dilation(src, footprint=footprint, structure=structure, mode='constant', cval=-10**9)
    out = np.maximum(out, src)
    out.astype('<i2').tofile(out_path)


main()
