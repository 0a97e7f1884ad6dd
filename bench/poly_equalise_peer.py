"""Peer of the polyline equalisation benchmark.

poly_equalise_peer.py N R S   an N x N grid of 0.1 mm, the wavy ring of R
                              records and the four ridge curves sampled at
                              S + 1 points of PolyEqualiseBench.cpp: for
                              every cell the distance to the ring's segments
                              and to each curve's polyline (with the height
                              at the foot), the parabola blend, the highest
                              curve (numpy broadcasting, in row blocks);
                              prints the seconds.
"""
import sys
import time

import numpy as np


def nearest(px, py, xs, ys, zs):
    ax, ay, bx, by = xs[:-1], ys[:-1], xs[1:], ys[1:]
    ux, uy = bx - ax, by - ay
    l2 = np.maximum(ux * ux + uy * uy, 1e-300)
    t = np.clip(((px[..., None] - ax) * ux + (py[..., None] - ay) * uy) / l2, 0, 1)
    fx, fy = ax + t * ux - px[..., None], ay + t * uy - py[..., None]
    d = np.sqrt(fx * fx + fy * fy)
    k = d.argmin(axis=-1)
    tz = np.take_along_axis(t, k[..., None], -1)[..., 0]
    z = zs[:-1][k] + tz * (zs[1:][k] - zs[:-1][k])
    return d.min(axis=-1), z


def main():
    n, r, s = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    dx = 0.1
    c, rad = 0.5 * n * dx, 0.4 * n * dx
    a = 2 * np.pi * np.arange(r) / (r - 1)
    q = rad * (1 + 0.1 * np.sin(7 * a))
    rx, ry = c + q * np.cos(a), c + q * np.sin(a)
    t = np.linspace(0, 1, s + 1)[:, None]
    curves = []
    for k in range(4):
        y = c - 6 + 4 * k
        p = np.array([[c - 9, y, 1], [c - 3, y + 3, 2], [c + 3, y - 3, 2.5], [c + 9, y, 1]])
        curves.append((1 - t) ** 3 * p[0] + 3 * t * (1 - t) ** 2 * p[1] + 3 * t * t * (1 - t) * p[2] + t ** 3 * p[3])
    t0 = time.perf_counter()
    out = np.empty((n, n))
    for j0 in range(0, n, 25):
        py, px = np.mgrid[j0:min(j0 + 25, n), 0:n] * dx
        de, _ = nearest(px, py, rx, ry, np.zeros(r))
        de = np.minimum(de, 10000.0)
        h = np.zeros(px.shape)
        for cv in curves:
            dc, zc = nearest(px, py, cv[:, 0], cv[:, 1], cv[:, 2])
            tot = np.maximum(de + dc, 1e-300)
            h = np.maximum(h, zc * (1 - (dc / tot) ** 2))
        out[j0:j0 + 25] = h
    print('%.6f' % (time.perf_counter() - t0))


main()
