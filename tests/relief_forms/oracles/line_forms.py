#!/usr/bin/env python3
"""Per-cell models of the cylinder contour and the line gradient.

usage:
  line_forms.py cylinder "rows cols dx dy dz x0 y0" base "px pz ..." "x1 y1 x2 y2" "x y x y ...|x y ..." want.raw care.raw
  line_forms.py linegrad "rows cols dx dy dz x0 y0" base "px pz ..." "px pz ..." "ax ay bx by" want.raw care.raw

A profile is the polyline of (distance, height) points resampled as the
program keeps it: length L = the last point's distance, 2000 samples, sample
k the polyline's height at k L / 1999 (past the last point the end height),
sample 0 a copy of sample 1, end height the last point's height but at
least 0.001. Read at ratio u: the end height for u >= 1, else sample
trunc(u * 1999) within 0..1999.

cylinder: a cell whose scan line point (0.1 dy above the row) lies inside
the polygon of an outer ring and holes gets, with d its distance to the
axis segment (to the nearer end beyond the ends, to the start for a segment
of length 0) and v the profile at d (the end height for d >= L, else the
sample trunc(d / L * 1999)), round((v + base) / dz) when v > 0.0005.

linegrad: the outline A - N1, B - N2, B + N2, A + N1 (Nk the normal of
length Lk) bounds the cells as the polygon above; a cell whose parameter t
along A-B lies in 0..1 gets, with o its distance to the segment and
w = L1 + (L2 - L1) t, pk = profile k at o / w (the end heights for w <= 0)
and round((p1 + (p2 - p1) t + base) / dz).

Cells are int16, bottom row first, unset -32767; care.raw (uint8) marks the
cells not within one grid step of the polygon's boundary or (cylinder) of
d = L or of where v crosses 0.0005.
"""
import sys

import numpy as np
from shapely.geometry import Point, Polygon

UNSET = -32767


class Profile:
    def __init__(self, text):
        p = np.array([float(v) for v in text.split()], dtype=np.float64).reshape(-1, 2)
        self.length = np.float32(p[-1, 0])
        step = np.float32(self.length / np.float32(1999.0))
        xs = np.arange(2000, dtype=np.float32) * step
        self.end = max(np.float32(p[-1, 1]), np.float32(0.001))
        s = np.interp(xs, p[:, 0], p[:, 1])
        s[xs > p[-1, 0]] = self.end
        s[0] = s[1]
        self.samples = s.astype(np.float32)

    def at(self, u):
        if u >= 1:
            return float(self.end)
        k = int(min(max(np.trunc(u * 1999.0), 0), 1999))
        return float(self.samples[k])


def seg_distance(x1, y1, x2, y2, x, y):
    dx, dy = x2 - x1, y2 - y1
    d2 = dx * dx + dy * dy
    if d2 > 0:
        t = ((x - x1) * dx + (y - y1) * dy) / d2
        if 0 <= t <= 1:
            return np.hypot(x - (x1 + t * dx), y - (y1 + t * dy))
    return min(np.hypot(x - x1, y - y1), np.hypot(x - x2, y - y2))


def polygon_of(text):
    rings = []
    for part in text.split('|'):
        v = [float(t) for t in part.split()]
        rings.append(list(zip(v[0::2], v[1::2])))
    return Polygon(rings[0], rings[1:])


def main():
    mode = sys.argv[1]
    rows, cols, dx, dy, dz, x0, y0 = [float(v) for v in sys.argv[2].split()]
    rows, cols = int(rows), int(cols)
    base = float(sys.argv[3])
    want = np.full((rows, cols), UNSET, dtype=np.int64)
    care = np.zeros((rows, cols), dtype=np.uint8)
    step = max(dx, dy)
    if mode == 'cylinder':
        prof = Profile(sys.argv[4])
        x1, y1, x2, y2 = [float(v) for v in sys.argv[5].split()]
        poly = polygon_of(sys.argv[6])
        out = sys.argv[7:9]
        L = float(prof.length)
    else:
        p1, p2 = Profile(sys.argv[4]), Profile(sys.argv[5])
        ax, ay, bx, by = [float(v) for v in sys.argv[6].split()]
        out = sys.argv[7:9]
        ex, ey = bx - ax, by - ay
        seg = np.hypot(ex, ey)
        n1 = np.array([-ey, ex]) * float(p1.length) / seg
        n2 = np.array([-ey, ex]) * float(p2.length) / seg
        poly = Polygon([(ax - n1[0], ay - n1[1]), (bx - n2[0], by - n2[1]), (bx + n2[0], by + n2[1]),
                        (ax + n1[0], ay + n1[1])])
    edge = poly.boundary
    for j in range(rows):
        for i in range(cols):
            x, y = x0 + i * dx, y0 + j * dy
            pt = Point(x, y + 0.1 * dy)
            inside = poly.contains(pt)
            ok = edge.distance(pt) > step
            if mode == 'cylinder':
                d = seg_distance(x1, y1, x2, y2, x, y)
                v = float(prof.end) if d >= L else prof.at(d / L)
                if inside and v > 0.0005:
                    want[j, i] = int(np.clip(np.rint((v + base) / dz), -32766, 32767))
                if L > 0:
                    ok = ok and abs(d - L) > step
                    # where v crosses 0.0005 near d
                    for dd in (d - step, d + step):
                        vv = float(prof.end) if dd >= L else prof.at(max(dd, 0) / L)
                        ok = ok and ((vv > 0.0005) == (v > 0.0005))
            else:
                t = ((x - ax) * ex + (y - ay) * ey) / (seg * seg)
                if inside and 0 <= t <= 1:
                    o = np.hypot(x - (ax + t * ex), y - (ay + t * ey))
                    w = float(p1.length) + (float(p2.length) - float(p1.length)) * t
                    if w > 0:
                        h1, h2 = p1.at(o / w), p2.at(o / w)
                    else:
                        h1, h2 = float(p1.end), float(p2.end)
                    want[j, i] = int(np.clip(np.rint((h1 + (h2 - h1) * t + base) / dz), -32766, 32767))
                ok = ok and abs(t) * seg > step and abs(1 - t) * seg > step
            care[j, i] = 1 if ok else 0
    want.astype('<i2').tofile(out[0])
    care.astype('u1').tofile(out[1])


if __name__ == '__main__':
    main()
