#!/usr/bin/env python3
"""Peer of the contour fill benchmark: skimage.draw.polygon fills the same
outlines into a grid of the same size, even-odd (each contour XORed in).

usage: relief_fill_peer.py outlines.bin rows columns x0 y0 dx dy
outlines.bin: per contour an i32 point count, then count (x, y) f32 pairs.
Prints the seconds of the fill alone.
"""
import sys
import time
import numpy as np
from skimage.draw import polygon


def main():
    path = sys.argv[1]
    rows, cols = int(sys.argv[2]), int(sys.argv[3])
    x0, y0, dx, dy = (float(v) for v in sys.argv[4:8])
    data = open(path, 'rb').read()
    contours, at = [], 0
    while at < len(data):
        n = int(np.frombuffer(data, '<i4', 1, at)[0])
        at += 4
        pts = np.frombuffer(data, '<f4', 2 * n, at).reshape(n, 2).astype(np.float64)
        at += 8 * n
        contours.append(((pts[:, 1] - y0) / dy, (pts[:, 0] - x0) / dx))
    grid = np.zeros((rows, cols), dtype=bool)
    start = time.perf_counter()
    for r, c in contours:
        rr, cc = polygon(r, c, shape=grid.shape)
        grid[rr, cc] ^= True
    print(time.perf_counter() - start)


main()
