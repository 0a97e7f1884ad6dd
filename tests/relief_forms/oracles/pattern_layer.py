#!/usr/bin/env python3
"""The layer of a profile swept along 3D line records and clipped to a polygon.

usage:
  pattern_layer.py "rows cols dx dy dz x0 y0" base "px pz px pz ..." lines.txt "x y x y ..." want.raw care.raw

lines.txt holds the line records, one a line: "kind x y z"; kind 11 starts a
line, every other record draws from the one before it, its z going linearly
along the segment. A cell at (x, y) inside the polygon (shapely) gets the
largest p(d) + z over the segments whose nearest point (the foot within the
segment, else the nearer end and its z) lies at d <= L (the profile's last
distance): round((that + base) / dz); cells outside the polygon or out of
every segment's reach stay unset (-32767).

care.raw (uint8) marks the cells the program must match: more than one grid
step away from the polygon's boundary and from the edge of every reach.
"""
import sys

import numpy as np
from shapely.geometry import Point, Polygon

UNSET = -32767


def main():
    rows, cols, dx, dy, dz, x0, y0 = [float(v) for v in sys.argv[1].split()]
    rows, cols = int(rows), int(cols)
    base = float(sys.argv[2])
    p = np.array([float(v) for v in sys.argv[3].split()]).reshape(-1, 2)
    length = p[-1, 0]
    segs = []
    last = None
    for line in open(sys.argv[4]):
        k, x, y, z = line.split()
        rec = (float(x), float(y), float(z))
        if int(k) != 11 and last is not None:
            segs.append(last + rec)
        last = rec
    v = [float(t) for t in sys.argv[5].split()]
    poly = Polygon(list(zip(v[0::2], v[1::2])))
    edge = poly.boundary
    S = np.array(segs) if segs else np.zeros((0, 6))
    want = np.full((rows, cols), UNSET, dtype=np.int64)
    care = np.zeros((rows, cols), dtype=np.uint8)
    step = max(dx, dy)
    for j in range(rows):
        for i in range(cols):
            x, y = x0 + i * dx, y0 + j * dy
            inside = poly.contains(Point(x, y))
            near_edge = edge.distance(Point(x, y)) <= step
            if len(S) == 0:
                care[j, i] = 0 if near_edge else 1
                continue
            ax, ay, az, bx, by, bz = S.T
            ex, ey = bx - ax, by - ay
            l2 = ex * ex + ey * ey
            t = np.where(l2 > 0, ((x - ax) * ex + (y - ay) * ey) / np.where(l2 > 0, l2, 1), 0.0)
            tc = np.clip(t, 0.0, 1.0)
            d = np.hypot(x - (ax + tc * ex), y - (ay + tc * ey))
            z = az + tc * (bz - az)
            ok = d <= length
            if inside and ok.any():
                h = np.interp(d[ok], p[:, 0], p[:, 1]) + z[ok]
                want[j, i] = int(np.clip(np.rint((h.max() + base) / dz), -32766, 32767))
            fuzzy = np.abs(d - length) <= step
            care[j, i] = 0 if near_edge or fuzzy.any() else 1
    want.astype('<i2').tofile(sys.argv[6])
    care.astype('u1').tofile(sys.argv[7])


if __name__ == '__main__':
    main()
