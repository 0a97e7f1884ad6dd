#!/usr/bin/python3
"""Points of a Bezier curve at t = k / n, k = 1..n, by numpy.

  bezier_oracle.py OUT N x0 y0 x1 y1 ... (3 or 4 control points)
writes n lines "x y".
"""
import sys

import numpy as np
from math import comb

out, n = sys.argv[1], int(sys.argv[2])
p = np.array(list(map(float, sys.argv[3:]))).reshape(-1, 2)
deg = len(p) - 1
t = np.arange(1, n + 1)[:, None] / n
b = sum(comb(deg, i) * (1 - t) ** (deg - i) * t ** i * p[i] for i in range(deg + 1))
np.savetxt(out, b, fmt="%.9g")
