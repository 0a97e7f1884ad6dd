#!/usr/bin/env python3
"""Model of the ball surface's layer, written from its description.

usage:
  ball_surface.py "rows cols dx dy dz x0 y0" "h W B cx cy RX RY" edge.f32 "x y x y ..." want.raw care.raw

edge.f32: float32 length, step, end height, then the 2000 samples of the
edge profile as written for the gradient type (size 1).

A cell whose grid point (x, y) lies inside the polygon (shapely) gets
round((P * D + B) / dz), saturated to -32766..32767; the others stay unset
(-32767). P: d = the distance from (x, y) to the polygon's boundary; with
Le = length * W and step * W, P = the end height when d >= Le, else sample
trunc(d / (step * W)). D: u = (x - cx) RY / RX, v = y - cy; 0 when
u^2 + v^2 >= RY^2, else max(0, sqrt(RY^2 - u^2 - v^2) - (RY - h)).

Written int16, bottom row first. care.raw (uint8) marks the cells at
least one grid step inside or outside the boundary, where the span walk
and the model cannot disagree on inside.
"""
import sys

import numpy as np
from shapely.geometry import Point, Polygon

UNSET = -32767


def main():
    rows, cols, dx, dy, dz, x0, y0 = [float(v) for v in sys.argv[1].split()]
    rows, cols = int(rows), int(cols)
    h, w, b, cx, cy, rx, ry = [float(v) for v in sys.argv[2].split()]
    a = np.fromfile(sys.argv[3], dtype=np.float32).astype(np.float64)
    length, step, end, samples = a[0], a[1], a[2], a[3:]
    le, st = length * w, step * w
    v = [float(t) for t in sys.argv[4].split()]
    poly = Polygon(list(zip(v[0::2], v[1::2])))
    edge = poly.boundary
    want = np.full((rows, cols), UNSET, dtype=np.int64)
    care = np.zeros((rows, cols), dtype=np.uint8)
    for j in range(rows):
        for i in range(cols):
            x, y = x0 + i * dx, y0 + j * dy
            pt = Point(x, y)
            d = edge.distance(pt)
            care[j, i] = 1 if d > max(dx, dy) else 0
            if not poly.contains(pt):
                continue
            p = end if d >= le else samples[int(min(np.trunc(d / st), len(samples) - 1))]
            uu = (x - cx) * ry / rx
            vv = y - cy
            q = uu * uu + vv * vv
            dome = 0.0 if q >= ry * ry else max(0.0, np.sqrt(ry * ry - q) - (ry - h))
            want[j, i] = int(np.clip(np.rint((p * dome + b) / dz), -32766, 32767))
    want.astype('<i2').tofile(sys.argv[5])
    care.astype('u1').tofile(sys.argv[6])


if __name__ == '__main__':
    main()
