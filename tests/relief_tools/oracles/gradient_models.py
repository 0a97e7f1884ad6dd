#!/usr/bin/env python3
"""Independent models of the profile gradient and of the levelling.

usage:
  gradient_models.py nearest records.bin profile.bin grid.txt base points out.raw
      Method 00: per grid point inside the contours (even-odd of the rings,
      shapely), d = the shapely distance to the contour lines; h = profile(d)
      (the end height from the profile's length on); v = round((h + base)
      / dz). Writes int16 pairs (low, high) per point: the values allowed.
      Points at most one column from a contour are left free (-32768, 32767);
      points outside must stay unset (-32767). With points = 1 (sampled
      contour points) the distance may be off by dx.
  gradient_models.py average records.bin profile.bin grid.txt base method out.raw
      Methods 01..09 at every point inside (as above) from the weight table,
      then the peak normalisation; int16 values (-32768 free, -32767 unset).
  gradient_models.py level layer.raw kernel.raw rows cols n factor out.raw
      The levelling as a normalised correlation: correlate(values * mask, W)
      / correlate(mask, W) * factor (scipy.ndimage, zero outside).
  gradient_models.py edgerun ramp.raw relief.raw samples.raw rows cols dx dy dz radius factor out.raw
      The edge run by a plain loop over every point of the ramp layer.
  gradient_models.py band records.bin grid.txt radius mode out.raw
      The region of a band mode from shapely buffers: 2/4 the inside of the
      contours grown by R (the right offset of counter-clockwise contours), 5
      the inside shrunk by R, 3 the ring between both; 1 marks inside, 0
      outside, 2 free (within one and a half columns of a border).

grid.txt: rows cols x0 y0 dx dy dz
Rows are in layer order (row 0 at y0); the scan of row i runs at
y0 + i dy + 0.1 dy.
"""
import struct
import sys

import numpy as np

UNSET = -32767


