#!/usr/bin/env python3
"""Oracles of the whole-relief operations, written from their descriptions:
numpy for the mirrors, rotations, crops, borders and the resampling,
shapely for the extraction under contours, scipy for the row medians, and
plain Python transcriptions of the filters' and the tilt's steps.

usage: reshape_oracle.py jobs.txt
jobs.txt: one job a line, words separated by blanks; grids are raw little-
endian i16 (or f32 for the tilt) files of rows x columns, row 0 first.

  flip SRC ROWS COLS MODE ZMIN ZMAX OUT          modes 1-4
  rot90 SRC ROWS COLS K OUT                      np.rot90 with k
  resample SRC ROWS COLS F DZ OUT                target grid, header rows/cols first (2 x i32)
  crop SRC ROWS COLS C0 R0 C1 R1 UNSET1 OUT      slice, rebased; OUT.txt: min max
  pad SRC ROWS COLS C N MODE FILL OUT            mode J: edge, else constant
  extract SRC ROWS COLS X0 Y0 DX DY CONTOURS C0 R0 C1 R1 OUT
  spike SRC ROWS COLS T OUT                      OUT.txt: changed count
  median SRC ROWS COLS OUT                       OUT.txt: changed count
  medfilt SRC COLS OUT                           scipy.signal.medfilt(row, 3)
  ball SRC ROWS COLS DZ S V OUT
  tilt SRC ROWS COLS AXIS ANGLE STEP BASE OUT    f32 mm grid; axis x or y; OUT f32 mm
"""
import math
import sys

import numpy as np

UNSET = -32767


def load(path, rows, cols, dtype='<i2'):
    return np.fromfile(path, dtype).reshape(int(rows), int(cols))


def save(path, grid, dtype='<i2'):
    np.ascontiguousarray(grid).astype(dtype).tofile(path)


def round_half_even(v):
    return int(round(v))


def flip(src, rows, cols, mode, zmin, zmax, out):
    g = load(src, rows, cols).astype(np.int32)
    mode, zmin, zmax = int(mode), int(zmin), int(zmax)
    unset = g < -32766
    if mode in (3, 4):
        inv = zmax + zmin - g if zmax - zmin <= 32767 else -g
        g = np.where(unset, g, np.clip(inv, -32766, 32767))
    if mode in (1, 4):
        g = np.fliplr(g)
    if mode == 2:
        g = np.flipud(g)
    save(out, g)


def rot90(src, rows, cols, k, out):
    save(out, np.rot90(load(src, rows, cols), int(k)))


def resample(src, rows, cols, f, dz, out):
    g = load(src, rows, cols)
    rows, cols, f, dz = int(rows), int(cols), float(np.float32(f)), float(dz)
    nr, nc = max(1, round_half_even(rows * f)), max(1, round_half_even(cols * f))
    key = np.where(g < -32766, -9999.999, g.astype(np.float64) * dz)
    col_map = [min(max(round_half_even(j / f), 0), cols - 1) for j in range(nc)]
    res = np.zeros((nr, nc), dtype=np.int16)
    d = 0
    for s in range(rows):
        if d >= nr:
            break
        if d > round_half_even(s * f):
            continue
        nxt = 0
        for j, last in enumerate(col_map):
            lo = min(nxt, last)
            seg = key[s, lo:last + 1]
            # the first of the largest
            res[d, j] = g[s, lo + int(np.argmax(seg))]
            nxt = last + 1
        d += 1
    with open(out, 'wb') as fh:
        fh.write(np.array([nr, nc], '<i4').tobytes())
        fh.write(res.astype('<i2').tobytes())


def crop(src, rows, cols, c0, r0, c1, r1, unset1, out):
    g = load(src, rows, cols).astype(np.int32)
    c0, r0, c1, r1 = (int(v) for v in (c0, r0, c1, r1))
    w = g[r0:r1, c0:c1]
    unset = w <= UNSET
    kept = w[~unset]
    lo, hi = (int(kept.min()), int(kept.max())) if kept.size else (0, 0)
    shift = max(lo, hi - 32767)
    res = np.where(unset, -1 if int(unset1) == 1 else 0, w - shift)
    save(out, res)
    with open(out + '.txt', 'w') as fh:
        fh.write('%d %d %d\n' % (lo, hi, shift))


