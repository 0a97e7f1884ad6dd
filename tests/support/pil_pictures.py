#!/usr/bin/python3
"""Picture fixtures written, and pictures read, by PIL: the independent
reader the picture tests compare against.

  pil_pictures.py fixtures DIR   writes the fixture pictures into DIR, each
                                 with what PIL reads from it in NAME.pil
  pil_pictures.py dump FILE      prints what PIL reads from FILE

The dump is one "key value value ..." line each: size (w h), mode, rgb (one
RRGGBB per pixel, rows top first), and for palette pictures index and
palette (RRGGBB per entry). The greys the tests expect come with pictures
of up to 4096 pixels: grey
(trunc of the weighted sum with the single-precision weights 0.3, 0.59,
0.11) and grey100 (the same times 100), and the greys of pictures read as
reliefs, rounded to the nearest whole number: reliefgrey and
reliefgrey100; the 15- and 16-bit BMPs, built
here byte by byte, get the fixed-weight greys of their words in a line
"wordgrey" of NAME.txt.
"""
import math
import struct
import sys

from PIL import Image

W, H = 7, 5  # an odd width, so BMP rows are padded


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


WEIGHTS = (f32(0.3), f32(0.59), f32(0.11))


def grey(rgb, scale=1.0):
    r, g, b = rgb
    s = r * WEIGHTS[0] + g * WEIGHTS[1] + b * WEIGHTS[2]
    return int(s * scale)


def relief_grey(rgb, scale=1.0):
    r, g, b = rgb
    s = r * WEIGHTS[0] + g * WEIGHTS[1] + b * WEIGHTS[2]
    return int(math.floor(s * scale + 0.5))


def colours():
    """Pixels with every channel running through its range."""
    out = []
    for y in range(H):
        for x in range(W):
            out.append(((37 * x + 11 * y) % 256, (53 * y + 7 * x) % 256, (255 - 29 * x - 41 * y) % 256))
    out[0] = (255, 255, 255)
    out[1] = (0, 0, 0)
    return out


def bmp(path, bpp, rows, palette=(), compression=0, masks=()):
    """An uncompressed BMP from rows of packed bytes, top row first."""
    stride = (W * bpp + 31) // 32 * 4
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)
    extra = b''.join(struct.pack('<I', m) for m in masks)
    off = 14 + 40 + len(extra) + len(pal)
    data = b''.join(r + b'\0' * (stride - len(r)) for r in reversed(rows))
    head = struct.pack('<2sIHHI', b'BM', off + len(data), 0, 0, off)
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, bpp, compression, len(data), 2835, 2835, len(palette), 0)
    with open(path, 'wb') as f:
        f.write(head + info + extra + pal + data)


def fixtures(folder):
    px = colours()
    rgb = Image.new('RGB', (W, H))
    rgb.putdata(px)
    rgb.save(folder + '/bmp24.bmp')
    rgba = rgb.convert('RGBA')
    rgba.save(folder + '/bmp32.bmp')
    mono = Image.new('1', (W, H))
    mono.putdata([255 if (x + y) % 3 else 0 for y in range(H) for x in range(W)])
    mono.save(folder + '/bmp1.bmp')
    pal = [(13 * k, 255 - 12 * k, (90 * k) % 256) for k in range(20)]
    indexed = Image.new('P', (W, H))
    indexed.putpalette([c for e in pal for c in e])
    indexed.putdata([(3 * x + 5 * y) % 20 for y in range(H) for x in range(W)])
    indexed.save(folder + '/bmp8.bmp')
    indexed.save(folder + '/pic.gif')
    rgb.save(folder + '/pic.jpg', quality=90)
    # 4 bits: sixteen palette entries, two pixels a byte.
    pal16 = [(17 * k, 255 - 17 * k, (60 * k) % 256) for k in range(16)]
    idx4 = [[(x + 2 * y) % 16 for x in range(W)] for y in range(H)]
    rows = []
    for r in idx4:
        r = r + [0]
        rows.append(bytes((r[i] << 4) | r[i + 1] for i in range(0, W, 2)))
    bmp(folder + '/bmp4.bmp', 4, rows, pal16)
    # 15 bits (5-5-5, no bit fields) and 16 bits (5-6-5 bit fields).
    for name, bits in (('bmp15', 15), ('bmp16', 16)):
        words = []
        for y in range(H):
            for x in range(W):
                r5, b5 = (5 * x + 3 * y) % 32, (7 * y + x) % 32
                g = (9 * x + 4 * y) % (32 if bits == 15 else 64)
                words.append((r5 << 10 | g << 5 | b5) if bits == 15 else (r5 << 11 | g << 5 | b5))
        rows = [b''.join(struct.pack('<H', w) for w in words[y * W:(y + 1) * W]) for y in range(H)]
        if bits == 15:
            bmp(folder + '/' + name + '.bmp', 16, rows)
        else:
            bmp(folder + '/' + name + '.bmp', 16, rows, compression=3, masks=(0xF800, 0x07E0, 0x001F))
        with open(folder + '/' + name + '.txt', 'w') as f:
            f.write('wordgrey ' + ' '.join(str(wordgrey(w, bits)) for w in words) + '\n')
    for name in ('bmp1.bmp', 'bmp4.bmp', 'bmp8.bmp', 'bmp15.bmp', 'bmp16.bmp', 'bmp24.bmp', 'bmp32.bmp',
                 'pic.gif', 'pic.jpg'):
        with open(folder + '/' + name + '.pil', 'w') as f:
            f.write(dump(folder + '/' + name))


def wordgrey(w, bits):
    b = (w & 31) * 8
    if bits == 15:
        g, r = ((w >> 5) & 31) * 8, ((w >> 10) & 31) * 8
    else:
        g, r = ((w >> 5) & 63) * 4, ((w >> 11) & 31) * 8
    return 11 * b + 59 * g + 30 * r


def dump(path):
    im = Image.open(path)
    im.load()
    out = ['size %d %d' % im.size, 'mode ' + im.mode]
    px = list(im.convert('RGB').getdata())
    out.append('rgb ' + ' '.join('%02X%02X%02X' % p for p in px))
    if len(px) <= 4096:
        out.append('grey ' + ' '.join(str(grey(p)) for p in px))
        out.append('grey100 ' + ' '.join(str(grey(p, 100.0)) for p in px))
        out.append('reliefgrey ' + ' '.join(str(relief_grey(p)) for p in px))
        out.append('reliefgrey100 ' + ' '.join(str(relief_grey(p, 100.0)) for p in px))
    if im.mode == 'P':
        out.append('index ' + ' '.join(str(v) for v in im.getdata()))
        pal = im.getpalette()
        out.append('palette ' + ' '.join('%02X%02X%02X' % tuple(pal[3 * k:3 * k + 3]) for k in range(len(pal) // 3)))
    if im.mode == '1':
        out.append('index ' + ' '.join('1' if v else '0' for v in im.getdata()))
    return '\n'.join(out) + '\n'


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == 'fixtures':
        fixtures(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == 'dump':
        sys.stdout.write(dump(sys.argv[2]))
    else:
        sys.exit(__doc__)
