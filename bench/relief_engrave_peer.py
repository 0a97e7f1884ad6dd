#!/usr/bin/env python3
"""Peer of the relief engraving benchmark: numpy lays the same source onto
the same relief: every segment after a move cut into trunc(max(|dx|, |dy|)
/ step) + 1 parts, the bilinear depth of the grid (floor cell, zero outside)
at every part point, vectorised over the whole file.

usage: relief_engrave_peer.py RELIEF SOURCE STEP
Prints the seconds of the sampling alone (reading the files excluded).
"""
import os
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_paths import line_segments, part_points, read_records, read_relief  # noqa: E402


def main():
    relief, source, step = sys.argv[1], sys.argv[2], float(sys.argv[3])
    rows, cols, zmax, dx, dy, dz, x0, y0, v = read_relief(relief, np.float32)
    recs = read_records(source)
    start = time.perf_counter()
    ax, ay, bx, by = line_segments(recs)
    n = (np.maximum(np.abs(bx - ax), np.abs(by - ay)) / step).astype(np.int64) + 1
    _, px, py = part_points(ax, ay, bx, by, n)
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
