#!/usr/bin/env python3
"""numpy model of the relief combine modes, written from the mode table.

usage: combine_modes.py relief.in layer.raw layer_rows layer_columns mode relief.out

relief.in: a relief grid file (128-byte header, i16 rows, top row first).
layer.raw: i16 layer rows in memory order (row 0 = bottom row).
Writes the relief the merge of the layer with the mode must give.
"""
import sys
import numpy as np

UNSET = -32767
LO, HI = -32766, 32767  # a set height stays set


def combine(r, v, mode, zmax, dz):
    r = r.astype(np.int64)
    v = v.astype(np.int64)
    base = mode & 0x7F
    if mode & 0x80 or base >= 20:  # AND (Clr): unset layer values count as 0
        v = np.where(v < -32766, 0, v)
        return np.minimum(r, v)
    act = v > UNSET
    if base == 0:
        new = v
    elif base == 1:
        new = np.maximum(r, v)
    elif base == 2:
        new = np.minimum(r, v)
    elif base in (3, 19):
        new = np.clip(-v, LO, HI)
    elif base == 4:
        new = np.clip(r + v, LO, HI)
    elif base == 5:
        new = np.clip(r - v, LO, HI)
    elif base == 6:
        new = np.clip(int(zmax) - r, LO, HI)
    elif base == 7:
        p = r.astype(np.float64) * v.astype(np.float64) * np.float64(dz)
        new = np.clip(np.rint(np.clip(p, -40000, 40000)), LO, HI).astype(np.int64)
    elif base == 8:
        new = np.minimum(r, np.clip(-v, LO, HI))
    else:  # 9 to 18
        new = r
    return np.where(act, new, r)


def main():
    src, layer_path, lrows, lcols, mode, out = sys.argv[1:7]
    lrows, lcols, mode = int(lrows), int(lcols), int(mode)
    data = open(src, 'rb').read()
    head = bytearray(data[:128])
    rows = int(np.frombuffer(head[2:4], '<u2')[0])
    cols = int(np.frombuffer(head[4:6], '<u2')[0])
    zmax = int(np.frombuffer(head[8:10], '<i2')[0])
    dz = np.frombuffer(head[18:22], '<f4')[0]
    grid = np.frombuffer(data[128:], '<i2').reshape(rows, cols).astype(np.int64)
    layer = np.frombuffer(open(layer_path, 'rb').read(), '<i2').reshape(lrows, lcols).astype(np.int64)
    file_order = layer[::-1]  # file row j is layer row lrows - 1 - j
    m, n = min(rows, lrows), min(cols, lcols)
    grid[:m, :n] = combine(grid[:m, :n], file_order[:m, :n], mode, zmax, dz)
    set_values = grid[grid >= -32766]
    lo, hi = (int(set_values.min()), int(set_values.max())) if set_values.size else (0, 0)
    head[6:8] = np.int16(lo).tobytes()
    head[8:10] = np.int16(hi).tobytes()
    head[34:38] = (np.float32(lo) * dz).astype('<f4').tobytes()
    head[38:42] = (np.float32(hi) * dz).astype('<f4').tobytes()
    with open(out, 'wb') as f:
        f.write(bytes(head) + grid.astype('<i2').tobytes())


main()
