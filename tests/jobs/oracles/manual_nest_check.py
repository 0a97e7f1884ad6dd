#!/usr/bin/env python3
"""Independent check of a layer nested by hand, with shapely and numpy.

Arguments: the layer file (13-byte vector records), plate x1 y1 x2 y2, the
expected count of contours (squares), a turn in degrees and how many of
the squares must show it (the others stay axis-parallel; angles count
modulo 90 degrees, so the start corner and the sense do not matter). Every
contour must be closed, lie inside the plate, and no two contours overlap;
the layer holds no kind-128 record. Prints "ok" or the first fault."""
import math
import struct
import sys

import numpy as np
from shapely.geometry import Polygon, box


def records(name):
    data = open(name, "rb").read()
    if len(data) % 13:
        sys.exit("size is not a multiple of 13")
    return [struct.unpack_from("<Bfff", data, k) for k in range(0, len(data), 13)]


def main():
    recs = records(sys.argv[1])
    plate = box(*map(float, sys.argv[2:6]))
    expected = int(sys.argv[6])
    turn, turned = float(sys.argv[7]), int(sys.argv[8])
    if any(r[0] == 128 for r in recs):
        print("separator left in the layer")
        return
    polys, cur = [], []
    for kind, x, y, _ in recs:
        if kind == 11:
            if cur:
                polys.append(cur)
            cur = [(x, y)]
        elif kind in (10, 12):
            cur.append((x, y))
    if cur:
        polys.append(cur)
    if len(polys) != expected:
        print("contours: %d, expected %d" % (len(polys), expected))
        return
    shapes = []
    for k, pts in enumerate(polys):
        if math.dist(pts[0], pts[-1]) > 1e-3:
            print("contour %d not closed" % k)
            return
        p = Polygon(pts)
        if not plate.contains(p):
            print("contour %d leaves the plate: %s" % (k, p.bounds))
            return
        shapes.append(p)
    for a in range(len(shapes)):
        for b in range(a + 1, len(shapes)):
            if shapes[a].intersection(shapes[b]).area > 1e-6:
                print("contours %d and %d overlap" % (a, b))
                return
    def off(a, b):
        return abs(((a - b) + 45) % 90 - 45)

    count = 0
    for k, poly in enumerate(polys):
        pts = np.array(poly, dtype=float)
        edge = pts[1] - pts[0]
        angle = math.degrees(math.atan2(edge[1], edge[0]))
        if off(angle, turn) < 1e-3:
            count += 1
        elif off(angle, 0) > 1e-3:
            print("contour %d turned by %.4f" % (k, angle))
            return
    if count != turned:
        print("%d contours turned by %.1f, expected %d" % (count, turn, turned))
        return
    print("ok")


main()