def pad(src, rows, cols, c, n, mode, fill, out):
    g = load(src, rows, cols)
    c, n, fill = int(c), int(n), int(fill)
    widths = ((n, n), (c, c))
    if mode == 'J':
        res = np.pad(g, widths, mode='edge')
    else:
        res = np.pad(g, widths, mode='constant', constant_values=fill)
    save(out, res)


def extract(src, rows, cols, x0, y0, dx, dy, contours, c0, r0, c1, r1, out):
    from shapely.geometry import LineString, Polygon
    g = load(src, rows, cols)
    rows, cols = int(rows), int(cols)
    x0, y0, dx, dy = (float(v) for v in (x0, y0, dx, dy))
    data = open(contours, 'rb').read()
    area, at = None, 0
    while at < len(data):
        n = int(np.frombuffer(data, '<i4', 1, at)[0])
        at += 4
        pts = np.frombuffer(data, '<f4', 2 * n, at).reshape(n, 2).astype(np.float64)
        at += 8 * n
        p = Polygon(pts)
        area = p if area is None else area.symmetric_difference(p)
    keep = np.full((rows, cols), UNSET, dtype=np.int32)
    left, right = x0 - 10 * dx, x0 + (cols + 10) * dx
    for r in range(rows):
        # file row r lies at y0 + (rows - 1 - r) dy; its scan line 0.2 dy above;
        # each stretch of the line inside the area keeps the columns from the
        # rounded start to the rounded end
        y = y0 + (rows - 1 - r) * dy + 0.2 * dy
        inside = area.intersection(LineString([(left, y), (right, y)]))
        for piece in getattr(inside, 'geoms', [inside]):
            if piece.is_empty or piece.length == 0:
                continue
            xa, _, xb, _ = piece.bounds
            first = max(0, round_half_even((xa - x0) / dx))
            last = min(cols - 1, round_half_even((xb - x0) / dx))
            keep[r, first:last + 1] = g[r, first:last + 1]
    crop_grid(keep, int(c0), int(r0), int(c1), int(r1), out)


def crop_grid(g, c0, r0, c1, r1, out):
    w = g[r0:r1, c0:c1]
    unset = w <= UNSET
    kept = w[~unset]
    lo, hi = (int(kept.min()), int(kept.max())) if kept.size else (0, 0)
    shift = max(lo, hi - 32767)
    save(out, np.where(unset, -1, w - shift))


def is_set(v):
    return v >= -32766


def spike(src, rows, cols, t, out):
    g = [list(map(int, row)) for row in load(src, rows, cols)]
    rows, cols, t = int(rows), int(cols), int(t)
    changed = 0
    if rows > 4:
        for r in range(1, rows - 1):
            a, m, b = g[r - 1], g[r], g[r + 1]
            for i in range(1, cols - 1):
                c = m[i]
                nb = [a[i - 1], a[i], a[i + 1], m[i - 1], m[i + 1], b[i - 1], b[i], b[i + 1]]
                if not is_set(c) or not all(is_set(v) for v in nb):
                    continue
                if (abs(c - (m[i - 1] + m[i + 1]) / 2) > t and t < abs(c - (a[i] + b[i]) / 2)
                        and t < abs(c - (a[i - 1] + b[i + 1]) / 2) and t < abs(c - (a[i + 1] + b[i - 1]) / 2)):
                    m[i] = round_half_even(sum(nb) / 8)
                    changed += 1
    save(out, np.array(g))
    with open(out + '.txt', 'w') as fh:
        fh.write('%d\n' % changed)


def med3(a, b, c):
    return sorted((a, b, c))[1]


def median(src, rows, cols, out):
    orig = [list(map(int, row)) for row in load(src, rows, cols)]
    rows, cols = int(rows), int(cols)
    res = [list(row) for row in orig]
    changed = 0
    if rows >= 5:
        for r in (0, rows - 1):
            v = orig[r]
            for i in range(1, cols - 1):
                if all(is_set(x) for x in (v[i - 1], v[i], v[i + 1])):
                    d = med3(v[i - 1], v[i], v[i + 1])
                    if d != v[i]:
                        res[r][i] = d
                        changed += 1
        for r in range(1, rows - 1):
            a, m, b = orig[r - 1], orig[r], orig[r + 1]
            for i in sorted({0, cols - 1}):
                if all(is_set(x) for x in (a[i], m[i], b[i])):
                    d = med3(a[i], m[i], b[i])
                    if d != m[i]:
                        res[r][i] = d
                        changed += 1
            for i in range(1, cols - 1):
                c = m[i]
                if not all(is_set(x) for x in (c, m[i - 1], m[i + 1], a[i], b[i])):
                    continue
                d = med3(m[i - 1], c, m[i + 1])
                if d == c:
                    continue
                e = med3(a[i], c, b[i])
                if e == c:
                    continue
                res[r][i] = int((d + e) / 2)
                changed += 1
    save(out, np.array(res))
    with open(out + '.txt', 'w') as fh:
        fh.write('%d\n' % changed)


