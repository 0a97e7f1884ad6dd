#!/usr/bin/env python3
"""Peer of ReliefRepairsBench: a relief of side x side cells (a field of
domes, 0.1 mm, dz 0.001) written as heights.raw, and numpy's volume and
surface area above the lowest level by the same triangles (the true area
of each right-corner triangle), timed without the file read.

usage: relief_repairs_peer.py relief SIDE | measure SIDE
"""
import sys
import time

import numpy as np


def relief(side):
    y, x = np.mgrid[0:side, 0:side].astype(np.float64) * 0.1
    z = 5.0 + 3.0 * np.sin(x / 3.0) * np.cos(y / 4.0)
    np.clip(np.rint(z / 0.001), 0, 30000).astype("<i2").tofile("heights.raw")


def measure(side):
    h = np.fromfile("heights.raw", "<i2").reshape(side, side)
    t0 = time.perf_counter()
    v = h.astype(np.float64)
    low = v.min()
    dx = dy = 0.1
    dz = 0.001
    volume = (v - low).sum() * dx * dy * dz
    a, b, c, d = v[:-1, :-1], v[:-1, 1:], v[1:, :-1], v[1:, 1:]
    ua, ub, uc, ud = a > low, b > low, c > low, d > low
    up = ua.astype(int) + ub + uc + ud

    def tri(r, q):
        return np.sqrt((dy * r * dz) ** 2 + (dx * q * dz) ** 2 + (dx * dy) ** 2) / 2

    t_a = tri(b - a, a - c)
    t_d = tri(d - c, b - d)
    area = np.where(up == 4, t_a + t_d, 0.0)
    area += np.where((up == 3) & ~ua, t_d, 0.0)
    area += np.where((up == 3) & ~ud, t_a, 0.0)
    area += np.where((up == 3) & ~uc, tri(b - a, b - d), 0.0)
    area += np.where((up == 3) & ~ub, tri(d - c, a - c), 0.0)
    total = area.sum()
    print("%.6f %.3f %.3f" % (time.perf_counter() - t0, volume, total))


if __name__ == "__main__":
    {"relief": relief, "measure": measure}[sys.argv[1]](int(sys.argv[2]))
