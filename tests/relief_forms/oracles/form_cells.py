#!/usr/bin/env python3
"""Per-cell models of the point-pattern forms in a relief layer.

usage:
  form_cells.py strokes "rows cols dx dy dz x0 y0" base "px pz px pz ..." "x1 y1 x2 y2;..." want.raw care.raw
  form_cells.py fill    "rows cols dx dy dz x0 y0" base "px pz px pz ..." "x y x y ...|x y ..." want.raw care.raw

The profile is the polyline of (distance, height) points; p(d) is its
height at distance d (linear between points).

The stampers and the fill walk scan lines 0.1 dy above each grid row and
write the row below: what a round stamp or a span gives a cell is measured
at (x, y + 0.1 dy); the sweep along a segment measures at the cell itself.

strokes: the segments of a stroke figure (a dot is a segment of length 0);
a cell gets the larger of the body of each segment (its foot within the
segment, perpendicular distance d at the cell) and the round stamp at each
end (distance d from the end at the scan line), where d <= L (the profile's
last distance): round((p(d) + base) / dz); else it stays unset.

fill: a polygon (shapely) of an outer ring and holes; a cell whose scan
line point lies inside gets round((p(d) + base) / dz) for that point's
distance d to the boundary (p of the last point past L), others stay
unset.

The cells are written as int16, bottom row first, unset -32767; care.raw
(uint8) marks the cells the program must match: those not within one grid
step of where the model changes its mind (the edge of the reach, the
polygon's boundary).
"""
import sys

import numpy as np
from shapely.geometry import Point, Polygon

UNSET = -32767


def profile_at(points, d):
    xs, zs = points[:, 0], points[:, 1]
    return np.interp(d, xs, zs, right=zs[-1])


def main():
    mode = sys.argv[1]
    rows, cols, dx, dy, dz, x0, y0 = [float(v) for v in sys.argv[2].split()]
    rows, cols = int(rows), int(cols)
    base = float(sys.argv[3])
    p = np.array([float(v) for v in sys.argv[4].split()]).reshape(-1, 2)
    length = p[-1, 0]
    want = np.full((rows, cols), UNSET, dtype=np.int64)
    care = np.zeros((rows, cols), dtype=np.uint8)
    step = max(dx, dy)
    if mode == 'strokes':
        segs = [[float(v) for v in s.split()] for s in sys.argv[5].split(';') if s.strip()]
        for j in range(rows):
            for i in range(cols):
                x, y = x0 + i * dx, y0 + j * dy
                ys = y + 0.1 * dy
                best, dmin = None, np.inf
                for x1, y1, x2, y2 in segs:
                    ex, ey = x2 - x1, y2 - y1
                    l2 = ex * ex + ey * ey
                    cands = [np.hypot(x - x1, ys - y1), np.hypot(x - x2, ys - y2)]
                    if l2 > 0:
                        t = ((x - x1) * ex + (y - y1) * ey) / l2
                        if 0.0 <= t <= 1.0:
                            cands.append(np.hypot(x - (x1 + t * ex), y - (y1 + t * ey)))
                    for d in cands:
                        dmin = min(dmin, d)
                        if d <= length:
                            v = profile_at(p, d)
                            best = v if best is None else max(best, v)
                if best is not None:
                    want[j, i] = int(np.clip(np.rint((best + base) / dz), -32766, 32767))
                care[j, i] = 1 if abs(dmin - length) > step else 0
    else:
        rings = []
        for part in sys.argv[5].split('|'):
            v = [float(t) for t in part.split()]
            rings.append(list(zip(v[0::2], v[1::2])))
        poly = Polygon(rings[0], rings[1:])
        edge = poly.boundary
        for j in range(rows):
            for i in range(cols):
                pt = Point(x0 + i * dx, y0 + j * dy + 0.1 * dy)
                d = edge.distance(pt)
                if poly.contains(pt):
                    want[j, i] = int(np.clip(np.rint((profile_at(p, d) + base) / dz), -32766, 32767))
                care[j, i] = 1 if d > step else 0
    want.astype('<i2').tofile(sys.argv[6])
    care.astype('u1').tofile(sys.argv[7])


if __name__ == '__main__':
    main()
