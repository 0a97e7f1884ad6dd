"""Oracles of the scan raster tests.

pictures DIR        1-bit PCX and BMP fixtures (PIL and hand-written) with
                    NAME.bits: the raster the reader must give (Scan0.TMP
                    layout, 1 black).
text DIR NAME FONT SIZE TEXT
                    a 600 dpi raster of text drawn by PIL: NAME.raw (rows of
                    width/8 bytes, 1 black), NAME.pbm, NAME.size ("w h").
compare VEC PBM P   our traced contours (13-byte records, millimetres, pixel
                    size P, pixel centres at (x+.5)P, (h-y-.5)P) against
                    potrace's polygons of the same picture: the same numbers
                    of outer contours and holes, and per contour the area
                    (even-odd) within 1 % + perimeter * P / 2. Prints what
                    differs; exit code 1 then.
morph OP RAW W H OUT
                    OP erode|dilate: scipy.ndimage binary erosion or
                    dilation with a 3 x 3 square of the raster, first and
                    last row and column white.
areas VEC           per contour: its area (shoelace, mm^2) and centroid.
"""
import json
import os
import struct
import subprocess
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont


def packed_bits(a):
    """Rows of a boolean array (True black) as scan rows."""
    h, w = a.shape
    wb = (w + 7) // 8
    out = bytearray()
    for y in range(h):
        row = bytearray(wb)
        for x in range(w):
            if a[y, x]:
                row[x >> 3] |= 0x80 >> (x & 7)
        out += row
    return bytes(out)


def unpack(raw, w, h):
    a = np.unpackbits(np.frombuffer(raw, dtype=np.uint8)).reshape(h, w)
    return a.astype(bool)


def pattern(w, h, seed):
    rng = np.random.default_rng(seed)
    return rng.random((h, w)) < 0.45


def bmp_bytes(a, colour0_black, top_down=False):
    h, w = a.shape
    stride = (w + 31) // 32 * 4
    rows = []
    for y in range(h):
        row = bytearray(stride)
        for x in range(w):
            # the stored index: 1 for black when colour 0 is white
            bit = a[y, x] if not colour0_black else not a[y, x]
            if bit:
                row[x >> 3] |= 0x80 >> (x & 7)
        rows.append(bytes(row))
    if not top_down:
        rows.reverse()
    data = b''.join(rows)
    palette = (b'\x00\x00\x00\x00\xff\xff\xff\x00' if colour0_black else b'\xff\xff\xff\x00\x00\x00\x00\x00')
    offset = 14 + 40 + 8
    header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, w, -h if top_down else h, 1, 1, 0, len(data), 2835, 2835, 2, 0)
    return header + info + palette + data


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def pictures(d):
    a = pattern(13, 9, 7)
    want = packed_bits(np.pad(a, ((0, 0), (0, 3))))
    img = Image.fromarray(~a)  # PIL '1': white True
    img = img.convert('1')
    img.save(os.path.join(d, 'w13.pcx'))
    write(os.path.join(d, 'w13.bits'), want)
    img.save(os.path.join(d, 'lower.pcx'))
    write(os.path.join(d, 'lower.bits'), want)
    img.save(os.path.join(d, 'w13.bmp'))
    write(os.path.join(d, 'w13_bmp.bits'), want)
    write(os.path.join(d, 'w13_white0.bmp'), bmp_bytes(a, False))
    write(os.path.join(d, 'w13_black0.bmp'), bmp_bytes(a, True))
    write(os.path.join(d, 'w13_topdown.bmp'), bmp_bytes(a, True, top_down=True))
    # Cut in the last stored row (the top row of the picture): that row is white.
    full = bmp_bytes(a, True)
    write(os.path.join(d, 'w13_cut.bmp'), full[:-2])
    cut = a.copy()
    cut[0, :] = False
    write(os.path.join(d, 'w13_cut_bmp.bits'), packed_bits(np.pad(cut, ((0, 0), (0, 3)))))
    # A PCX whose data end early: the missing pixels read white.
    pcx = open(os.path.join(d, 'w13.pcx'), 'rb').read()
    write(os.path.join(d, 'w13_cut.pcx'), pcx[:128 + 4])
    write(os.path.join(d, 'tiny.pcx'), pcx[:9])
    Image.new('1', (16, 16), 1).save(os.path.join(d, 'pic.gif'))
    # A wider picture for the round trip and the fuzz seeds.
    b = pattern(203, 57, 11)
    Image.fromarray(~b).convert('1').save(os.path.join(d, 'w203.pcx'))
    write(os.path.join(d, 'w203.bits'), packed_bits(np.pad(b, ((0, 0), (0, 5)))))
    Image.fromarray(~b).convert('1').save(os.path.join(d, 'w203.bmp'))


