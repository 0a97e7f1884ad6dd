#!/usr/bin/env python3
"""Oracles of the relief height kernels, written from their descriptions:

  flood SRC ROWS COLS ZMIN ZMAX DZ LEVEL OUT
      every height <= a = rint(level / dz) (kept in zmin..zmax) becomes a
  band SRC ROWS COLS LOW HIGH UNSET OUT
      heights of the band low..high shifted to 0..w (halved when w > 32767)
  slope SRC ROWS COLS DX DZ ZMIN ZMAX MODE OUT
      slope angles in 1/100 degree, rows from the row above; OUT.range holds
      the lo hi of the header
  grid SRC ROWS COLS DX DY DZ ZMAX SPACING FACTOR OUT
      the wire grid records as f32 (kind, x, y, z) rows
  slice SRC ROWS COLS L OUT
      the slice bitmap: a white row and column around h >= L, packed bits
  levels SRC ROWS COLS X0 Y0 DX DY CURVES OUT
      for each level of CURVES (lines "level x y", one contour per "M"
      line), the Hausdorff distance to skimage's find_contours at level -
      0.5 and the one to gdal_contour's lines; OUT lines "level d_skimage
      d_gdal"
  inside INNER OUTER OUT
      whether every contour of INNER lies inside the polygons of OUTER
  clear SRC ROWS COLS X0 Y0 DX DY PASSES OUT
      for passes "cut x y": the points that fall into a cell of the slice
      h >= cut (OUT lines "cut x y"; empty when none)

All raw files are little-endian i16, the top row first; arguments after
the verb may repeat in groups.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np

F32 = np.float32


def load(path, rows, cols):
    return np.fromfile(path, '<i2').reshape(int(rows), int(cols)).astype(np.int64)


def flood(src, rows, cols, zmin, zmax, dz, level, out):
    h = load(src, rows, cols)
    a = int(np.rint(np.float64(F32(level)) / np.float64(F32(dz))))
    a = min(max(a, int(zmin)), int(zmax))
    np.where(h <= a, a, h).astype('<i2').tofile(out)


def band(src, rows, cols, low, high, unset, out):
    h = load(src, rows, cols)
    low, high, unset = int(low), int(high), unset == '1'
    w = high - low
    if w > 32767:
        w //= 2
        low = int(low / 2)
        h = np.trunc(h / 2).astype(np.int64)
    v = np.clip(h - low, 0, w)
    if unset:
        v = np.where(v <= 0, -1, v)
    v.astype('<i2').tofile(out)


def slope(src, rows, cols, dx, dz, zmin, zmax, mode, out):
    h = load(src, rows, cols)
    dx, dz, mode = np.float64(F32(dx)), np.float64(F32(dz)), int(mode)
    prev = np.vstack([h[:1], h[:-1]])
    ex = np.abs(prev[:, :-1] - prev[:, 1:])
    ey = np.abs(h[:, :-1] - prev[:, :-1])

    def hundredths(e):
        s = (np.arctan(dz * e / dx) * 100.0 / 0.017453292519943295).astype(F32)
        return np.minimum(s, F32(9000))

    if mode == 0:
        s = hundredths(ex)
    elif mode == 1:
        s = hundredths(ey)
    else:
        s = np.maximum(hundredths(ex), hundredths(ey))
    r = np.rint(s.astype(np.float64)).astype(np.int64)
    o = np.zeros_like(h)
    o[:, :-1] = r
    o.astype('<i2').tofile(out)
    lo = min(int(zmax), int(r.min())) if r.size else int(zmax)
    hi = max(int(zmin), int(r.max())) if r.size else int(zmin)
    with open(out + '.range', 'w') as f:
        f.write('%d %d\n' % (lo, hi))


def grid(src, rows, cols, dx, dy, dz, zmax, spacing, factor, out):
    h = load(src, rows, cols)
    rows, cols = int(rows), int(cols)
    dx, dy, dz, spacing, factor = F32(dx), F32(dy), F32(dz), F32(spacing), F32(factor)
    sx = max(1, int(np.rint(np.float64(spacing) / np.float64(dx))))
    sy = max(1, int(np.rint(np.float64(spacing) / np.float64(dy))))
    c = F32(dz * factor)
    base = F32(F32(int(zmax)) * c)
    recs = []
    for r in range(0, rows, sy):
        y = F32(F32(rows - r) * dy)
        recs.append((11, F32(0), y, F32(0)))
        for k in range(0, cols, sx):
            recs.append((12, F32(F32(k) * dx), y, F32(base - F32(c * F32(h[r, k])))))
    for k in range(0, cols, sx):
        x = F32(F32(k) * dx)
        recs.append((11, x, F32(F32(rows) * dy), F32(0)))
        for r in range(0, rows, sy):
            recs.append((12, x, F32(F32(rows - r) * dy), F32(base - F32(c * F32(h[r, k])))))
    np.array(recs, dtype=[('k', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')]).tofile(out)


def slice_(src, rows, cols, L, out):
    h = load(src, rows, cols)
    rows, cols = int(rows), int(cols)
    nbytes = (cols + 2 + 7) // 8
    bits = np.zeros((rows + 2, nbytes * 8), dtype=np.uint8)
    bits[1:rows + 1, 1:cols + 1] = h >= int(L)
    np.packbits(bits, axis=1).tofile(out)


def read_curves(path):
    levels = {}
    cur = None
    with open(path) as f:
        for line in f:
            p = line.split()
            if not p:
                continue
            if p[0] == 'M':
                cur = None
                continue
            lv, x, y = float(p[0]), float(p[1]), float(p[2])
            if cur is None:
                cur = []
                levels.setdefault(lv, []).append(cur)
            cur.append((x, y))
    return levels


def to_world(cs, rows, x0, y0, dx, dy):
    return [[(x0 + c * dx, y0 + (rows - 1 - r) * dy) for r, c in line] for line in cs]


def gdal_contour(h, rows, cols, x0, y0, dx, dy, level):
    from shapely.geometry import LineString
    with tempfile.TemporaryDirectory() as d:
        asc = os.path.join(d, 'r.asc')
        with open(asc, 'w') as f:
            f.write('ncols %d\nnrows %d\nxllcenter %r\nyllcenter %r\ncellsize 1\n' % (cols, rows, 0.0, 0.0))
            for row in h:
                f.write(' '.join(str(int(v)) for v in row) + '\n')
        shp = os.path.join(d, 'c.csv')
        subprocess.run(['gdal_contour', '-q', '-fl', repr(level), '-f', 'CSV', '-lco', 'GEOMETRY=AS_WKT',
                        asc, shp], check=True)
        from shapely import wkt
        lines = []
        with open(shp) as f:
            next(f)
            for line in f:
                g = wkt.loads(line.split('"')[1])
                for part in getattr(g, 'geoms', [g]):
                    lines.append(LineString([(x0 + x * dx, y0 + y * dy) for x, y in part.coords]))
        return lines


def levels(src, rows, cols, x0, y0, dx, dy, curves, out):
    from shapely.geometry import LineString, MultiLineString
    from skimage import measure
    h = load(src, rows, cols)
    rows, cols = int(rows), int(cols)
    x0, y0, dx, dy = float(x0), float(y0), float(dx), float(dy)
    ours = read_curves(curves)
    with open(out, 'w') as f:
        for lv in sorted(ours):
            mine = MultiLineString([LineString(c) for c in ours[lv] if len(c) >= 2])
            theirs = MultiLineString(
                [LineString(c) for c in to_world(measure.find_contours(h.astype(float), lv - 0.5), rows, x0, y0, dx, dy)
                 if len(c) >= 2])
            g = MultiLineString(gdal_contour(h, rows, cols, x0, y0, dx, dy, lv - 0.5))
            f.write('%r %r %r\n' % (lv, mine.hausdorff_distance(theirs), mine.hausdorff_distance(g)))


def inside(inner, outer, out):
    from shapely.geometry import LineString, Polygon
    from shapely.ops import unary_union
    a = read_curves(inner)
    b = read_curves(outer)
    area = unary_union([Polygon(c) for cs in b.values() for c in cs if len(c) >= 3])
    ok = all(area.contains(LineString(c)) for cs in a.values() for c in cs if len(c) >= 2)
    with open(out, 'w') as f:
        f.write('1\n' if ok and a else '0\n')


def clear(src, rows, cols, x0, y0, dx, dy, passes, out):
    h = load(src, rows, cols)
    rows, cols = int(rows), int(cols)
    x0, y0, dx, dy = float(x0), float(y0), float(dx), float(dy)
    bad = []
    with open(passes) as f:
        for line in f:
            cut, x, y = (float(v) for v in line.split())
            c = int(np.floor((x - x0) / dx + 0.5))
            r = rows - 1 - int(np.floor((y - y0) / dy + 0.5))
            if 0 <= c < cols and 0 <= r < rows and h[r, c] >= cut:
                bad.append('%r %r %r' % (cut, x, y))
    with open(out, 'w') as f:
        f.write('\n'.join(bad))


VERBS = {'flood': (flood, 8), 'band': (band, 7), 'slope': (slope, 9), 'grid': (grid, 10),
         'slice': (slice_, 5), 'levels': (levels, 9), 'inside': (inside, 3), 'clear': (clear, 9)}


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in VERBS:
        raise SystemExit(__doc__)
    fn, n = VERBS[sys.argv[1]]
    args = sys.argv[2:]
    if not args or len(args) % n:
        raise SystemExit(__doc__)
    for k in range(0, len(args), n):
        fn(*args[k:k + n])


main()
