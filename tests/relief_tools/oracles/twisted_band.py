#!/usr/bin/env python3
"""shapely model of a twisted band along a straight open line in x.

usage: twisted_band.py layer.raw rows cols d dz xs xe yline fx fy twist

layer.raw: the layer (int16, memory row 0 at the bottom, -32767 unset) on a
grid of step d from the origin. The band runs from (xs, yline) to
(xe, yline); its outline is the rectangle of form 0 (half sizes 1) with x
times fx and y times fy; at the distance s along the line it is turned by
twist * s radians (twist in degrees per mm) and stands across the line,
its x along +y (the line's normal) and its y as the height. A cell's model
height is the highest point of the turned outline over the cell's lateral
offset. Checked are the cells whose model and whose eight neighbours'
models exist, a cell away from the line's ends: the layer's height must
lie within one z step plus the largest change of the model to a neighbour
(one grid step of slope). Exit 1 and the failing cells on a mismatch.
"""
import math
import sys
import numpy as np
from shapely.affinity import rotate, scale
from shapely.geometry import LineString, Polygon


def top(poly, offset):
    minx, miny, maxx, maxy = poly.bounds
    if not (minx < offset < maxx):
        return None
    cut = poly.intersection(LineString([(offset, miny - 1), (offset, maxy + 1)]))
    if cut.is_empty:
        return None
    return cut.bounds[3]


def main():
    a = sys.argv[1:]
    raw, rows, cols = a[0], int(a[1]), int(a[2])
    d, dz, xs, xe, yline, fx, fy, twist = map(float, a[3:11])
    layer = np.fromfile(raw, dtype=np.int16).reshape(rows, cols)
    base = scale(Polygon([(1, 1), (-1, 1), (-1, -1), (1, -1)]), fx, fy, origin=(0, 0))
    model = np.full((rows, cols), np.nan)
    for i in range(cols):
        x = i * d
        if not (xs <= x <= xe):
            continue
        poly = rotate(base, twist * (x - xs), origin=(0, 0))
        for j in range(rows):
            h = top(poly, j * d - yline)
            if h is not None:
                model[j, i] = h
    bad = []
    checked = 0
    for j in range(1, rows - 1):
        for i in range(1, cols - 1):
            x = i * d
            if x < xs + 2 * d or x > xe - 2 * d:
                continue
            block = model[j - 1:j + 2, i - 1:i + 2]
            if np.isnan(block).any():
                continue
            slope = np.max(np.abs(block - model[j, i]))
            got = layer[j, i] * dz
            if layer[j, i] <= -32767 or abs(got - model[j, i]) > dz + slope + 1e-6:
                bad.append((j, i, got, model[j, i], slope))
            checked += 1
    if checked < 50 or bad:
        print("checked", checked, "bad", len(bad), bad[:10])
        sys.exit(1)


if __name__ == "__main__":
    main()
