#!/usr/bin/env python3
"""Peer of the relief engraving benchmark: numpy lays the same source onto
the same relief: every segment after a move cut into trunc(max(|dx|, |dy|)
/ step) + 1 parts, the bilinear depth of the grid (floor cell, zero outside)
at every part point, vectorised over the whole file.

usage: relief_engrave_peer.py RELIEF SOURCE STEP
Prints the seconds of the sampling alone (reading the files excluded).
"""
import struct
import sys
import time

import numpy as np

RECORD = np.dtype([("kind", "u1"), ("x", "<f4"), ("y", "<f4"), ("value", "<f4")])


def main():
    relief, source, step = sys.argv[1], sys.argv[2], float(sys.argv[3])
    data = open(relief, "rb").read()
    rows, cols, _, zmax = struct.unpack_from("<HHhh", data, 2)
    dx, dy, dz, x0, y0, _ = struct.unpack_from("<ffffff", data, 10)
    v = np.frombuffer(data, dtype="<i2", offset=128, count=rows * cols).reshape(rows, cols)[::-1].astype(np.float32)
    raw = open(source, "rb").read()
    recs = np.frombuffer(raw[:len(raw) // 13 * 13], dtype=RECORD)
    start = time.perf_counter()
    x = recs["x"].astype(np.float64)
    y = recs["y"].astype(np.float64)
    line = recs["kind"] == 10
    line[0] = False
    ax, ay = x[:-1][line[1:]], y[:-1][line[1:]]
    bx, by = x[1:][line[1:]], y[1:][line[1:]]
    n = (np.maximum(np.abs(bx - ax), np.abs(by - ay)) / step).astype(np.int64) + 1
    seg = np.repeat(np.arange(len(n)), n)
    first = np.cumsum(n) - n
    t = (np.arange(len(seg)) - first[seg] + 1) / n[seg]
    px = ax[seg] + t * (bx - ax)[seg]
    py = ay[seg] + t * (by - ay)[seg]
    u, w = (px - x0) / dx, (py - y0) / dy
    inside = (u >= 0) & (u < cols - 1) & (w >= 0) & (w < rows - 1)
    i = np.floor(np.where(inside, u, 0)).astype(np.int64)
    j = np.floor(np.where(inside, w, 0)).astype(np.int64)
    fx, fy = u - i, w - j
    a = v[j, i] + fx * (v[j, i + 1] - v[j, i])
    b = v[j + 1, i] + fx * (v[j + 1, i + 1] - v[j + 1, i])
    depth = np.where(inside, (zmax - (a + fy * (b - a))) * dz, 0.0)
    elapsed = time.perf_counter() - start
    print("%.6f %d %.3f" % (elapsed, len(depth), float(depth.max())))


main()
