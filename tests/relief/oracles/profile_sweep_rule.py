#!/usr/bin/env python3
"""The profile sweep's stamping rule worked out cell by cell: what the
sweep of a selection along its contours writes into a fresh layer, merged
by copy onto a relief. Unlike the geometric model of profile_sweep.py, the
stamps follow the raster rules of the stamping:

- a round stamp at a point P visits the scan lines 0.1 dy above the grid
  rows (from the row nearest to P.y + R, snapped, down to P.y - R) and
  measures each cell's distance from its scan line, not from its own
  centre; the height is the sample s[trunc(d / step)] of the curve, no
  interpolation, for d <= R;
- a segment A -> B longer than dx sweeps its quad A -+ n, B -+ n (n the
  left normal of length R) on the grid rows from the row nearest to its
  top down; each row's span runs from round((xa - x0) / dx) to round((xb -
  x0) / dx) between the quad's crossings; a cell takes the distance to its
  foot point on the segment, or to the nearer end point (B on a tie) when
  the foot point lies beyond the segment, and, for d <= R, the curve
  interpolated linearly between its samples;
- the walk: a round stamp at a contour's start (round ends), a segment to
  every point, capped by a round stamp at its end when the next record
  continues the contour (or with round ends at the last point); a segment
  no longer than dx is not swept, only its start stamped when capped;
- every value is round((h + base) / dz), the larger one kept.

The curve is the one the program sampled from the profile file (2000
samples, the stamp radius R, the step R / 1999 and the end height); the
sampling itself is the height-profile module's business.

usage: profile_sweep_rule.py curve.raw records.raw rows cols x0 y0 dx dy dz
       base ends want.raw unsure.raw
curve.raw: f32 length, step, end height, then 2000 f32 samples.
records.raw: 13-byte vector records; a line-to with z <= -10000 starts a
contour as a move does. want.raw: i16 heights of a relief of zeros with the
layer copied in, the top row first. unsure.raw: u1, 1 where a value lies so
close to a rounding or sample boundary (1e-6 of a step) that the last bit
of the arithmetic decides it.
"""
import math
import sys

import numpy as np

