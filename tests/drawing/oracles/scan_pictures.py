#!/usr/bin/python3
"""1-bit TIFF fixtures for the scan raster, and PIL's reading of pictures.

  scan_pictures.py fixtures DIR   writes the TIFF fixtures into DIR; for each
                                  NAME.tif that PIL can read, NAME.bits holds
                                  the rows PIL decodes, packed as the scan
                                  raster keeps them
  scan_pictures.py dump FILE      prints "size W H" and one "row HEX" line per
                                  row of what PIL reads from FILE

Packed rows: (width + 7) // 8 bytes, bit 7 the leftmost pixel, a set bit a
black pixel, the bits beyond the width clear.
"""
import random
import struct
import sys

from PIL import Image

W, H = 1001, 37


def black(x, y):
    """A picture with short and long runs (CCITT make-up codes), diagonals
    and a black run to the last column."""
    if y % 9 == 4:
        return 70 <= x < 930
    if y % 9 == 7:
        return x >= 640
    return ((x * 7 + y * 3) % 11) < 4 or x == 3 * y


def picture():
    im = Image.new('1', (W, H), 1)
    px = im.load()
    for y in range(H):
        for x in range(W):
            if black(x, y):
                px[x, y] = 0
    return im


def packed(im):
    """Rows of black bits as the scan raster holds them."""
    im = im.convert('1')
    w, h = im.size
    px = im.load()
    rows = []
    for y in range(h):
        row = bytearray((w + 7) // 8)
        for x in range(w):
            if px[x, y] == 0:
                row[x >> 3] |= 0x80 >> (x & 7)
        rows.append(bytes(row))
    return rows


def tiff(path, prefix, width, height, photometric, strips, rows_per_strip, compression=1, bits=1,
         samples=1, gap=23, reverse=True):
    """A TIFF written byte by byte: strips placed in reverse order with gaps
    of foreign bytes between them, so a reader must use the offsets."""
    e = '>' if prefix == b'MM' else '<'
    data = bytearray()
    offsets = [0] * len(strips)
    base = 8
    order = list(reversed(range(len(strips)))) if reverse else list(range(len(strips)))
    for k in order:
        data += b'\xA5' * gap
        offsets[k] = base + len(data)
        data += strips[k]
    if len(data) % 2:
        data += b'\0'
    ifd_at = base + len(data)
    n = len(strips)
    extra = bytearray()
    extra_at = ifd_at + 2 + 12 * 11 + 4

    def array(values):
        nonlocal extra
        at = extra_at + len(extra)
        extra += b''.join(struct.pack(e + 'I', v) for v in values)
        return at

    entries = [
        (256, 4, 1, width),
        (257, 4, 1, height),
        (258, 3, 1, bits),
        (259, 3, 1, compression),
        (262, 3, 1, photometric),
        (273, 4, n, offsets[0] if n == 1 else array(offsets)),
        (277, 3, 1, samples),
        (278, 4, 1, rows_per_strip),
        (279, 4, n, len(strips[0]) if n == 1 else array([len(s) for s in strips])),
        (282, 5, 1, array([300, 1])),
        (283, 5, 1, array([300, 1])),
    ]
    ifd = struct.pack(e + 'H', len(entries))
    for tag, typ, count, value in entries:
        if typ == 3 and count == 1:
            ifd += struct.pack(e + 'HHIHH', tag, typ, count, value, 0)
        else:
            ifd += struct.pack(e + 'HHII', tag, typ, count, value)
    ifd += struct.pack(e + 'I', 0)
    with open(path, 'wb') as f:
        f.write(prefix + struct.pack(e + 'HI', 42, ifd_at) + bytes(data) + ifd + bytes(extra))


def packbits(row):
    out = bytearray()
    k = 0
    while k < len(row):
        run = 1
        while k + run < len(row) and run < 128 and row[k + run] == row[k]:
            run += 1
        if run > 1:
            out += bytes([257 - run, row[k]])
            k += run
        else:
            lit = 1
            while k + lit < len(row) and lit < 128 and (k + lit + 1 >= len(row) or row[k + lit] != row[k + lit + 1]):
                lit += 1
            out += bytes([lit - 1]) + row[k:k + lit]
            k += lit
    return bytes(out)


def fixtures(folder):
    im = picture()
    rows = packed(im)
    # Written by PIL (through libtiff for the compressed ones).
    im.save(folder + '/ii_raw.tif')
    im.save(folder + '/ii_packbits.tif', compression='packbits')
    im.save(folder + '/ii_mh.tif', compression='tiff_ccitt')
    im.save(folder + '/ii_g3.tif', compression='group3')
    im.save(folder + '/ii_g4.tif', compression='group4')
    im.save(folder + '/ii_lzw.tif', compression='tiff_lzw')
    # Byte by byte: both byte orders, white-is-zero, strips out of order
    # with gaps; photometric 0 keeps black bits as they are.
    per = 8
    for prefix, name in ((b'II', 'ii'), (b'MM', 'mm')):
        strips = [b''.join(rows[y:y + per]) for y in range(0, H, per)]
        tiff(folder + '/%s_gaps_pm0.tif' % name, prefix, W, H, 0, strips, per)
        inverted = [bytes(b ^ 0xFF for b in s) for s in strips]
        tiff(folder + '/%s_gaps_pm1.tif' % name, prefix, W, H, 1, inverted, per)
        pb = [b''.join(packbits(r) for r in rows[y:y + per]) for y in range(0, H, per)]
        tiff(folder + '/%s_packbits_pm0.tif' % name, prefix, W, H, 0, pb, per, compression=32773)
    # Refused pictures.
    Image.new('L', (20, 10), 128).save(folder + '/grey8.tif')
    tiff(folder + '/wide.tif', b'II', 70000, 2, 0, [b'\0' * 17500], 2)
    tiff(folder + '/high.tif', b'MM', 8, 70000, 0, [b'\0' * 70000], 70000)
    tiff(folder + '/zero_width.tif', b'II', 0, 5, 0, [b'\0' * 5], 5)
    with open(folder + '/no_tiff.tif', 'wb') as f:
        f.write(b'this is no picture at all' * 4)
    # Damaged data: the last two thirds of a CCITT group 4 strip replaced by
    # random bytes (libtiff stops at a bad code word in row 21).
    with open(folder + '/ii_g4.tif', 'rb') as f:
        g4 = bytearray(f.read())
    tags = Image.open(folder + '/ii_g4.tif').tag_v2
    strip, count = tags[273][0], tags[279][0]
    rnd = random.Random(1)
    for k in range(strip + count // 3, strip + count):
        g4[k] = rnd.randrange(256)
    with open(folder + '/g4_garbled.tif', 'wb') as f:
        f.write(bytes(g4))
    for name in ('ii_raw', 'ii_packbits', 'ii_mh', 'ii_g3', 'ii_g4', 'ii_lzw', 'ii_gaps_pm0',
                 'mm_gaps_pm0', 'ii_gaps_pm1', 'mm_gaps_pm1', 'ii_packbits_pm0', 'mm_packbits_pm0'):
        got = packed(Image.open(folder + '/' + name + '.tif'))
        with open(folder + '/' + name + '.bits', 'wb') as f:
            f.write(b''.join(got))


def dump(path):
    im = Image.open(path)
    print('size %d %d' % im.size)
    for row in packed(im):
        print('row ' + row.hex())


if __name__ == '__main__':
    if sys.argv[1] == 'fixtures':
        fixtures(sys.argv[2])
    else:
        dump(sys.argv[2])