def medfilt(src, cols, out):
    from scipy.signal import medfilt as scipy_medfilt
    row = np.fromfile(src, '<i2').astype(np.float64)[:int(cols)]
    res = scipy_medfilt(row, 3)
    res[0], res[-1] = row[0], row[-1]  # the ends keep their values
    save(out, res)


def ball(src, rows, cols, dz, s, v, out):
    g = [list(map(int, row)) for row in load(src, rows, cols)]
    rows, cols = int(rows), int(cols)
    dz, s, v = float(np.float32(dz)), float(np.float32(s)), float(np.float32(v))
    q = (v * v) ** 2

    def step(c, p, n):
        if not (is_set(c) and is_set(p) and is_set(n)):
            return c
        e = p * dz
        f = (n * dz + e) / 2
        gg = q - (s * s + (f - e) ** 2)
        if gg <= 0:
            return max(-32766, min(32767, round_half_even(f / dz)))
        ln = math.sqrt(s * s + (f - e) ** 2)
        above = c > f / dz
        d = -math.sqrt(gg) if above else math.sqrt(gg)
        x = s - d * (f - e) / ln
        z = f + d * s / ln
        h = math.sqrt(max(0.0, q - (s - x) ** 2))
        if above:
            return max(-32766, min(32767, min(c, round_half_even((z + h) / dz))))
        return max(-32766, min(32767, max(c, round_half_even((z - h) / dz))))

    if rows > 2 and v > 0:
        for r in range(1, rows - 1):
            a, m, b = g[r - 1], g[r], g[r + 1]
            for i in range(1, cols - 1):
                m[i] = step(m[i], a[i], b[i])
            for i in range(1, cols - 1):
                m[i] = step(m[i], m[i - 1], m[i + 1])
            for i in range(cols - 2, 0, -1):
                m[i] = step(m[i], m[i + 1], m[i - 1])
    save(out, np.array(g))


def lean_line(heights, base, shift, cosine):
    """The lean of one line: ramps and tops, the highest winning (0 = none)."""
    n = len(heights)
    out = [0.0] * n
    for j, height in enumerate(heights):
        h = height - base
        if not h > 0:
            continue
        ln, m = h * shift, h * cosine
        if ln > 0:
            k = 0
            while True:
                if k + 0.49995 >= ln:
                    c = round_half_even(j + ln)
                    if c < n:
                        out[c] = max(out[c], m)
                    break
                if j + k >= n:
                    break
                out[j + k] = max(out[j + k], (k + 0.50005) * m / ln)
                k += 1
        else:
            k = 0
            while True:
                if k - 0.49995 <= ln:
                    c = round_half_even(j + ln)
                    if c >= 0:
                        out[c] = max(out[c], m)
                    break
                if j + k < 0:
                    break
                out[j + k] = max(out[j + k], (k - 0.50005) * m / ln)
                k -= 1
    return out


def tilt(src, rows, cols, axis, angle, step, base, out):
    g = load(src, rows, cols, '<f4').astype(np.float64)
    angle, step, base = float(angle), float(step), float(base)
    res = np.zeros_like(g)
    if axis == 'x':
        for r in range(g.shape[0]):
            res[r] = np.array(lean_line(list(g[r]), base, math.sin(angle) / step, math.cos(angle))) + base
    else:
        res[:] = base
        for c in range(g.shape[1]):
            line = np.array(lean_line(list(g[:, c]), base, -math.sin(angle) / step, math.cos(angle))) + base
            res[:, c] = np.maximum(res[:, c], line)
    save(out, res, '<f4')


JOBS = {'flip': flip, 'rot90': rot90, 'resample': resample, 'crop': crop, 'pad': pad, 'extract': extract,
        'spike': spike, 'median': median, 'medfilt': medfilt, 'ball': ball, 'tilt': tilt}


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    for line in open(sys.argv[1]):
        words = line.split()
        if words:
            JOBS[words[0]](*words[1:])


main()