REC = np.dtype([('kind', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')])
F32 = np.float32
NEAR = 1e-6


def f32(v):
    return float(F32(v))


def pascal_round(v):
    return int(math.floor(v + 0.5)) if v >= 0 else -int(math.floor(-v + 0.5))


def main():
    a = sys.argv[1:]
    raw = np.fromfile(a[0], '<f4')
    length, step, endh = float(raw[0]), float(raw[1]), float(raw[2])
    s = raw[3:].astype(np.float64)
    assert len(s) == 2000
    recs = np.fromfile(a[1], REC)
    rows, cols = int(a[2]), int(a[3])
    x0, y0, dx, dy, dz = (f32(v) for v in a[4:9])
    base = f32(a[9])
    ends = int(a[10])
    R = length
    R2 = R * R
    best = np.full((rows, cols), -32767, np.int64)
    unsure = np.zeros((rows, cols), bool)

    def write(row, i, h, shaky):
        q = (h + base) / dz
        v = int(np.rint(q))
        v = min(max(v, -32766), 32767)
        if abs(q - math.floor(q) - 0.5) < NEAR:
            shaky = True
        if shaky:
            unsure[row, i] = True
        best[row, i] = max(best[row, i], v)

    def layer_row(y):
        return min(max(int(np.rint((y - y0) / dy)), 0), rows - 1)

    def snap_row(y):
        c = min(max(pascal_round((float(F32(y)) - y0) / dy), 0), rows - 1)
        return f32(y0 + f32(dy * f32(c)))

    def stamp(px, py):
        h = f32(f32(0.1) * dy)
        start = f32(snap_row(f32(py + R)) + h)
        end = f32(f32(py - R) - h)
        if end < f32(y0 - h):
            end = f32(y0 - h)
        elif end > f32(y0 + f32(rows) * dy):
            end = start
        j = 0
        while True:
            y = start - j * dy
            j += 1
            if not y >= end:
                break
            e = (y - py) * (y - py)
            if e > R2:
                continue
            half = math.sqrt(R2 - e)
            first = max(int(math.trunc((px - half - x0) / dx)), 0)
            if first >= cols:
                continue
            last = min(int(np.rint((px + half - x0) / dx)), cols - 1)
            if last < 0:
                continue
            row = layer_row(y)
            ox = px - x0
            for i in range(first, last + 1):
                ddx = i * dx - ox
                d2 = ddx * ddx + e
                if d2 > R2:
                    continue
                g = math.sqrt(d2) / step
                k = min(int(math.trunc(g)), 1999)
                write(row, i, s[k], abs(g - round(g)) < NEAR)

    def interp(d):
        if d >= length:
            return endh, False
        g = d / step
        kf = math.trunc(g)
        if kf >= 1999:
            return s[1999], False
        k = int(kf)
        return s[k] + (d - k * step) / step * (s[k + 1] - s[k]), False

    def segment(ax, ay, bx, by):
        ln = math.hypot(bx - ax, by - ay)
        nx = f32(-(by - ay) * R / ln)
        ny = f32((bx - ax) * R / ln)
        q = [(ax - nx, ay - ny), (bx - nx, by - ny), (bx + nx, by + ny), (ax + nx, ay + ny)]
        ex, ey = bx - ax, by - ay
        len2 = ex * ex + ey * ey
        top = max(v[1] for v in q)
        bottom = min(v[1] for v in q)
        first = snap_row(top)
        j = 0
        while True:
            y = first - j * dy
            j += 1
            if not (y >= bottom) or not (y >= y0):
                break
            at = y
            span = None
            for _ in range(6):
                xs, on = [], False
                for k in range(4):
                    p, r = q[(k + 3) % 4], q[k]
                    if p[1] == at:
                        on = True
                    if p[1] == r[1]:
                        continue
                    t = (at - p[1]) / (r[1] - p[1])
                    if 0.0 < t < 1.0 and len(xs) < 4:
                        xs.append(p[0] + t * (r[0] - p[0]))
                if not on and len(xs) >= 2:
                    span = (min(xs[0], xs[1]), max(xs[0], xs[1]))
                    break
                if not on and not xs:
                    break
                at += dy / 20.0
            if span is None:
                continue
            c0 = max(int(np.rint((span[0] - x0) / dx)), 0)
            if c0 >= cols:
                continue
            c1 = min(int(np.rint((span[1] - x0) / dx)), cols - 1)
            if c1 < 0:
                continue
            row = layer_row(y)
            for i in range(c0, c1 + 1):
                x = x0 + i * dx
                t = ((x - ax) * ex + (y - ay) * ey) / len2
                if 0.0 <= t <= 1.0:
                    d = math.hypot(x - (ax + t * ex), y - (ay + t * ey))
                else:
                    da, db = math.hypot(x - ax, y - ay), math.hypot(x - bx, y - by)
                    d = db if db <= da else da
                if d > R:
                    continue
                h, shaky = interp(d)
                write(row, i, h, shaky)

    pts = []
    for r in recs:
        k, x, y, z = int(r['kind']), float(r['x']), float(r['y']), float(r['z'])
        if k == 10 and z <= -10000:
            k = 11
        if k in (10, 11, 12):
            pts.append((k, x, y))
    prev = None
    for n, (k, x, y) in enumerate(pts):
        if k == 11:
            prev = (k, x, y)
            continue
        if prev is not None:
            if prev[0] == 11 and ends == 1 and math.hypot(x - prev[1], y - prev[2]) >= 0.001:
                stamp(prev[1], prev[2])
            cap = 1 if n < len(pts) - 1 and pts[n + 1][0] == 10 else ends
            if math.hypot(x - prev[1], y - prev[2]) > dx:
                segment(prev[1], prev[2], x, y)
                if cap:
                    stamp(x, y)
            elif cap:
                stamp(prev[1], prev[2])
        prev = (k, x, y)

    layer = np.where(best > -32767, best, 0)[::-1]
    layer.astype('<i2').tofile(a[11])
    unsure[::-1].astype('u1').tofile(a[12])


main()
