#!/usr/bin/env python3
"""Peer of the path milling benchmark: numpy stamps a ball of radius r along
the same zigzag of level cuts at depth z into a side x side grid of step dx
(each cut over the window it reaches, the deepest cut winning).

usage: relief_path_peer.py side dx r z lines
Prints the seconds of the stamping alone.
"""
import sys
import time
import numpy as np


def main():
    side, dx, r, z, lines = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
    width = (side - 1) * dx
    grid = np.zeros((side, side))
    start = time.perf_counter()
    pts = []
    for k in range(lines):
        y = (k + 0.5) * width / lines
        a, b = (0.5, width - 0.5) if k % 2 == 0 else (width - 0.5, 0.5)
        pts.append(((a, y), (b, y)))
    for (ax, ay), (bx, by) in pts:
        r0 = max(0, int((min(ay, by) - r) / dx)); r1 = min(side, int((max(ay, by) + r) / dx) + 2)
        c0 = max(0, int((min(ax, bx) - r) / dx)); c1 = min(side, int((max(ax, bx) + r) / dx) + 2)
        y = (np.arange(r0, r1) * dx)[:, None]
        x = (np.arange(c0, c1) * dx)[None, :]
        ex, ey = bx - ax, by - ay
        t = np.clip(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey), 0, 1)
        d = np.hypot(x - (ax + t * ex), y - (ay + t * ey))
        depth = z - (r - np.sqrt(np.maximum(r * r - d * d, 0)))
        depth = np.where((d <= r) & (depth > 0.0005), depth, 0)
        np.maximum(grid[r0:r1, c0:c1], depth, out=grid[r0:r1, c0:c1])
    print(time.perf_counter() - start)


main()
