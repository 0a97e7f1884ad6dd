#!/usr/bin/env python3
"""Oracle of a layer roughing program: the ball's tip rebuilt from the feed
moves (rs274's canonical calls, sampled every 0.02 mm) and held against the
relief.

usage: layer_check.py relief.raw rows columns dx dy dz radius allowance depths calls.txt

relief.raw: rows x columns little-endian i16, the top row first, x = c dx,
y = (rows - 1 - r) dy, heights in program Z with the relief's top at 0.
depths: the layer depths, comma separated, the last the bottom.
The exact drop-cutter surface is scipy's grey dilation of the relief with
the ball's underside. Prints "low arcs coverage": the number of tip points
below that surface plus the allowance less one z step (on the last layer,
which lies on the floor, below the surface less one z step), the number of
ARC_FEED calls, and the smallest share over the layers of the cells the tip
may reach at the layer's depth (surface plus allowance at or above it) that
lie within the ball's radius of a tip point of that layer.
"""
import os
import sys

import numpy as np
from scipy import ndimage

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ball_coverage import ball, feeds  # noqa: E402


def main():
    a = sys.argv[1:]
    if len(a) != 10:
        raise SystemExit(__doc__)
    rows, cols = int(a[1]), int(a[2])
    dx, dy, dz, r, allowance = map(float, a[3:8])
    depths = [float(v) for v in a[8].split(',')]
    text = open(a[9], encoding='latin-1').read()
    arcs = text.count('ARC_FEED')
    relief = np.fromfile(a[0], '<i2').reshape(rows, cols).astype(np.float64) * dz
    relief -= relief.max()
    inside, under, _, _ = ball(r, dx, dy)
    surface = ndimage.grey_dilation(relief, footprint=inside, structure=np.where(inside, -under, 0), mode='nearest')
    starts, ends = feeds(a[9], 0)
    d = ends - starts
    n = np.maximum(1, np.ceil(np.hypot(d[:, 0], d[:, 1]) / 0.02).astype(np.int64))
    seg = np.repeat(np.arange(len(n)), n + 1)
    first = np.repeat(np.cumsum(n + 1) - (n + 1), n + 1)
    t = (np.arange(len(seg)) - first) / n[seg]
    x, y, z = (starts[seg, k] + d[seg, k] * t for k in range(3))
    c = np.rint(x / dx).astype(np.int64)
    rr = rows - 1 - np.rint(y / dy).astype(np.int64)
    on = (c >= 0) & (c < cols) & (rr >= 0) & (rr < rows)
    x, y, z, c, rr = x[on], y[on], z[on], c[on], rr[on]
    below = surface[rr, c]
    last = np.abs(z + depths[-1]) < 1e-3
    low = int(np.count_nonzero(~last & (z < below + allowance - dz - 1e-6)) +
              np.count_nonzero(last & (z < below - dz - 1e-6)))
    coverage = 1.0
    for k, depth in enumerate(depths):
        at = np.abs(z + depth) < 1e-3
        reach = surface + (0.0 if k == len(depths) - 1 else allowance) <= -depth + 1e-6
        if not reach.any():
            continue
        hit = np.zeros((rows, cols), dtype=bool)
        hit[rr[at], c[at]] = True
        near = ndimage.distance_transform_edt(~hit, sampling=(dy, dx)) <= r if hit.any() else hit
        coverage = min(coverage, np.count_nonzero(near & reach) / np.count_nonzero(reach))
    print('%d %d %.6f' % (low, arcs, coverage))


if __name__ == '__main__':
    main()
