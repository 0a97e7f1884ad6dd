#!/usr/bin/env python3
"""Oracle of the milled relief: a ball stamped along the feed moves of a
program (rs274's canonical calls) over the relief's grid, compared with the
best surface a ball of that radius can leave.

usage: ball_coverage.py relief.raw rows columns dx dy dz radius step tolerance allowance calls.txt tool [calls.txt tool ...]

relief.raw: rows x columns little-endian i16, the top row first, x = c dx,
y = (rows - 1 - r) dy, heights in program Z with the relief's top at 0.
For each program (its canonical calls and the tool number whose moves are
the ball's; 0 all feed moves) the ball (radius) is stamped along every
STRAIGHT_FEED segment at steps of a third of the grid step. The best
surface is the opening of the relief by the ball (the tip envelope by
scipy's grey dilation, then the ball's underside over it). Prints per
program "uncut gouged": the share of grid points left higher than the best
surface by more than the scallop height r - sqrt(r^2 - (step/2)^2) plus
the tolerance, and the number of points cut below the relief itself by
more than the allowance (the grid's border of one radius left out).
"""
import math
import re
import sys

import numpy as np
from scipy import ndimage

NUM = r'(-?[0-9.]+(?:e-?[0-9]+)?)'


def ball(r, dx, dy):
    nx, ny = int(r / dx), int(r / dy)
    yy, xx = np.mgrid[-ny:ny + 1, -nx:nx + 1]
    rho2 = (xx * dx) ** 2 + (yy * dy) ** 2
    inside = rho2 <= r * r
    under = np.where(inside, r - np.sqrt(np.clip(r * r - rho2, 0, None)), np.inf)
    return inside, under, nx, ny


def feeds(path, tool):
    text = open(path, encoding='latin-1').read()
    pos, current, out = None, 0, []
    for line in text.splitlines():
        m = re.search(r'(?:SELECT_TOOL|CHANGE_TOOL)\((\d+)\)', line)
        if m and 'SELECT_TOOL' in line:
            current = int(m.group(1))
        m = re.search(r'(STRAIGHT_TRAVERSE|STRAIGHT_FEED)\(\s*' + NUM + r',\s*' + NUM + r',\s*' + NUM, line)
        if not m:
            continue
        p = (float(m.group(2)), float(m.group(3)), float(m.group(4)))
        if m.group(1) == 'STRAIGHT_FEED' and pos is not None and (tool == 0 or current == tool):
            out.append((pos, p))
        pos = p
    return out


def main():
    a = sys.argv[1:]
    if len(a) < 12 or (len(a) - 10) % 2:
        raise SystemExit(__doc__)
    rows, cols = int(a[1]), int(a[2])
    dx, dy, dz, r, step, tol, allowance = map(float, a[3:10])
    relief = np.fromfile(a[0], '<i2').reshape(rows, cols).astype(np.float64) * dz
    relief -= relief.max()
    inside, under, nx, ny = ball(r, dx, dy)
    # The tip envelope, then the lowest the ball's underside can reach.
    tip = ndimage.grey_dilation(relief, footprint=inside, structure=np.where(inside, -under, 0), mode='nearest')
    best = ndimage.grey_erosion(tip, footprint=inside, structure=np.where(inside, -under, 0), mode='nearest')
    keep = np.zeros_like(relief, dtype=bool)
    keep[ny:rows - ny, nx:cols - nx] = True
    scallop = r - math.sqrt(max(r * r - (step / 2) ** 2, 0))
    spanx, spany = nx + 1, ny + 1
    for k in range(10, len(a), 2):
        cut = np.zeros_like(relief)
        segs = feeds(a[k], int(a[k + 1]))
        xs, ys, zs = [], [], []
        for p, q in segs:
            n = max(1, int(math.ceil(max(abs(q[0] - p[0]) / dx, abs(q[1] - p[1]) / dy) * 3)))
            t = np.linspace(0, 1, n + 1)
            xs.append(p[0] + (q[0] - p[0]) * t)
            ys.append(p[1] + (q[1] - p[1]) * t)
            zs.append(p[2] + (q[2] - p[2]) * t)
        if segs:
            x, y, z = np.concatenate(xs), np.concatenate(ys), np.concatenate(zs)
            c0 = np.floor(x / dx).astype(int)
            v0 = np.floor(y / dy).astype(int)
            for j in range(-spany, spany + 1):
                for i in range(-spanx, spanx + 1):
                    cc, vv = c0 + i, v0 + j
                    rho2 = (cc * dx - x) ** 2 + (vv * dy - y) ** 2
                    rr = rows - 1 - vv
                    ok = (rho2 <= r * r) & (cc >= 0) & (cc < cols) & (rr >= 0) & (rr < rows)
                    h = z[ok] + r - np.sqrt(r * r - rho2[ok])
                    np.minimum.at(cut, (rr[ok], cc[ok]), h)
        uncut = (cut - best > scallop + tol) & keep
        gouged = (cut < relief - allowance) & keep
        print('%.6f %d' % (uncut.sum() / keep.sum(), int(gouged.sum())))


main()
