"""Peer of the line equalisation benchmark.

line_equalise_peer.py N R   an N x N grid of 0.05 mm, the wavy ring of R
                            records of LineEqualiseBench.cpp and its guide:
                            the cubic blend of the distances to the ring's
                            segments and to the guide for every cell inside
                            the ring (numpy broadcasting, in row blocks);
                            prints the seconds.
"""
import sys
import time

import numpy as np


def seg_dist(px, py, ax, ay, bx, by):
    ux, uy = bx - ax, by - ay
    l2 = np.maximum(ux * ux + uy * uy, 1e-300)
    t = np.clip(((px[..., None] - ax) * ux + (py[..., None] - ay) * uy) / l2, 0, 1)
    fx, fy = ax + t * ux - px[..., None], ay + t * uy - py[..., None]
    return np.sqrt((fx * fx + fy * fy).min(axis=-1))


def main():
    n, r = int(sys.argv[1]), int(sys.argv[2])
    dx = 0.05
    c, rad = 0.5 * n * dx, 0.4 * n * dx
    a = 2 * np.pi * np.arange(r) / (r - 1)
    q = rad * (1 + 0.1 * np.sin(7 * a))
    xs, ys = c + q * np.cos(a), c + q * np.sin(a)
    ax, ay, bx, by = xs[:-1], ys[:-1], xs[1:], ys[1:]
    t0 = time.perf_counter()
    out = np.empty((n, n))
    for j0 in range(0, n, 25):
        py, px = np.mgrid[j0:min(j0 + 25, n), 0:n] * dx
        h = seg_dist(px, py, ax, ay, bx, by)
        g = seg_dist(px, py, np.array([c - 3]), np.array([c]), np.array([c + 3]), np.array([c]))
        w = h / np.maximum(h + g, 1e-300)
        inside = np.hypot(px - c, py - c) < rad
        out[j0:j0 + 25] = np.where(inside, (3 * w * w * (1 - w) + w ** 3) * 2.0, np.nan)
    print('%.6f' % (time.perf_counter() - t0))


main()