def text(d, name, font, size, words):
    f = ImageFont.truetype(font, int(size))
    left, top, right, bottom = f.getbbox(words)
    w = ((right - left + 40) + 7) // 8 * 8
    h = bottom - top + 40
    img = Image.new('1', (w, h), 1)
    ImageDraw.Draw(img).text((20 - left, 20 - top), words, font=f, fill=0)
    a = ~np.array(img, dtype=bool)
    write(os.path.join(d, name + '.raw'), packed_bits(a))
    img.save(os.path.join(d, name + '.pbm'))
    img.save(os.path.join(d, name + '.pcx'))
    with open(os.path.join(d, name + '.size'), 'w') as s:
        s.write('%d %d\n' % (w, h))


def read_contours(path):
    data = open(path, 'rb').read()
    rings, cur = [], None
    for k in range(0, len(data) - 12, 13):
        kind, x, y, _ = struct.unpack('<Bfff', data[k:k + 13])
        if kind == 11:
            if cur:
                rings.append(cur)
            cur = [(x, y)]
        elif cur is not None:
            cur.append((x, y))
    if cur:
        rings.append(cur)
    return rings


def classify(rings):
    """Per ring: (hole, area, perimeter, centroid x, y); a ring inside an odd
    number of other rings (as filled areas) is a hole."""
    from shapely.geometry import Polygon
    polys = []
    for r in rings:
        p = Polygon(r) if len(r) >= 3 else None
        polys.append(p.buffer(0) if p is not None and p.area > 0 else None)
    out = []
    for i, r in enumerate(rings):
        if polys[i] is None or polys[i].is_empty:
            continue
        p = Polygon(r)
        inner = polys[i].buffer(-0.25)
        probe = inner if not inner.is_empty else polys[i]
        depth = sum(1 for j, q in enumerate(polys) if j != i and q is not None and q.area > polys[i].area
                    and q.contains(probe))
        out.append((depth % 2 == 1, abs(p.area), p.length, p.centroid.x, p.centroid.y))
    return out


def compare(vec, pbm, p):
    p = float(p)
    ours = [[(x / p, y / p) for x, y in r] for r in read_contours(vec)]
    gj = json.loads(subprocess.run(['potrace', '-b', 'geojson', '-t', '0', '-a', '0', '-o', '-', pbm],
                                   check=True, capture_output=True).stdout)
    theirs = []
    for feat in gj['features']:
        for ring in feat['geometry']['coordinates']:
            theirs.append([tuple(c) for c in ring])
    a, b = classify(ours), classify(theirs)
    problems = []
    for hole in (False, True):
        na = sum(1 for c in a if c[0] == hole)
        nb = sum(1 for c in b if c[0] == hole)
        if na != nb:
            problems.append('%s: %d ours, %d potrace' % ('holes' if hole else 'outer', na, nb))
    for c in b:
        best = min((o for o in a if o[0] == c[0]), key=lambda o: (o[3] - c[3]) ** 2 + (o[4] - c[4]) ** 2,
                   default=None)
        if best is None:
            problems.append('no contour near %.1f %.1f' % (c[3], c[4]))
            continue
        if abs(best[1] - c[1]) > 0.01 * c[1] + c[2] * 0.5:
            problems.append('area %.1f, potrace %.1f (perimeter %.1f) at %.1f %.1f' % (best[1], c[1], c[2], c[3], c[4]))
    print('contours %d potrace %d' % (len(a), len(b)))
    for pr in problems:
        print(pr)
    return 1 if problems else 0


def morph(op, raw, w, h, out):
    from scipy import ndimage
    w, h = int(w), int(h)
    a = unpack(open(raw, 'rb').read(), w, h)
    st = np.ones((3, 3), dtype=bool)
    if op == 'erode':
        r = ndimage.binary_erosion(a, structure=st, border_value=0)
    else:
        r = ndimage.binary_dilation(a, structure=st, border_value=0)
    r[0, :] = r[-1, :] = False
    r[:, 0] = r[:, -1] = False
    write(out, packed_bits(r))


def areas(vec):
    for r in read_contours(vec):
        s = cx = cy = 0.0
        for (x0, y0), (x1, y1) in zip(r, r[1:] + r[:1]):
            c = x0 * y1 - x1 * y0
            s += c
            cx += (x0 + x1) * c
            cy += (y0 + y1) * c
        if s != 0:
            print('%.6f %.6f %.6f' % (abs(s) / 2, cx / (3 * s), cy / (3 * s)))


if __name__ == '__main__':
    cmd = sys.argv[1]
    if cmd == 'pictures':
        pictures(sys.argv[2])
    elif cmd == 'text':
        text(*sys.argv[2:7])
    elif cmd == 'compare':
        sys.exit(compare(*sys.argv[2:5]))
    elif cmd == 'morph':
        morph(*sys.argv[2:7])
    elif cmd == 'areas':
        areas(sys.argv[2])
