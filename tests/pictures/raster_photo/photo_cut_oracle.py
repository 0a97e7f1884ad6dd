"""Oracle of the photo cut's level contours.

levels ORIG INV N DIR   for each level i = 1..N whose contour file
                        DIR/FotoSchNN.TMP exists: the threshold of the
                        slice over the inverted relief INV (zmax - round(
                        level / dz), held within zmin + 2 .. zmax, level =
                        dz zmax - (i - 1/2) (zmax - zmin) dz / N of ORIG),
                        numpy's pixels at or above it grown by one pixel in
                        all eight directions (the one erosion of the white
                        background), the even-odd area of the traced
                        contours (shapely), and potrace's area of the same
                        pixels as a PBM. Fails when the traced area differs
                        from the pixel area by more than one pixel row along
                        the contours, or from potrace's by more than 2 %
                        (the tracer thins its pixel-edge outlines within a
                        corridor of a fraction of a pixel, which potrace's
                        optimal polygons do not share: up to 1.5 % on the
                        small levels of a 160 x 120 photo).
                        Prints "i pixels traced potrace perimeter".
"""
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np
from shapely.geometry import Polygon
from shapely.ops import unary_union


def relief(path):
    b = open(path, 'rb').read()
    rows, cols, zmin, zmax = struct.unpack_from('<HHhh', b, 2)
    dx, dy, dz = struct.unpack_from('<fff', b, 10)
    h = np.frombuffer(b, dtype='<i2', count=rows * cols, offset=128).reshape(rows, cols)
    return h.astype(np.int64), zmin, zmax, dx, dy, dz


def contours(path):
    b = open(path, 'rb').read()
    rings, cur = [], []
    for k in range(0, len(b) - 12, 13):
        kind = b[k]
        x, y, _ = struct.unpack_from('<fff', b, k + 1)
        if kind == 11:
            if len(cur) >= 3:
                rings.append(cur)
            cur = [(x, y)]
        elif kind in (10, 12):
            cur.append((x, y))
    if len(cur) >= 3:
        rings.append(cur)
    return rings


def even_odd(rings):
    area = None
    perimeter = 0.0
    for r in rings:
        p = Polygon(r).buffer(0)
        perimeter += Polygon(r).exterior.length
        area = p if area is None else area.symmetric_difference(p)
    return (0.0 if area is None else area.area), perimeter


def grow(mask):
    g = mask.copy()
    p = np.pad(mask, 1)
    for dr in (-1, 0, 1):
        for dc in (-1, 0, 1):
            g |= p[1 + dr:1 + dr + mask.shape[0], 1 + dc:1 + dc + mask.shape[1]]
    return g


def potrace_area(mask, dx, dy):
    rows, cols = mask.shape
    with tempfile.TemporaryDirectory() as d:
        pbm = os.path.join(d, 'l.pbm')
        with open(pbm, 'wb') as f:
            f.write(b'P4\n%d %d\n' % (cols, rows))
            f.write(np.packbits(mask.astype(np.uint8), axis=1).tobytes())
        out = subprocess.run(['potrace', '-b', 'geojson', '-a', '0', '-n', '-u', '1', '-o', '-', pbm],
                             capture_output=True, check=True, text=True).stdout
    import json
    shapes = []
    for feat in json.loads(out)['features']:
        g = feat['geometry']
        polys = g['coordinates'] if g['type'] == 'MultiPolygon' else [g['coordinates']]
        for poly in polys:
            shapes.append(Polygon(poly[0], poly[1:]).buffer(0))
    if not shapes:
        return 0.0
    return unary_union(shapes).area * dx * dy


def levels(orig, inv, n, folder):
    h0, zmin0, zmax0, dx, dy, dz = relief(orig)
    hi, zmini, zmaxi, _, _, dzi = relief(inv)
    step = (zmax0 - zmin0) * dz / n
    ok = True
    for i in range(1, n + 1):
        path = os.path.join(folder, 'FotoSch%02d.TMP' % i)
        if not os.path.exists(path):
            continue
        level = dz * zmax0 - (i - 0.5) * step
        t = zmaxi - int(np.rint(level / dzi))
        t = max(min(t, zmaxi), zmini + 2)
        mask = grow(hi >= t)
        pixels = mask.sum() * dx * dy
        traced, perimeter = even_odd(contours(path))
        ptr = potrace_area(mask, dx, dy)
        print(i, pixels, traced, ptr, perimeter)
        if abs(traced - pixels) > perimeter * max(dx, dy) + 1e-6:
            print('level', i, 'traced area', traced, 'pixels', pixels, file=sys.stderr)
            ok = False
        if abs(ptr - traced) > 0.02 * traced:
            print('level', i, 'potrace area', ptr, 'traced', traced, file=sys.stderr)
            ok = False
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(levels(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]))
