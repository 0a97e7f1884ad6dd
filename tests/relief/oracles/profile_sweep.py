#!/usr/bin/env python3
"""Brute-force oracle of the profile sweep: each cell of the working relief
is worked out on its own. The layer height of a cell is the largest of
profile(d) + base over the swept items: every segment of the contours (d
the distance to the segment where the foot point lies on it), a disc at
every inner vertex of a contour, and with round ends a disc at its first
and last point; a selection of two equal points is one disc. profile is
the polyline of the profile file (x distance, y height), linear between its
points, nothing beyond its last x. The layer meets the relief by the
combine mode (copy, or: max, add: sum, both saturated to -32766..32767);
unset layer cells keep the relief.

usage: profile_sweep.py profile.raw records.raw rows cols x0 y0 dx dy dz
       base ends mode relief.raw want.raw certain.raw
profile.raw and records.raw: 13-byte vector records (pen-up line-tos, z <=
-10000, start contours); relief.raw and want.raw: i16 heights, the top row
first; certain.raw: u1, 0 for cells within 1.5 dx of a stamp's rim or of
the end of a segment's band, which the raster may round either way.
"""
import sys
import numpy as np

REC = np.dtype([('kind', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')])


def contours(recs):
    out, cur = [], []
    for r in recs:
        k, x, y, z = int(r['kind']), float(r['x']), float(r['y']), float(r['z'])
        if not (np.isfinite(x) and np.isfinite(y)):
            continue
        if k == 11 or (k == 10 and z <= -10000):
            if cur:
                out.append(cur)
            cur = [(x, y)]
        elif k in (10, 12):
            cur.append((x, y))
    if cur:
        out.append(cur)
    return out


def main():
    a = sys.argv[1:]
    prof = np.fromfile(a[0], REC)
    prof = prof[(prof['kind'] >= 10) & (prof['kind'] <= 12)]
    recs = np.fromfile(a[1], REC)
    rows, cols = int(a[2]), int(a[3])
    x0, y0, dx, dy, dz, base = map(float, a[4:10])
    ends, mode = int(a[10]), a[11]
    relief = np.fromfile(a[12], '<i2').reshape(rows, cols).astype(np.int64)
    px, py = prof['x'].astype(np.float64), prof['y'].astype(np.float64)
    px -= px[0]
    reach = px[-1]
    r = np.arange(rows)[:, None]
    c = np.arange(cols)[None, :]
    x = x0 + c * dx + 0.0 * r
    y = y0 + (rows - 1 - r) * dy + 0.0 * c
    best = np.full((rows, cols), -np.inf)
    certain = np.ones((rows, cols), bool)
    edge = 1.5 * dx

    def disc(vx, vy):
        nonlocal best
        d = np.hypot(x - vx, y - vy)
        h = np.where(d <= reach, np.interp(d, px, py) + base, -np.inf)
        best = np.maximum(best, h)
        certain[np.abs(d - reach) < edge] = False

    def band(ax, ay, bx, by):
        nonlocal best
        ex, ey = bx - ax, by - ay
        length = np.hypot(ex, ey)
        t = ((x - ax) * ex + (y - ay) * ey) / (length * length)
        d = np.hypot(x - (ax + t * ex), y - (ay + t * ey))
        inside = (t >= 0) & (t <= 1) & (d <= reach)
        h = np.where(inside, np.interp(d, px, py) + base, -np.inf)
        best = np.maximum(best, h)
        along = t * length
        near_end = (np.abs(along) < edge) | (np.abs(along - length) < edge)
        certain[near_end & (d <= reach + edge)] = False
        certain[(np.abs(d - reach) < edge) & (along > -edge) & (along < length + edge)] = False

    cs = contours(recs)
    if len(recs) == 2 and len(cs) == 1 and len(cs[0]) == 2 and \
            abs(cs[0][0][0] - cs[0][1][0]) <= 0.001 and abs(cs[0][0][1] - cs[0][1][1]) <= 0.001:
        disc(*cs[0][0])
    else:
        for pts in cs:
            if len(pts) < 2:
                continue
            for k in range(1, len(pts)):
                band(*pts[k - 1], *pts[k])
            for k, p in enumerate(pts):
                if 0 < k < len(pts) - 1 or ends:
                    disc(*p)
    layer = np.where(np.isfinite(best), np.round(best / dz), np.nan)
    if mode == 'copy':
        out = np.where(np.isnan(layer), relief, layer)
    elif mode == 'or':
        out = np.where(np.isnan(layer), relief, np.maximum(relief, np.nan_to_num(layer)))
    elif mode == 'add':
        out = np.where(np.isnan(layer), relief, np.clip(relief + np.nan_to_num(layer), -32766, 32767))
    else:
        sys.exit('unknown mode ' + mode)
    out.astype('<i2').tofile(a[13])
    certain.astype('u1').tofile(a[14])


main()
