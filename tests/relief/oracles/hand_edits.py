#!/usr/bin/env python3
"""numpy models of the whole-relief hand edits, written from their rules.

usage:
  hand_edits.py ramp    in.relief rx ry out.relief
  hand_edits.py replace in.relief lo hi value out.relief
  hand_edits.py stagger in.relief odd out.relief

in.relief: a relief grid file (128-byte header, i16 rows, top row first).
Writes the relief the edit must give; exits with 3 (nothing written) when
the edit must refuse. Unset heights (below -32766) are never ramped and
never counted in the header's range.
"""
import struct
import sys

import numpy as np

UNSET_BELOW = -32766


def load(path):
    data = open(path, 'rb').read()
    header = bytearray(data[:128])
    rows, columns = struct.unpack_from('<HH', header, 2)
    grid = np.frombuffer(data[128:128 + 2 * rows * columns], dtype='<i2').reshape(rows, columns)
    return header, grid.astype(np.int64)


def save(path, header, grid):
    header = bytearray(header)
    rows, columns = grid.shape
    struct.pack_into('<HH', header, 2, rows, columns)
    dz = np.float32(struct.unpack_from('<f', header, 18)[0])
    is_set = grid >= UNSET_BELOW
    lo = int(grid[is_set].min()) if is_set.any() else 0
    hi = int(grid[is_set].max()) if is_set.any() else 0
    struct.pack_into('<hh', header, 6, lo, hi)
    struct.pack_into('<ff', header, 34, np.float32(lo) * dz, np.float32(hi) * dz)
    header[51:55] = b'\0\0\0\0'
    with open(path, 'wb') as f:
        f.write(bytes(header))
        f.write(grid.astype('<i2').tobytes())


def ramp(header, grid, rx, ry):
    rows, columns = grid.shape
    gx = np.float32(rx) / np.float32(columns - 1) if columns > 1 else np.float32(0)
    gy = np.float32(ry) / np.float32(rows - 1) if rows > 1 else np.float32(0)
    r = np.arange(rows, dtype=np.float32)[:, None] * gy
    c = np.arange(columns, dtype=np.float32)[None, :] * gx
    add = np.rint(r).astype(np.int64) + np.rint(c).astype(np.int64)
    is_set = grid >= UNSET_BELOW
    w = grid + add
    if not is_set.any():
        return grid
    m, top = int(w[is_set].min()), int(w[is_set].max())
    if top - m > 32767:
        return None
    return np.where(is_set, w - m, grid)


def main():
    op, src = sys.argv[1], sys.argv[2]
    header, grid = load(src)
    if op == 'ramp':
        out = ramp(header, grid, int(sys.argv[3]), int(sys.argv[4]))
        target = sys.argv[5]
    elif op == 'replace':
        lo, hi, value = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
        value = min(max(value, UNSET_BELOW), 32767)
        out = np.where((grid >= lo) & (grid <= hi), value, grid)
        target = sys.argv[6]
    elif op == 'stagger':
        odd = sys.argv[3] == '1'
        rows, columns = grid.shape
        out = np.zeros((rows, columns + 1), dtype=np.int64)
        for i in range(rows):
            if (i % 2 == 1) == odd:
                out[i, 0] = grid[i, 0]
                out[i, 1:] = grid[i]
            else:
                out[i, :columns] = grid[i]
                out[i, columns] = grid[i, columns - 1]
        target = sys.argv[4]
    else:
        sys.exit(2)
    if out is None:
        sys.exit(3)
    save(target, header, out)


if __name__ == '__main__':
    main()
