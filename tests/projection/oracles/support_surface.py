#!/usr/bin/env python3
"""The support-point surface worked out with numpy in double precision,
independently of the program's code: cubic splines along every row and
column of cells (tangents D_(k-1) + 4 D_k + D_(k+1) = 3 (P_(k+1) - P_(k-1)),
D_0 = D_m = 0, position and height parts solved together by the
elimination written out below), the row segments evaluated at u by the 11
samples of the Hermite basis (a bracket search from round(10 (a - p0) /
(p1 - p0)) and a linear interpolation, or extrapolation past the ends, of
the sampled polyline), the column tangents interpolated linearly between
the two columns, and the segment across the rows evaluated at v the same
way. Mirror 'X' or 'Y' folds the far half onto the measured one.

usage: support_surface.py GRID POINTS OUT
GRID: a line "nx ny stepX stepY minX minY mirror axis", then ny + 2 lines
of nx + 2 cell heights (border included, cell row 0 first).
POINTS: lines "x y". OUT gets one height per point.
"""
import sys

import numpy as np


def tangents(pos, hgt):
    """Both parts of the spline tangents of one line of cells."""
    m = len(pos) - 1
    d = np.zeros((m + 1, 2))
    if m < 2:
        return d
    p = np.stack([pos, hgt], axis=1)
    q = np.zeros(m + 1)
    w = np.zeros((m + 1, 2))
    q[1] = 4.0
    w[1] = 3.0 * (p[2] - p[0])
    for k in range(2, m):
        q[k] = 4.0 - 1.0 / q[k - 1]
        w[k] = 3.0 * (p[k + 1] - p[k - 1]) - w[k - 1] / q[k - 1]
    d[m - 1] = w[m - 1] / q[m - 1]
    for k in range(m - 2, 0, -1):
        d[k] = (w[k] - d[k + 1]) / q[k]
    return d


T = np.arange(11) / 10.0
H00 = 2 * T**3 - 3 * T**2 + 1
H01 = -2 * T**3 + 3 * T**2
H10 = T**3 - 2 * T**2 + T
H11 = T**3 - T**2


def segment(p0, p1, t0, t1, a):
    """Height of the sampled Hermite segment at abscissa a."""
    xs = H00 * p0[0] + H01 * p1[0] + H10 * t0[0] + H11 * t1[0]
    zs = H00 * p0[1] + H01 * p1[1] + H10 * t0[1] + H11 * t1[1]
    g = (a - p0[0]) * 10.0 / (p1[0] - p0[0])
    g = int(np.floor(g + 0.5)) if g >= 0 else -int(np.floor(-g + 0.5))
    g = min(max(g, 0), 10)
    if xs[g] > a:
        while g > 1 and not xs[g - 1] < a:
            g -= 1
        lo, hi = (0, 1) if g == 0 else (g - 1, g)
    else:
        if g == 10:
            lo, hi = 9, 10
        else:
            while g < 10 and not xs[g] > a:
                g += 1
            lo, hi = g - 1, g
    return zs[lo] + (zs[hi] - zs[lo]) * (a - xs[lo]) / (xs[hi] - xs[lo])


def main():
    grid_name, points_name, out_name = sys.argv[1:4]
    with open(grid_name) as f:
        head = f.readline().split()
        nx, ny = int(head[0]), int(head[1])
        sx, sy, x0, y0 = map(float, head[2:6])
        mirror, axis = head[6], float(head[7])
        h = np.array([[float(v) for v in f.readline().split()] for _ in range(ny + 2)])
    assert h.shape == (ny + 2, nx + 2)
    row_t = np.zeros((ny + 2, nx + 2, 2))
    col_t = np.zeros((ny + 2, nx + 2, 2))
    for j in range(ny + 2):
        row_t[j] = tangents(np.arange(nx + 2) * sx, h[j])
    for i in range(nx + 2):
        col_t[:, i] = tangents(np.arange(ny + 2) * sy, h[:, i])

    out = []
    for line in open(points_name):
        if not line.strip():
            continue
        x, y = map(float, line.split())
        if mirror == 'X' and x > axis:
            x = 2 * axis - x
        if mirror == 'Y' and y > axis:
            y = 2 * axis - y
        u, v = x - x0, y - y0
        c = min(max(int(np.trunc(u / sx)), 0), nx - 1)
        r = min(max(int(np.trunc(v / sy)), 0), ny - 1)
        f = (u - c * sx) / sx
        z, tan = [], []
        for j in (r + 1, r + 2):
            z.append(segment((c * sx, h[j, c + 1]), ((c + 1) * sx, h[j, c + 2]),
                             row_t[j, c + 1], row_t[j, c + 2], u))
            tan.append(col_t[j, c + 1] + f * (col_t[j, c + 2] - col_t[j, c + 1]))
        out.append(segment((r * sy, z[0]), ((r + 1) * sy, z[1]), tan[0], tan[1], v))
    with open(out_name, 'w') as f:
        f.write(''.join('%.9g\n' % z for z in out))


main()
