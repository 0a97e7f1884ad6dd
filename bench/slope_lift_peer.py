#!/usr/bin/env python3
"""Peer of the slope lift benchmark: numpy lifts a side x side f32 grid of
the benchmark's wavy surface by a ball of radius r over its slope
(np.gradient, then r / cos(arctan s) - r).

usage: slope_lift_peer.py side step r
Prints the seconds of the lift alone.
"""
import sys
import time
import numpy as np


def main():
    side, step, r = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
    i = np.arange(side)[None, :]
    j = np.arange(side)[:, None]
    g = (3.0 + 2.0 * np.sin(i * step / 17.0) * np.cos(j * step / 23.0)).astype(np.float32)
    start = time.perf_counter()
    gy, gx = np.gradient(g, step, step)
    g = g + (r / np.cos(np.arctan(np.hypot(gx, gy))) - r)
    print(time.perf_counter() - start)


main()
