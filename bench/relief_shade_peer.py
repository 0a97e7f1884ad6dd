#!/usr/bin/env python3
"""Peer of the point-light shading benchmark: numpy's vectorised form of the
same brightness, sqrt(2) - sqrt(2 - 2 cos a) with a the angle between the
normal estimate and the direction to the light, over a relief file.

usage: relief_shade_peer.py relief.TMR
Prints the seconds of the shading alone (reading the file not counted).
"""
import sys
import time

import numpy as np


def main():
    data = open(sys.argv[1], 'rb').read()
    rows, cols = (int(v) for v in np.frombuffer(data, '<u2', 2, 2))
    dx, dy, dz, x0, y0, z0 = (float(v) for v in np.frombuffer(data, '<f4', 6, 10))
    h = np.frombuffer(data, '<i2', rows * cols, 128).reshape(rows, cols)
    start = time.perf_counter()
    z = h.astype(np.float64) * dz
    lx, ly, lz = -5000.0 - x0, rows * dy + y0 - 5000.0, 6000.0 - z0
    c = z[:-1, :-1]
    nx = c - z[:-1, 1:]
    ny = c - z[1:, :-1]
    nz = dx + dy
    tx = lx - np.arange(cols - 1)[None, :] * dx
    ty = ly - np.arange(rows - 1)[:, None] * dy
    tz = lz - c
    cos_a = (nx * tx + ny * ty + nz * tz) / (np.sqrt(nx * nx + ny * ny + nz * nz) * np.sqrt(tx * tx + ty * ty + tz * tz))
    b = np.sqrt(2.0) - np.sqrt(np.maximum(2.0 - 2.0 * cos_a, 0.0))
    out = np.rint(np.maximum(b, 0.0) * 16000.0).astype(np.int16)
    seconds = time.perf_counter() - start
    print('%.6f' % seconds, int(out.max()))


main()
