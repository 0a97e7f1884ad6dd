#!/usr/bin/env python3
"""Per-cell models of the slope, line equalisation, contour course and
character projection forms in a relief layer.

usage:
  slope_band_cells.py quad4  GRID "ax ay bx by" "x1 y1 z1 ... x4 y4 z4" want.raw
  slope_band_cells.py plane  GRID "x1 y1 z1 x2 y2 z2 x3 y3 z3" want.f64
  slope_band_cells.py lineeq GRID "ax ay bx by" "g1x g1y g2x g2y" type zt want.f64
  slope_band_cells.py course GRID "ax ay bx by" "px pz px pz ..." base side want.f64
  slope_band_cells.py band   GRID "x y x y ...;x y ..." "px pz px pz ..." base relief.raw want.raw care.raw

GRID is "rows cols dx dy dz x0 y0"; the reals the program keeps in 32 bits
are taken as 32-bit values here too. Rows are written bottom row first;
int16 files use -32767 for unset cells, float64 files NaN.

quad4: the four-point slope over the rectangle ax..bx, ay..by: the scan
lines from the row nearest the top plus 0.1 dy down in steps of dy; the
span of each line crossing the rectangle from its left to its right edge;
the lines of the quadrilateral's edges P1-P2, P2-P4, P3-P4, P1-P3 met by
the scan line (horizontal ones give nothing), sorted by x; each column's
height interpolated between the first point at or beyond it and the one
before (coincident points passed over), round(z / dz).

plane: the plane through the three points at each cell's x and its scan
line (y + 0.1 dy), in mm.

lineeq: h the distance to the rectangle's outline, g to the guide segment
(a point when both ends coincide), at (x, y + 0.1 dy), inside the
rectangle; linear h / (h + g) zt, parabolic (1 - (g / (h + g))^2) zt, cubic
(3 w^2 (1 - w) + w^3) zt with w = h / (h + g); in mm.

course: outside (side 1) or inside (side 0) the rectangle, the profile's
height (linear between its points, the last one beyond) at the distance
from the outline plus the base, in mm; NaN where the distance exceeds the
profile's length.

band: the polylines' band: for each segment, the cells whose foot of the
perpendicular lies on it within the profile length L get the relief's raw
value at the foot (nearest cell) plus round((p(d) + base) / dz); each vertex
a cap measured from the vertex; the largest wins; a reference cell that is
unset gives nothing; a polyline of a single point draws nothing. care.raw
marks the cells more than one grid step away from the reach's edge.
"""
import sys

import numpy as np
from shapely.geometry import LineString, Point, Polygon

UNSET = -32767
F = np.float32


def grid(text):
    rows, cols, dx, dy, dz, x0, y0 = text.split()
    return int(rows), int(cols), float(F(dx)), float(F(dy)), float(F(dz)), float(F(x0)), float(F(y0))


def scan_lines(g, top, bottom):
    """The scan lines of the frame's walk (scan y, row index)."""
    rows, cols, dx, dy, dz, x0, y0 = g
    h = F(F(0.1) * F(dy))
    c = int(np.rint((float(F(top)) - y0) / dy))
    c = min(max(c, 0), rows - 1)
    start = F(F(y0) + F(F(dy) * F(c))) + h
    end = F(F(bottom) - h)
    if end < F(y0) - h:
        end = F(y0) - h
    elif end > F(y0) + F(F(rows) * F(dy)):
        end = start
    y = float(start)
    out = []
    while y >= float(end):
        r = int(np.rint((y - y0) / dy))
        out.append((y, min(max(r, 0), rows - 1)))
        y -= dy
    return out


def span_columns(g, xl, xr):
    rows, cols, dx, dy, dz, x0, y0 = g
    first = np.rint((xl - x0) / dx)
    last = np.rint((xr - x0) / dx)
    first = max(first, 0)
    if not first < cols:
        return None
    last = min(last, cols - 1)
    if last < 0 or last < first:
        return None
    return int(first), int(last)


def value(h, dz):
    v = np.rint(h / dz)
    if not np.isfinite(v):
        return UNSET
    return int(min(max(v, -32766), 32767))


