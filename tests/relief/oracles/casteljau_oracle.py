#!/usr/bin/python3
"""Points of a cubic Bezier curve at t = k / n, k = 1..n, by de Casteljau's
repeated linear interpolation in numpy.

  casteljau_oracle.py OUT N x0 y0 x1 y1 x2 y2 x3 y3
writes n lines "x y".
"""
import sys

import numpy as np

out, n = sys.argv[1], int(sys.argv[2])
p = np.array(list(map(float, sys.argv[3:11]))).reshape(4, 2)
t = (np.arange(1, n + 1) / n)[:, None, None]
pts = np.broadcast_to(p, (n, 4, 2)).copy()
while pts.shape[1] > 1:
    pts = (1 - t) * pts[:, :-1] + t * pts[:, 1:]
np.savetxt(out, pts[:, 0], fmt="%.9g")
