#!/usr/bin/env python3
"""Per-cell model of the gradient inside one closed contour.

usage:
  gradient_cells.py "rows cols dx dy dz x0 y0" zR zC "x y x y ..." first last want.raw care.raw

The polygon's vertices (not closed) with the reference the vertices
first..last (indices into the list). Each vertex's height is zR on the
reference, zC elsewhere.

A cell whose scan line point (0.1 dy above its row) lies inside the polygon:
R is the reference point nearest to the cell P (the first vertex, then for
each reference edge the foot of the perpendicular when it lies on the edge,
else the edge's end; strictly nearer wins); C is the hit of the ray from R
through P with the polygon's edges nearest to P, hits within 0.001 of R
left out, its height interpolated along its edge. No hit or a hit height
below 0: unset. Else h = zR + (zC_hit - zR) |P - R| / |C - R| (zR for
|C - R| = 0); h >= 0.0005 gives round(h / dz).

Cells are int16, bottom row first, unset -32767; care.raw marks the cells
more than one grid step from the polygon's boundary.
"""
import sys

import numpy as np
from shapely.geometry import Point, Polygon

UNSET = -32767


def main():
    rows, cols, dx, dy, dz, x0, y0 = [float(v) for v in sys.argv[1].split()]
    rows, cols = int(rows), int(cols)
    zr, zc = float(sys.argv[2]), float(sys.argv[3])
    v = [float(t) for t in sys.argv[4].split()]
    pts = list(zip(v[0::2], v[1::2]))
    first, last = int(sys.argv[5]), int(sys.argv[6])
    out = sys.argv[7:9]
    n = len(pts)
    z = [zr if first <= k <= last else zc for k in range(n)]
    ref = [pts[k] for k in range(first, last + 1)]
    poly = Polygon(pts)
    edge = poly.boundary
    want = np.full((rows, cols), UNSET, dtype=np.int64)
    care = np.zeros((rows, cols), dtype=np.uint8)
    step = max(dx, dy)
    for j in range(rows):
        for i in range(cols):
            x, y = x0 + i * dx, y0 + j * dy
            pt = Point(x, y + 0.1 * dy)
            care[j, i] = 1 if edge.distance(pt) > step else 0
            if not poly.contains(pt):
                continue
            rx, ry = ref[0]
            best = np.hypot(x - rx, y - ry)
            for k in range(1, len(ref)):
                ax, ay = ref[k - 1]
                ex, ey = ref[k][0] - ax, ref[k][1] - ay
                cx, cy = ref[k]
                e2 = ex * ex + ey * ey
                if e2 > 0:
                    u = ((x - ax) * ex + (y - ay) * ey) / e2
                    if 0 <= u <= 1:
                        cx, cy = ax + u * ex, ay + u * ey
                d = np.hypot(x - cx, y - cy)
                if d < best:
                    best, rx, ry = d, cx, cy
            ddx, ddy = x - rx, y - ry
            hit, hz, hx, hy = 9999.0, None, 0.0, 0.0
            for k in range(n):
                qx, qy = pts[k]
                fx, fy = pts[(k + 1) % n][0] - qx, pts[(k + 1) % n][1] - qy
                den = ddx * fy - ddy * fx
                if den == 0:
                    continue
                s = ((qx - rx) * fy - (qy - ry) * fx) / den
                e = ((qx - rx) * ddy - (qy - ry) * ddx) / den
                if s < 0 or not (0 <= e <= 1):
                    continue
                px, py = rx + s * ddx, ry + s * ddy
                if np.hypot(px - rx, py - ry) < 0.001:
                    continue
                dd = np.hypot(px - x, py - y)
                if dd < hit:
                    hit, hx, hy = dd, px, py
                    hz = z[k] + e * (z[(k + 1) % n] - z[k])
            if hz is None or hz < 0:
                continue
            c = np.hypot(hx - rx, hy - ry)
            h = zr + (hz - zr) * np.hypot(x - rx, y - ry) / c if c > 0 else zr
            if h >= 0.0005:
                want[j, i] = int(np.clip(np.rint(h / dz), -32766, 32767))
    want.astype('<i2').tofile(out[0])
    care.astype('u1').tofile(out[1])


if __name__ == '__main__':
    main()