def quad4(g, rect, pts):
    rows, cols, dx, dy, dz, x0, y0 = g
    ax, ay, bx, by = [float(F(v)) for v in rect]
    p = [[float(F(v)) for v in pts[3 * k:3 * k + 3]] for k in range(4)]
    out = np.full((rows, cols), UNSET, dtype=np.int64)
    edges = [(0, 1), (1, 3), (2, 3), (0, 2)]
    for y, r in scan_lines(g, by, ay):
        if not (ay < y < by):
            continue
        cr = span_columns(g, ax, bx)
        if cr is None or ax == bx:
            continue
        found = []
        for s, t in edges:
            S, T = p[s], p[t]
            if T[1] == S[1]:
                continue
            u = (y - S[1]) / (T[1] - S[1])
            found.append((S[0] + u * (T[0] - S[0]), S[2] + u * (T[2] - S[2])))
        if len(found) < 2:
            continue
        taken = [False] * len(found)
        srt = []
        while True:
            best, at = 10000.0, None
            for k, f in enumerate(found):
                if not taken[k] and f[0] <= best:
                    best, at = f[0], k
            if at is None:
                break
            taken[at] = True
            srt.append(found[at])
        if len(srt) < 2:
            continue
        n = len(srt)
        for i in range(cr[0], cr[1] + 1):
            x = x0 + i * dx
            k = n - 1
            for q in range(n - 1):
                if srt[q][0] >= x:
                    k = q
                    break
            a, b = (0, 1) if k == 0 else (k - 1, k)
            while b + 1 < n and srt[b][0] == srt[a][0]:
                b += 1
            while a > 0 and srt[b][0] == srt[a][0]:
                a -= 1
            if srt[b][0] == srt[a][0]:
                z = max(srt[a][1], srt[b][1])
            else:
                z = srt[a][1] + (x - srt[a][0]) * (srt[b][1] - srt[a][1]) / (srt[b][0] - srt[a][0])
            v = value(z, dz)
            if v != UNSET and v > out[r, i]:
                out[r, i] = v
    return out.astype(np.int16)


def cell_points(g):
    rows, cols, dx, dy, dz, x0, y0 = g
    for j in range(rows):
        for i in range(cols):
            yield j, i, x0 + i * dx, y0 + j * dy


def plane(g, pts):
    rows, cols, dx, dy, dz, x0, y0 = g
    p = np.array([float(F(v)) for v in pts]).reshape(3, 3)
    a = np.array([[p[k, 0], p[k, 1], 1.0] for k in range(3)])
    ca, cb, cc = np.linalg.solve(a, p[:, 2])
    out = np.full((rows, cols), np.nan)
    for j, i, x, y in cell_points(g):
        out[j, i] = ca * x + cb * (y + 0.1 * dy) + cc
    return out


def lineeq(g, rect, guide, kind, zt):
    rows, cols, dx, dy, dz, x0, y0 = g
    ax, ay, bx, by = [float(F(v)) for v in rect]
    outline = Polygon([(ax, ay), (bx, ay), (bx, by), (ax, by)]).exterior
    g1 = (float(F(guide[0])), float(F(guide[1])))
    g2 = (float(F(guide[2])), float(F(guide[3])))
    gl = Point(g1) if np.hypot(g2[0] - g1[0], g2[1] - g1[1]) < 0.001 else LineString([g1, g2])
    out = np.full((rows, cols), np.nan)
    for j, i, x, y in cell_points(g):
        q = Point(x, y + 0.1 * dy)
        h, gd = outline.distance(q), gl.distance(q)
        t = h + gd
        if t <= 0:
            out[j, i] = 0.0
        elif kind == 0:
            out[j, i] = h / t * zt
        elif kind == 1:
            w = gd / t
            out[j, i] = (1 - w * w) * zt
        else:
            w = h / t
            out[j, i] = (3 * w * w * (1 - w) + w ** 3) * zt
    return out


