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


MOVE = re.compile(r'(SELECT_TOOL|CHANGE_TOOL)\((\d+)\)|(STRAIGHT_TRAVERSE|STRAIGHT_FEED)\(\s*' + NUM + r',\s*' + NUM +
                  r',\s*' + NUM)


def feeds(path, tool):
    """The feed segments of the tool (0 every tool) as two arrays of start and
    end points."""
    text = open(path, encoding='latin-1').read()
    pos, current, starts, ends = None, 0, [], []
    for m in MOVE.finditer(text):
        if m.group(1):
            if m.group(1) == 'SELECT_TOOL':
                current = int(m.group(2))
            continue
        p = (float(m.group(4)), float(m.group(5)), float(m.group(6)))
        if m.group(3) == 'STRAIGHT_FEED' and pos is not None and (tool == 0 or current == tool):
            starts.append(pos)
            ends.append(p)
        pos = p
    return np.array(starts, dtype=np.float64).reshape(-1, 3), np.array(ends, dtype=np.float64).reshape(-1, 3)


def samples(starts, ends, dx, dy):
    """Every segment at steps of a third of the grid step, its ends included
    (the points numpy's linspace gives)."""
    d = ends - starts
    n = np.maximum(1, np.ceil(np.maximum(np.abs(d[:, 0]) / dx, np.abs(d[:, 1]) / dy) * 3).astype(np.int64))
    seg = np.repeat(np.arange(len(n)), n + 1)
    first = np.repeat(np.cumsum(n + 1) - (n + 1), n + 1)
    k = np.arange(len(seg)) - first
    t = k * (1.0 / n[seg])
    t[k == n[seg]] = 1.0
    return [starts[seg, a] + d[seg, a] * t for a in range(3)]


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
        starts, ends = feeds(a[k], int(a[k + 1]))
        if len(starts):
            x, y, z = samples(starts, ends, dx, dy)
            c0 = np.floor(x / dx).astype(np.int64)
            v0 = np.floor(y / dy).astype(np.int64)
            # The samples ordered by their cell: the ball's offsets shift every
            # cell alike, so one order groups them for every offset.
            order = np.lexsort((c0, v0))
            x, y, z, c0, v0 = x[order], y[order], z[order], c0[order], v0[order]
            first = np.flatnonzero(np.r_[True, (c0[1:] != c0[:-1]) | (v0[1:] != v0[:-1])])
            cells_c, cells_v = c0[first], v0[first]
            for j in range(-spany, spany + 1):
                for i in range(-spanx, spanx + 1):
                    cc, vv = cells_c + i, cells_v + j
                    rr = rows - 1 - vv
                    inside = (cc >= 0) & (cc < cols) & (rr >= 0) & (rr < rows)
                    rho2 = ((c0 + i) * dx - x) ** 2 + ((v0 + j) * dy - y) ** 2
                    h = np.where(rho2 <= r * r, z + r - np.sqrt(np.clip(r * r - rho2, 0, None)), np.inf)
                    low = np.minimum.reduceat(h, first)[inside]
                    at = (rr[inside], cc[inside])
                    cut[at] = np.minimum(cut[at], low)
        uncut = (cut - best > scallop + tol) & keep
        gouged = (cut < relief - allowance) & keep
        print('%.6f %d' % (uncut.sum() / keep.sum(), int(gouged.sum())))


if __name__ == '__main__':
    main()
