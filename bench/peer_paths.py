"""The common input of the numpy peers that lay a record path onto a grid:
the 13-byte records, the 16-bit relief, and the line segments after a move
cut into parts.
"""
import struct

import numpy as np

RECORD = np.dtype([("kind", "u1"), ("x", "<f4"), ("y", "<f4"), ("value", "<f4")])


def read_records(path):
    """The whole 13-byte records of a file (a cut last one left out)."""
    raw = open(path, "rb").read()
    return np.frombuffer(raw[:len(raw) // 13 * 13], dtype=RECORD)


def read_relief(path, dtype):
    """rows, cols, zmax, dx, dy, dz, x0, y0 and the heights of a 16-bit
    relief as dtype, the first row the lowest y."""
    data = open(path, "rb").read()
    rows, cols, _, zmax = struct.unpack_from("<HHhh", data, 2)
    dx, dy, dz, x0, y0, _ = struct.unpack_from("<ffffff", data, 10)
    v = np.frombuffer(data, dtype="<i2", offset=128, count=rows * cols).reshape(rows, cols)[::-1].astype(dtype)
    return rows, cols, zmax, dx, dy, dz, x0, y0, v


def line_segments(recs):
    """Start and end x, y of every line record (kind 10) after the first
    record, in float64."""
    x = recs["x"].astype(np.float64)
    y = recs["y"].astype(np.float64)
    line = recs["kind"] == 10
    line[0] = False
    return x[:-1][line[1:]], y[:-1][line[1:]], x[1:][line[1:]], y[1:][line[1:]]


def part_points(ax, ay, bx, by, n):
    """The end points of the n[i] equal parts of every segment i, in order:
    the segment of each point, its x and its y."""
    seg = np.repeat(np.arange(len(n)), n)
    first = np.cumsum(n) - n
    t = (np.arange(len(seg)) - first[seg] + 1) / n[seg]
    return seg, ax[seg] + t * (bx - ax)[seg], ay[seg] + t * (by - ay)[seg]
