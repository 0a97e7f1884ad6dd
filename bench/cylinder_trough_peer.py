#!/usr/bin/env python3
"""Peer of the cylinder trough benchmark: numpy lays the same source onto
the same trough: every segment after a move cut into trunc(length / step)
+ 1 parts (one part when it is no longer than the step), the trough's depth
at every part point (axis along X at y0: s = sqrt(R'^2 - d^2), depth s - c
where s > c), runs of equal depth merged, vectorised over the whole file.

usage: cylinder_trough_peer.py SOURCE STEP RADIUS HEIGHT AXIS_Y
Prints the seconds of the projection alone (reading the file excluded),
the count of points sampled and the count kept.
"""
import os
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_paths import line_segments, part_points, read_records  # noqa: E402


def main():
    source, step, radius, height, axis = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(
        sys.argv[4]), float(sys.argv[5])
    recs = read_records(source)
    start = time.perf_counter()
    ax, ay, bx, by = line_segments(recs)
    length = np.hypot(bx - ax, by - ay)
    n = np.where(length <= step, 1, np.trunc(length / step).astype(np.int64) + 1)
    seg, _, py = part_points(ax, ay, bx, by, n)
    d = py - axis
    r2 = radius * radius
    c = radius - height
    s = np.sqrt(np.maximum(r2 - d * d, 0.0))
    depth = np.where((d * d <= r2) & (s > c), s - c, 0.0).astype(np.float32)
    # A point is kept where the depth changes or a segment ends.
    last = np.zeros(len(seg), dtype=bool)
    last[np.cumsum(n) - 1] = True
    change = np.ones(len(seg), dtype=bool)
    change[1:] = depth[1:] != depth[:-1]
    kept = int(np.count_nonzero(change | last))
    elapsed = time.perf_counter() - start
    print("%.6f %d %d" % (elapsed, len(depth), kept))


main()
