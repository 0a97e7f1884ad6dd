#!/usr/bin/env python3
"""Peer of the multi-axis benchmark: numpy takes, at every subdivided point
of the same source (segments after a move cut into trunc(max(|dx|, |dy|) /
step) + 1 parts), the bilinear height and the two tilts from slopes sampled
3 r either side (r = max(step / 2, grid step)) on rows smoothed by the
five-point mean, vectorised over the whole file.

usage: multi_axis_peer.py RELIEF SOURCE STEP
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
    rows, cols, zmax, dx, dy, dz, x0, y0, v = read_relief(relief, np.float64)
    recs = read_records(source)
    start = time.perf_counter()
    w5 = [0.213, 0.7, 1.0, 0.7, 0.213]
    sm = sum(w5[k + 2] * v[:, np.clip(np.arange(cols) + k, 0, cols - 1)] for k in range(-2, 3)) / sum(w5)
    ax, ay, bx, by = line_segments(recs)
    n = (np.maximum(np.abs(bx - ax), np.abs(by - ay)) / step).astype(np.int64) + 1
    _, px, py = part_points(ax, ay, bx, by, n)
    px, py = px - x0, py - y0

    def sample(g, u, w):
        i = np.clip(np.floor(u / dx).astype(np.int64), 0, cols - 2)
        j = np.clip(np.floor(w / dy).astype(np.int64), 0, rows - 2)
        fx = np.clip(u / dx - i, 0, 1)
        fy = np.clip(w / dy - j, 0, 1)
        a = g[j, i] + fx * (g[j, i + 1] - g[j, i])
        b = g[j + 1, i] + fx * (g[j + 1, i + 1] - g[j + 1, i])
        return a + fy * (b - a)

    r1, r2 = max(step / 2, dx), max(step / 2, dy)
    height = (zmax - sample(v, px, py)) * dz
    xl, xh = np.maximum(px - 3 * r1, 0), np.minimum(px + 3 * r1, (cols - 1) * dx)
    yl, yh = np.maximum(py - 3 * r2, dy), np.minimum(py + 3 * r2, (rows - 2) * dy)
    tx = np.arctan(dz * (sample(sm, xl, py) - sample(sm, xh, py)) / (xh - xl))
    ty = np.arctan(dz * (sample(sm, px, yl) - sample(sm, px, yh)) / (yh - yl))
    elapsed = time.perf_counter() - start
    print("%.6f %d %.3f %.3f" % (elapsed, len(height), float(tx.max()), float(ty.max())))


main()
