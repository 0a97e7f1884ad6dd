#!/usr/bin/env python3
"""Peer of the relief layer roughing benchmark: per layer of a 16-bit relief
file, the free cells at the layer's depth below the top, the material grown
by the tool radius (scipy's Euclidean distance transform) and the runs of
the passes along the rows spaced by the step-over. Prints the seconds of
the work first, then the number of pass runs.

usage: relief_layer_peer.py relief.TMR layers radius stepover
"""
import sys
import time

import numpy as np
from scipy import ndimage


def main():
    name, layers, radius, step = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
    raw = np.fromfile(name, dtype=np.uint8)
    head = raw[:128]
    rows = int(head[2:4].view('<u2')[0])
    cols = int(head[4:6].view('<u2')[0])
    dx, dy, dz = (float(v) for v in head[10:22].view('<f4'))
    z = raw[128:128 + 2 * rows * cols].view('<i2').reshape(rows, cols).astype(np.float64) * dz
    start = time.perf_counter()
    top, bottom = z.max(), z.min()
    every = max(1, int(round(step / dy)))
    runs = 0
    for i in range(1, layers + 1):
        level = top - (top - bottom) * i / layers
        material = z > level
        reach = ndimage.distance_transform_edt(~material, sampling=(dy, dx)) > radius
        lines = reach[::every].astype(np.int8)
        runs += int(np.count_nonzero(np.diff(lines, axis=1) == 1) + np.count_nonzero(lines[:, 0]))
    seconds = time.perf_counter() - start
    print(f"{seconds:.6f} {runs}")


if __name__ == "__main__":
    main()