def read_records(path):
    data = open(path, 'rb').read()
    out = []
    for k in range(len(data) // 13):
        kind, x, y, z = struct.unpack_from('<Bfff', data, 13 * k)
        out.append((kind, x, y, z))
    return out


def rings_of(records):
    rings, cur = [], []
    for kind, x, y, z in records:
        if kind == 10 and z > -10000 and cur:
            cur.append((x, y))
        else:
            if len(cur) > 1:
                rings.append(cur)
            cur = [(x, y)]
    if len(cur) > 1:
        rings.append(cur)
    return rings


def read_profile(path):
    data = np.fromfile(path, dtype='<f4')
    return float(data[0]), float(data[1]), float(data[2]), data[3:3 + 2000].astype(np.float64)


def read_grid(path):
    v = open(path).read().split()
    return int(v[0]), int(v[1]), float(v[2]), float(v[3]), float(v[4]), float(v[5]), float(v[6])


def profile_height(profile, d):
    length, step, end, samples = profile
    if d >= length or step <= 0:
        return end
    return samples[min(int(d / step), 1999)]


def region(rings):
    from shapely.geometry import Polygon
    area = None
    for r in rings:
        p = Polygon(r).buffer(0)
        area = p if area is None else area.symmetric_difference(p)
    return area


def scan_points(rows, cols, x0, y0, dx, dy):
    ys = y0 + np.arange(rows) * dy + 0.1 * dy
    xs = x0 + np.arange(cols) * dx
    return xs, ys


def inside_and_distance(rings, rows, cols, x0, y0, dx, dy):
    from shapely.geometry import MultiLineString, Point
    area = region(rings)
    lines = MultiLineString(rings)
    xs, ys = scan_points(rows, cols, x0, y0, dx, dy)
    inside = np.zeros((rows, cols), dtype=bool)
    dist = np.zeros((rows, cols))
    for i, y in enumerate(ys):
        for j, x in enumerate(xs):
            p = Point(x, y)
            dist[i, j] = lines.distance(p)
            inside[i, j] = area.contains(p)
    return inside, dist


def rnd(v):
    return np.rint(v)


def sat(v):
    return int(min(max(v, -32766), 32767))


def nearest(args):
    records = read_records(args[0])
    profile = read_profile(args[1])
    rows, cols, x0, y0, dx, dy, dz = read_grid(args[2])
    base, points = float(args[3]), int(args[4])
    rings = rings_of(records)
    inside, dist = inside_and_distance(rings, rows, cols, x0, y0, dx, dy)
    out = np.zeros((rows, cols, 2), dtype='<i2')
    slack = dx if points else 0.0
    for i in range(rows):
        for j in range(cols):
            d = dist[i, j]
            if d <= dx:
                out[i, j] = (-32768, 32767)
            elif not inside[i, j]:
                out[i, j] = (UNSET, UNSET)
            else:
                vals = [sat(rnd((profile_height(profile, max(dd, 0.0)) + base) / dz))
                        for dd in (d - slack, d, d + slack)]
                out[i, j] = (min(vals) - 1, max(vals) + 1)
    out.tofile(args[5])


def weight(m, q):
    if m in (1, 6):
        return q ** -3
    if m in (2, 5):
        return (2.0 / q) ** 4
    if m == 3:
        return 1.0 / q
    if m == 7:
        return q ** -2
    return q ** -4


def root(m):
    return {1: 4, 2: 4, 3: 2, 8: 16}.get(m, 8)


def sample_points(records, step):
    """Points along the drawn segments at most step apart (max norm)."""
    pts = []
    prev = None
    for kind, x, y, z in records:
        drawn = (kind == 10 and z > -10000) or kind == 12
        if drawn and prev is not None:
            ddx, ddy = abs(x - prev[0]), abs(y - prev[1])
            if ddx + ddy > 0:
                n = int(max(ddx, ddy) / max(step, 0.01)) + 1
                for k in range(1, n + 1):
                    t = k / n
                    pts.append((prev[0] + t * (x - prev[0]), prev[1] + t * (y - prev[1])))
        prev = (x, y)
    return np.array(pts, dtype=np.float64)


def average(args):
    records = read_records(args[0])
    profile = read_profile(args[1])
    rows, cols, x0, y0, dx, dy, dz = read_grid(args[2])
    base, method = float(args[3]), int(args[4])
    rings = rings_of(records)
    inside, dist = inside_and_distance(rings, rows, cols, x0, y0, dx, dy)
    xs, ys = scan_points(rows, cols, x0, y0, dx, dy)
    if method == 9:
        pts = np.array([(x, y) for i, (kind, x, y, z) in enumerate(records) if i > 0 and kind == 10])
    else:
        pts = sample_points(records, dx)
    out = np.full((rows, cols), UNSET, dtype=np.int64)
    free = np.zeros((rows, cols), dtype=bool)
    for i in range(rows):
        for j in range(cols):
            if dist[i, j] <= dx:
                free[i, j] = True
            if not inside[i, j]:
                continue
            q = (pts[:, 0] - xs[j]) ** 2 + (pts[:, 1] - ys[i]) ** 2
            if method == 9:
                if np.any(q == 0):
                    d = 0.0
                else:
                    d = (len(q) / np.sum((1.0 / q) ** 2)) ** 0.25
            else:
                q = q[q > 0]
                s = np.sum(weight(method, q)) if len(q) else 0.0
                d = (len(q) / s) ** (1.0 / root(method)) if s > 0 else 0.0
            out[i, j] = sat(rnd((profile_height(profile, d) + base) / dz))
    if 1 <= method <= 8:
        m = out[~free].max() if np.any(~free) else 0
        top = rnd((base + profile[2]) / dz)
        if m > 0:
            pos = out > 0
            out[pos] = np.clip(rnd(out[pos] * top / m), -32766, 32767)
    out[free] = -32768
    out.astype('<i2').tofile(args[5])


def level(args):
    from scipy import ndimage
    layer = np.fromfile(args[0], dtype='<i2').astype(np.float64)
    rows, cols, n, factor = int(args[2]), int(args[3]), int(args[4]), float(args[5])
    kernel = np.fromfile(args[1], dtype='<f4').astype(np.float64).reshape(n, n)
    layer = layer.reshape(rows, cols)
    full = np.zeros((2 * n - 1, 2 * n - 1))
    for i in range(-(n - 1), n):
        for j in range(-(n - 1), n):
            full[i + n - 1, j + n - 1] = kernel[abs(i), abs(j)]
    mask = (layer > UNSET).astype(np.float64)
    values = np.where(mask > 0, layer, 0.0)
    s = ndimage.correlate(values, full, mode='constant', cval=0.0)
    t = ndimage.correlate(mask, full, mode='constant', cval=0.0)
    out = np.where(mask > 0, layer, UNSET)
    ok = (mask > 0) & (t > 0)
    out[ok] = np.clip(rnd(s[ok] / t[ok] * factor), -32766, 32767)
    out.astype('<i2').tofile(args[6])


def edgerun(args):
    ramp = np.fromfile(args[0], dtype='<i2').astype(np.int64)
    relief = np.fromfile(args[1], dtype='<i2').astype(np.float64)
    samples = np.fromfile(args[2], dtype='<f4').astype(np.float64)
    rows, cols = int(args[3]), int(args[4])
    # The grid's steps as the relief header holds them (32-bit floats).
    dx, dy, dz, radius = (float(np.float32(a)) for a in args[5:9])
    factor = float(np.float32(args[9]))
    ramp = ramp.reshape(rows, cols).copy()
    relief = relief.reshape(rows, cols)
    r = radius
    if r / dx > 100:
        r = 100 * dx
    if r / dy > 100:
        r = 100 * dy
    K = 1400.0
    setmask = ramp > UNSET
    out = ramp.copy()
    for i in range(rows):
        for j in range(cols):
            if not setmask[i, j]:
                continue
            w = min(max(ramp[i, j] * dz, 0.0), 1.0) * r
            cx = max(w / dx, 1.0)
            cy = max(w / dy, 1.0)
            ex, ey = int(rnd(cx)), int(rnd(cy))
            fx, fy = K / cx, K / cy
            s = t = 0.0
            for a in range(max(0, i - (ey - 1)), min(rows - 1, i + ey - 1) + 1):
                for b in range(max(0, j - (ex - 1)), min(cols - 1, j + ex - 1) + 1):
                    if not setmask[a, b]:
                        continue
                    k = int(rnd(np.sqrt((abs(a - i) * fy) ** 2 + (abs(b - j) * fx) ** 2)))
                    wt = samples[min(k, 1999)]
                    s += wt * relief[a, b]
                    t += wt
            out[i, j] = sat(rnd(s / t * factor)) if t > 0 else relief[i, j]
    out.astype('<i2').tofile(args[10])


def band(args):
    from shapely.geometry import Point
    records = read_records(args[0])
    rows, cols, x0, y0, dx, dy, dz = read_grid(args[1])
    radius, mode = float(args[2]), int(args[3])
    area = region(rings_of(records))
    grown, shrunk = area.buffer(radius, 64), area.buffer(-radius, 64)
    if mode in (2, 4):
        want = grown
    elif mode == 5:
        want = shrunk
    else:
        want = grown.difference(shrunk)
    xs, ys = scan_points(rows, cols, x0, y0, dx, dy)
    out = np.zeros((rows, cols), dtype='<i2')
    edge = want.boundary
    for i, y in enumerate(ys):
        for j, x in enumerate(xs):
            p = Point(x, y)
            if edge.distance(p) <= 1.5 * dx:
                out[i, j] = 2
            elif want.contains(p):
                out[i, j] = 1
    out.tofile(args[4])


if __name__ == '__main__':
    {'nearest': nearest, 'average': average, 'level': level, 'edgerun': edgerun,
     'band': band}[sys.argv[1]](sys.argv[2:])
