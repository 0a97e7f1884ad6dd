#!/usr/bin/env python3
"""Checks reliefs drawn from single straight path segments with shapely.

usage: path_segments.py list.txt

Each line of the list: grid.raw rows columns base dz x1 y1 h1 x2 y2 h2
grid.raw holds i16 rows in raster order (row 0 at the extent's minimum y)
of a relief drawn from one move-to at (x1, y1) with height h1 (mm) and one
line to (x2, y2) with h2, x and y in grid units. Every cell that is not the
base height must lie within half a cell of the segment between the two end
cells, its height must be the linear height along the segment's leading
axis within one step, and the segment must have written one cell per step.
Exits with 1 and a line on stderr at the first fault.
"""
import sys

import numpy as np
from shapely.geometry import LineString, Point


def check(line):
    f = line.split()
    raw, rows, columns, base, dz = f[0], int(f[1]), int(f[2]), int(f[3]), float(f[4])
    x1, y1, h1, x2, y2, h2 = (float(v) for v in f[5:11])
    grid = np.fromfile(raw, dtype='<i2').reshape(rows, columns).astype(np.int64)
    c1, r1 = min(max(round(x1), 0), columns - 1), min(max(round(y1), 0), rows - 1)
    c2, r2 = min(max(round(x2), 0), columns - 1), min(max(round(y2), 0), rows - 1)
    segment = LineString([(c1, r1), (c2, r2)]) if (c1, r1) != (c2, r2) else Point(c1, r1)
    major_columns = abs(c2 - c1) > abs(r2 - r1)
    steps = max(abs(c2 - c1), abs(r2 - r1))
    written = np.argwhere(grid != base)
    if len(written) != steps + 1:
        return '%s: %d cells written for %d steps' % (raw, len(written), steps)
    for r, c in written:
        d = segment.distance(Point(c, r))
        if d > 0.5 + 1e-9:
            return '%s: cell (%d, %d) lies %.3f from the segment' % (raw, c, r, d)
        if steps == 0:
            t = 1.0
        elif major_columns:
            t = (c - c1) / (c2 - c1)
        else:
            t = (r - r1) / (r2 - r1)
        expected = (h1 + t * (h2 - h1)) / dz
        if abs(grid[r, c] - expected) > 1.0:
            return '%s: cell (%d, %d) holds %d, the segment %.2f' % (raw, c, r, grid[r, c], expected)
    return None


def main():
    for line in open(sys.argv[1]):
        if line.strip():
            fault = check(line)
            if fault:
                sys.stderr.write(fault + '\n')
                sys.exit(1)


if __name__ == '__main__':
    main()
