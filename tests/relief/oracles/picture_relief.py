#!/usr/bin/python3
"""Pictures for the picture-to-relief tests, written (or read back) by PIL.

  picture_relief.py make DIR    writes the fixtures into DIR, each with the
                                relief heights PIL's decoding gives in
                                NAME.exp: "w h" then the heights, top row
                                first (grey pictures: the weighted sum with
                                single-precision 0.3/0.59/0.11 rounded to the
                                nearest whole number, so a grey v gives v,
                                24-bit pictures times 100; 8-bit BMP and PCX: the
                                palette indices)
  picture_relief.py diff A B    prints the mean and the largest difference
                                of the two pictures' grey levels, then the
                                same for B saved by PIL as a JPEG of quality
                                90 (the loss that quality is expected to give)
  picture_relief.py dump FILE   prints "w h mode" and the pixel values PIL
                                reads (indices for palette pictures, grey
                                values for L), top row first
"""
import io
import math
import struct
import sys

from PIL import Image


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


WR, WG, WB = f32(0.3), f32(0.59), f32(0.11)


def grey(rgb, scale):
    r, g, b = rgb[:3]
    return int(math.floor((r * WR + g * WG + b * WB) * scale + 0.5))


def write_exp(path, w, h, values):
    with open(path, 'w') as f:
        f.write('%d %d\n' % (w, h))
        f.write(' '.join(str(v) for v in values) + '\n')


def grey_heights(path):
    """What the grey readers give: 1 bit 0/255, palette pictures the grey of
    the entry, true colour 100 x grey."""
    im = Image.open(path)
    w, h = im.size
    if im.mode == '1':
        return w, h, [255 if v else 0 for v in im.getdata()]
    if im.mode in ('P', 'L'):
        rgb = im.convert('RGB')
        return w, h, [grey(p, 1.0) for p in rgb.getdata()]
    return w, h, [grey(p, 100.0) for p in im.convert('RGB').getdata()]


def index_heights(path):
    im = Image.open(path)
    w, h = im.size
    if im.mode == '1':
        return w, h, [1 if v else 0 for v in im.getdata()]
    return w, h, list(im.getdata())


def pattern_rgb(w, h):
    im = Image.new('RGB', (w, h))
    im.putdata([((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y * 13 + 7) % 256)
                for y in range(h) for x in range(w)])
    return im


def palette_image(w, h, colours=256):
    im = Image.new('P', (w, h))
    pal = []
    for i in range(256):
        pal += [(i * 53) % 256, (i * 97 + 13) % 256, (255 - i * 7) % 256]
    im.putpalette(pal)
    im.putdata([(x * 7 + y * 29) % colours for y in range(h) for x in range(w)])
    return im


