"""Peer of the mirror surface and twisted band benchmark.

mirror_band_peer.py mirror N   an N x N grid of 0.05 mm and the circle of
                               radius 45 mm about (50, 50) of
                               MirrorBandBench.cpp: the span rule of the
                               linear profile (height 5) over the circle's
                               crossings, rows with asymmetry 0.2, columns
                               with tilt 1.5, their geometric mean (numpy
                               over whole rows and columns); prints the
                               seconds.
mirror_band_peer.py band S     the band along a line of 100 mm at 0.01 mm
                               and 18 degrees a mm: stations, the rings of
                               an outline of S segments turned by the
                               stations' angles, the faces' five points as
                               arrays; prints the seconds.
"""
import sys
import time

import numpy as np


def span(u, t, g, a, o, h):
    m, l = g * (1 + a), g * (1 - a)
    v = np.where(u <= m, u / m, t / l)
    w = o + (1 - o) * u / g
    return np.rint(np.minimum(v, 1.0) * w * h / 0.001)


def mirror(n):
    d, cx, cy, r, h = 0.05, 50.0, 50.0, 45.0, 5.0
    start = time.perf_counter()
    c = np.arange(n) * d
    rows = np.full((n, n), -32767.0)
    dy = c + 0.1 * d - cy
    inside = np.abs(dy) < r
    half = np.sqrt(np.maximum(r * r - dy * dy, 0.0))
    xl, xr = cx - half, cx + half
    x = c[None, :]
    g = half[:, None]
    u, t = np.abs(x - xl[:, None]), np.abs(x - xr[:, None])
    mask = inside[:, None] & (x >= xl[:, None] - d / 2) & (x <= xr[:, None] + d / 2)
    val = span(u, t, np.maximum(g, 1e-9), 0.2, 1.0, h)
    rows = np.where(mask, val, rows)
    dx = c - cx
    halfc = np.sqrt(np.maximum(r * r - dx * dx, 0.0))
    yl, yu = cy - halfc, cy + halfc
    y = c[:, None]
    uc, tc = np.abs(y - yl[None, :]), np.abs(y - yu[None, :])
    colv = span(uc, tc, np.maximum(halfc[None, :], 1e-9), 0.0, 1.5, h)
    both = (rows >= 0) & (colv >= 0)
    out = np.where(both, np.rint(np.sqrt(np.maximum(rows * colv, 0))), rows).astype(np.int16)
    seconds = time.perf_counter() - start
    print(seconds, int(out.max()))


def band(segments):
    start = time.perf_counter()
    s = np.linspace(0.0, 100.0, 10002)
    angle = np.radians(18.0) * s
    k = np.arange(segments + 1) * 2 * np.pi / segments
    ou, ov = np.cos(k), np.sin(k)
    ca, sa = np.cos(angle)[:, None], np.sin(angle)[:, None]
    up = ca * ou[None, :] - sa * ov[None, :]
    vp = sa * ou[None, :] + ca * ov[None, :]
    x = s[:, None] + 0 * up
    y = up
    z = vp
    pts = np.stack([x, y, z], axis=-1).astype(np.float32)
    a, b = pts[:-1], pts[1:]
    faces = np.stack([a[:, :-1], a[:, 1:], b[:, 1:], b[:, :-1], a[:, :-1]], axis=2)
    seconds = time.perf_counter() - start
    print(seconds, faces.shape[0] * faces.shape[1])


def main():
    if sys.argv[1] == "mirror":
        mirror(int(sys.argv[2]))
    else:
        band(int(sys.argv[2]))


if __name__ == "__main__":
    main()
