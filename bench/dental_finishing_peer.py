"""The numpy peer of the dental finishing stage benchmark, on the same
triangle file and grid: the height field (the z-buffer of
dental_zbuffer_peer.py), the envelope of a ball of radius r (scipy's grey
dilation with the ball's structure), the 5 x 5 smoothing, and passes along
x every `spacing` mm sampled on the relief at every cell.

usage: dental_finishing_peer.py file.TMP x0 y0 cell cols rows r spacing
prints the seconds of the stage (reading excluded) and the pass points.
"""
import os
import sys
import time

import numpy as np
from scipy import ndimage

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dental_zbuffer_peer import read_triangles, zbuffer  # noqa: E402


def main():
    path = sys.argv[1]
    x0, y0, cell = map(float, sys.argv[2:5])
    cols, rows = int(sys.argv[5]), int(sys.argv[6])
    r, spacing = float(sys.argv[7]), float(sys.argv[8])
    p = read_triangles(path)
    start = time.perf_counter()
    z = zbuffer(p, x0, y0, cell, cell, cols, rows)
    z[~np.isfinite(z)] = p[..., 2].min()
    k = int(np.ceil(r / cell))
    off = np.arange(-k, k + 1) * cell
    rho2 = off[None, :] ** 2 + off[:, None] ** 2
    inside = rho2 <= r * r
    lift = np.where(inside, r - np.sqrt(np.maximum(r * r - rho2, 0)), 0)
    env = ndimage.grey_dilation(z, footprint=inside, structure=-lift, mode='nearest')
    env = ndimage.uniform_filter(env, size=5, mode='nearest')
    step = max(1, int(round(spacing / cell)))
    passes = env[::step, :]
    points = np.stack([np.broadcast_to(x0 + np.arange(cols) * cell, passes.shape), passes], -1)
    print('%.6f %d' % (time.perf_counter() - start, points.shape[0] * points.shape[1]))


main()