def bmp4(path, w, h):
    """A 4-bit BMP with 16 palette entries, built byte by byte."""
    stride = ((w + 1) // 2 + 3) // 4 * 4
    pal = b''.join(bytes(((i * 17) % 256, (i * 40) % 256, (255 - i * 15) % 256, 0)) for i in range(16))
    off = 14 + 40 + len(pal)
    rows = b''
    for y in range(h - 1, -1, -1):
        line = bytearray(stride)
        for x in range(w):
            v = (x + 3 * y) % 16
            line[x // 2] |= v << (4 if x % 2 == 0 else 0)
        rows += bytes(line)
    head = b'BM' + struct.pack('<IHHI', off + len(rows), 0, 0, off)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 4, 0, len(rows), 3937, 3937, 16, 0)
    open(path, 'wb').write(head + info + pal + rows)


def pcx_raw(path, w, h, bits, encoding, rows_bytes, bpl, planes=1, dpi=(100, 100)):
    head = struct.pack('<BBBBHHHHHH', 10, 5, encoding, bits, 0, 0, w - 1, h - 1, dpi[0], dpi[1])
    head += bytes(48) + bytes((0, planes)) + struct.pack('<HH', bpl, 1) + bytes(58)
    assert len(head) == 128
    open(path, 'wb').write(head + rows_bytes)


def strip_app0(data):
    assert data[:2] == b'\xff\xd8' and data[2:4] == b'\xff\xe0'
    n = struct.unpack('>H', data[4:6])[0]
    return data[:2] + data[4 + n:]


def make(d):
    grey_pics = []
    index_pics = []
    im = Image.new('1', (7, 5))
    im.putdata([(x + y) % 3 == 0 for y in range(5) for x in range(7)])
    im.save(d + '/g1.bmp', dpi=(254, 254))
    grey_pics.append('g1.bmp')
    bmp4(d + '/g4.bmp', 7, 5)
    grey_pics.append('g4.bmp')
    palette_image(7, 5).save(d + '/g8.bmp', dpi=(300, 300))
    grey_pics.append('g8.bmp')
    im = pattern_rgb(7, 5)
    im.putpixel((6, 4), (255, 255, 255))
    im.save(d + '/g24.bmp', dpi=(100, 100))
    grey_pics.append('g24.bmp')
    Image.new('RGB', (3, 2)).save(d + '/black.bmp')
    grey_pics.append('black.bmp')
    palette_image(201, 101, 64).save(d + '/g.gif')
    grey_pics.append('g.gif')
    pattern_rgb(16, 12).save(d + '/q95.jpg', quality=95, dpi=(200, 200))
    grey_pics.append('q95.jpg')
    buf = io.BytesIO()
    pattern_rgb(9, 4).save(buf, 'JPEG', quality=90)
    open(d + '/noapp0.jpg', 'wb').write(strip_app0(buf.getvalue()))
    grey_pics.append('noapp0.jpg')
    Image.new('L', (4000, 1), 128).save(d + '/wide.bmp', dpi=(0.0254, 0.0254))
    grey_pics.append('wide.bmp')
    # The 8-bit readers keep the palette index.
    palette_image(7, 5).save(d + '/i8.bmp', dpi=(300, 300))
    index_pics.append('i8.bmp')
    palette_image(4095, 2).save(d + '/w4095.bmp')
    index_pics.append('w4095.bmp')
    palette_image(8192, 1).save(d + '/w8192.bmp')
    im = Image.new('1', (13, 4))
    im.putdata([(x * y) % 3 == 1 for y in range(4) for x in range(13)])
    im.save(d + '/p1.pcx')
    index_pics.append('p1.pcx')
    palette_image(9, 6).save(d + '/p8.pcx')
    index_pics.append('p8.pcx')
    # 4 bits per pixel, one plane: two pixels a byte, a run of 3 pairs.
    rows = bytes((0x12, 0x34, 0x50)) + bytes((0xC3, 0xAB))
    pcx_raw(d + '/p4.pcx', 5, 2, 4, 1, rows, 3)
    # Encoding 0: bytes of 192 and more are pixels.
    pcx_raw(d + '/raw8.pcx', 4, 2, 8, 0, bytes((200, 193, 5, 0, 255, 192, 192, 1)), 4)
    for name in grey_pics:
        write_exp(d + '/' + name + '.exp', *grey_heights(d + '/' + name))
    for name in index_pics:
        if name.startswith('p4') or name.startswith('raw8'):
            continue
        write_exp(d + '/' + name + '.exp', *index_heights(d + '/' + name))


def dump(path):
    im = Image.open(path)
    w, h = im.size
    print(w, h, im.mode, *im.info.get('dpi', (0, 0)))
    data = im.getdata() if im.mode in ('P', 'L', '1') else im.convert('L').getdata()
    print(' '.join(str(int(v)) for v in data))


def grey_diff(pa, pb):
    assert len(pa) == len(pb)
    d = [abs(x - y) for x, y in zip(pa, pb)]
    return sum(d) / len(d), max(d)


def diff(a, b):
    pb = list(Image.open(b).convert('L').getdata())
    buf = io.BytesIO()
    Image.open(b).convert('RGB').save(buf, 'JPEG', quality=90)
    ref = list(Image.open(io.BytesIO(buf.getvalue())).convert('L').getdata())
    print('%.3f %d %.3f %d' % (grey_diff(list(Image.open(a).convert('L').getdata()), pb) + grey_diff(ref, pb)))


if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(sys.argv[2])
    elif sys.argv[1] == 'diff':
        diff(sys.argv[2], sys.argv[3])
    else:
        dump(sys.argv[2])