def course(g, rect, prof, base, side):
    rows, cols, dx, dy, dz, x0, y0 = g
    ax, ay, bx, by = [float(F(v)) for v in rect]
    poly = Polygon([(ax, ay), (bx, ay), (bx, by), (ax, by)])
    xs, zs = prof[:, 0], prof[:, 1]
    out = np.full((rows, cols), np.nan)
    for j, i, x, y in cell_points(g):
        q = Point(x, y)
        inside = poly.contains(q)
        if (side == 1 and inside) or (side == 0 and not inside):
            continue
        d = poly.exterior.distance(q)
        if d <= xs[-1]:
            out[j, i] = np.interp(d, xs, zs) + base
    return out


def band(g, lines, prof, base, relief):
    rows, cols, dx, dy, dz, x0, y0 = g
    xs, zs = prof[:, 0], prof[:, 1]
    length = xs[-1]
    want = np.full((rows, cols), UNSET, dtype=np.int64)
    near = np.full((rows, cols), np.inf)

    def ref(px, py):
        i = int(min(max(np.rint((px - x0) / dx), 0), cols - 1))
        j = int(min(max(np.rint((py - y0) / dy), 0), rows - 1))
        return int(relief[j, i])

    def put(j, i, r, d):
        if d > length + max(dx, dy):
            return
        near[j, i] = min(near[j, i], abs(length - d))
        if d > length or r == UNSET:
            return
        v = r + value(np.interp(d, xs, zs) + base, dz)
        want[j, i] = max(want[j, i], v)

    for pts in lines:
        # A point closer than 0.001 to the one before is passed over; a
        # polyline of one point draws nothing.
        kept = [pts[0]]
        for q in pts[1:]:
            if np.hypot(q[0] - kept[-1][0], q[1] - kept[-1][1]) >= 0.001:
                kept.append(q)
        pts = kept
        if len(pts) < 2:
            continue
        for k, (cx, cy) in enumerate(pts):
            for j, i, x, y in cell_points(g):
                put(j, i, ref(cx, cy), np.hypot(x - cx, y - cy))
        for (px, py), (qx, qy) in zip(pts[:-1], pts[1:]):
            ux, uy = qx - px, qy - py
            l2 = ux * ux + uy * uy
            for j, i, x, y in cell_points(g):
                t = ((x - px) * ux + (y - py) * uy) / l2
                if 0 <= t <= 1:
                    fx, fy = px + t * ux, py + t * uy
                    put(j, i, ref(fx, fy), np.hypot(x - fx, y - fy))
    care = (near > max(dx, dy)).astype(np.uint8) | np.isinf(near).astype(np.uint8)
    return want.astype(np.int16), care


def main():
    mode, g = sys.argv[1], grid(sys.argv[2])
    rows, cols = g[0], g[1]
    if mode == 'quad4':
        out = quad4(g, sys.argv[3].split(), sys.argv[4].split())
        out.tofile(sys.argv[5])
    elif mode == 'plane':
        plane(g, sys.argv[3].split()).astype(np.float64).tofile(sys.argv[4])
    elif mode == 'lineeq':
        lineeq(g, sys.argv[3].split(), sys.argv[4].split(), int(sys.argv[5]), float(sys.argv[6])).tofile(sys.argv[7])
    elif mode == 'course':
        prof = np.array([float(v) for v in sys.argv[4].split()]).reshape(-1, 2)
        course(g, sys.argv[3].split(), prof, float(sys.argv[5]), int(sys.argv[6])).tofile(sys.argv[7])
    elif mode == 'band':
        lines = []
        for part in sys.argv[3].split(';'):
            v = [float(F(t)) for t in part.split()]
            lines.append(list(zip(v[0::2], v[1::2])))
        prof = np.array([float(v) for v in sys.argv[4].split()]).reshape(-1, 2)
        relief = np.fromfile(sys.argv[6], dtype=np.int16).reshape(rows, cols)
        want, care = band(g, lines, prof, float(sys.argv[5]), relief)
        want.tofile(sys.argv[7])
        care.tofile(sys.argv[8])
    else:
        sys.exit(2)


if __name__ == '__main__':
    main()
