#!/usr/bin/env python3
"""numpy model of the built-in height profiles, written from their point table.

usage: builtin_profiles.py type plateau out.raw

Writes the 2000 samples (float32) of the profile of the gradient type: the
type's points (x ascending 0..1, z 0..1), the point (1 + plateau, 1) when
the plateau is positive, sampled at k * L / 1999 by linear interpolation;
sample 0 is sample 1.
"""
import math
import sys
import numpy as np


def points(t):
    if t == 0:
        return [(0, 0), (0, 1), (1, 1)]
    if t == 2:
        return [(0, 0)] + [(1 - math.cos(k / 6), math.sin(k / 6)) for k in range(1, 9)] + [(1, 1)]
    if t == 4:
        return [(x / 10, 1 - (1 - x / 10) ** 2) for x in range(11)]
    if t == 5:
        # x of the cubic table, z = 3t^2 - 2t^3
        xs = [0, 0.15085, 0.2768, 0.38295, 0.4744, 0.55625, 0.6336, 0.71155, 0.7952, 0.88965, 1]
        return [(x, 3 * (k / 10) ** 2 - 2 * (k / 10) ** 3) for k, x in enumerate(xs)]
    return [(0, 0), (1, 1)]


def main():
    t, plateau, out = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    p = points(t)
    if plateau > 0:
        p.append((1 + plateau, 1))
    xp = np.array([a for a, _ in p], dtype=np.float64)
    fp = np.array([b for _, b in p], dtype=np.float64)
    length = xp[-1]
    x = np.arange(2000, dtype=np.float64) * (length / 1999.0)
    s = np.interp(x, xp, fp)
    s[0] = s[1]
    s.astype('<f4').tofile(out)


main()
