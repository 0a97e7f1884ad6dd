#!/usr/bin/python3
"""PNG pictures for the picture-to-relief tests, written by PIL, each beside
a picture of the same pixels in a format the relief import read before
(BMP), so that a PNG must give the relief that picture gives.

  png_relief.py make DIR   writes into DIR:
    l8.png / l8.bmp        8-bit grey, 300 dpi
    la.png                 the same grey with an alpha channel
    b1.png / b1.bmp        1 bit, beside the same pixels as 8-bit grey 0/255
    p8.png / p8.bmp        a 256-colour palette
    rgb.png / rgb.bmp      true colour with a white pixel, no resolution
    rgba.png               the same colours with an alpha channel
    rgbi.png               the same colours interlaced (ImageMagick)
    nWxH.png, nWxHi.png    small colour pictures (1 x 1 to 17 x 13, some
                           interlace passes empty) and their interlaced twins
    l16.png, l16.exp       16-bit grey, 200 dpi; l16.exp: "w h" and the
                           heights, 100 x grey with grey = sample / 257,
                           rounded (numpy), top row first
    rgb16.png, rgb16.exp   16-bit colour (written by ImageMagick: PIL writes
                           no 16-bit colour; read back to the sample);
                           rgb16.exp: "w h" and the heights of the grey rule
                           at full precision, 100 x (r wr + g wg + b wb) /
                           257 with the single-precision weights 0.3, 0.59,
                           0.11 summed in double, rounded half away from zero
"""
import os
import subprocess
import sys

import numpy as np
from PIL import Image


def pattern_rgb(w, h):
    im = Image.new('RGB', (w, h))
    im.putdata([((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y * 13 + 7) % 256)
                for y in range(h) for x in range(w)])
    return im


SMALL_SIZES = [(1, 1), (2, 3), (7, 1), (1, 7), (4, 4), (5, 9), (17, 13)]


def make(d):
    grey = Image.new('L', (7, 5))
    grey.putdata([(x * 41 + y * 23) % 256 for y in range(5) for x in range(7)])
    grey.putpixel((6, 4), 255)
    grey.save(d + '/l8.png', dpi=(300, 300))
    grey.save(d + '/l8.bmp', dpi=(300, 300))
    la = Image.merge('LA', (grey, Image.new('L', grey.size, 77)))
    la.save(d + '/la.png', dpi=(300, 300))

    bits = Image.new('1', (13, 4))
    bits.putdata([(x * y) % 3 == 1 for y in range(4) for x in range(13)])
    bits.save(d + '/b1.png', dpi=(300, 300))
    bits.convert('L').save(d + '/b1.bmp', dpi=(300, 300))

    pal = Image.new('P', (9, 6))
    entries = []
    for i in range(256):
        entries += [(i * 53) % 256, (i * 97 + 13) % 256, (255 - i * 7) % 256]
    pal.putpalette(entries)
    pal.putdata([(x * 7 + y * 29) % 256 for y in range(6) for x in range(9)])
    pal.save(d + '/p8.png', dpi=(300, 300))
    pal.save(d + '/p8.bmp', dpi=(300, 300))

    rgb = pattern_rgb(8, 5)
    rgb.putpixel((7, 4), (255, 255, 255))
    rgb.save(d + '/rgb.png')
    rgb.save(d + '/rgb.bmp', dpi=(72, 72))
    rgba = rgb.copy()
    rgba.putalpha(128)
    rgba.save(d + '/rgba.png')
    # The same colours interlaced, and small pictures whose interlace passes
    # are partly empty, each beside its interlaced twin (ImageMagick, one
    # process for all of them).
    plain, interlaced = d + '/plain', d + '/interlaced'
    os.makedirs(plain)
    os.makedirs(interlaced)
    names = {'rgb.png': 'rgbi.png'}
    rgb.save(plain + '/rgb.png')
    for w, h in SMALL_SIZES:
        name = 'n%dx%d' % (w, h)
        pattern_rgb(w, h).save(d + '/' + name + '.png')
        pattern_rgb(w, h).save(plain + '/' + name + '.png')
        names[name + '.png'] = name + 'i.png'
    subprocess.run(['/usr/bin/mogrify', '-path', interlaced, '-interlace', 'PNG', '-define', 'png:format=png24']
                   + [plain + '/' + n for n in names], check=True)
    for src, out in names.items():
        os.replace(interlaced + '/' + src, d + '/' + out)
        with open(d + '/' + out, 'rb') as f:
            head = f.read(29)
        assert head[24:26] == b'\x08\x02' and head[28] == 1, 'not an interlaced 8-bit RGB PNG: ' + out
        os.remove(plain + '/' + src)
    os.rmdir(plain)
    os.rmdir(interlaced)

    w, h = 9, 4
    samples = np.array([(x * 7919 + y * 104729) % 65536 for y in range(h) for x in range(w)], dtype=np.uint16)
    samples[0] = 0
    samples[-1] = 65535
    samples[1] = 257 * 200
    deep = Image.frombytes('I;16', (w, h), samples.astype('<u2').tobytes())
    deep.save(d + '/l16.png', dpi=(200, 200))
    back = np.array(Image.open(d + '/l16.png')).astype(np.int64).ravel()
    assert (back == samples.astype(np.int64)).all()
    heights = np.floor(samples.astype(np.float64) * 100.0 / 257.0 + 0.5).astype(int)
    with open(d + '/l16.exp', 'w') as f:
        f.write('%d %d\n' % (w, h))
        f.write(' '.join(str(v) for v in heights) + '\n')
    make_deep_colour(d)


def make_deep_colour(d):
    w, h = 23, 11
    rng = np.random.default_rng(273)
    samples = rng.integers(0, 65536, size=(h, w, 3), dtype=np.uint64).astype(np.uint16)
    # The extremes and steps that the high byte alone loses.
    samples[0, 0] = (0, 0, 0)
    samples[0, 1] = (65535, 65535, 65535)
    samples[0, 2] = (255, 255, 255)
    samples[0, 3] = (256, 0, 0)
    samples[0, 4] = (0, 257 * 128 + 200, 0)
    samples[0, 5] = (1, 2, 3)
    raw = d + '/rgb16.raw'
    with open(raw, 'wb') as f:
        f.write(samples.astype('>u2').tobytes())
    out = d + '/rgb16.png'
    subprocess.run(['/usr/bin/convert', '-size', '%dx%d' % (w, h), '-depth', '16', '-endian', 'MSB',
                    'rgb:' + raw, 'PNG48:' + out], check=True)
    back = subprocess.run(['/usr/bin/convert', out, '-depth', '16', '-endian', 'MSB', 'rgb:-'],
                          check=True, capture_output=True).stdout
    assert back == samples.astype('>u2').tobytes(), 'ImageMagick changed the samples'
    os.remove(raw)
    with open(out, 'rb') as f:
        head = f.read(26)
    assert head[24] == 16 and head[25] == 2, 'not a 16-bit RGB PNG'

    wr, wg, wb = (float(np.float32(v)) for v in (0.3, 0.59, 0.11))
    s = samples.astype(np.float64)
    grey = (s[:, :, 0] * wr + s[:, :, 1] * wg + s[:, :, 2] * wb) * 100.0 / 257.0
    low = np.floor(grey)
    heights = np.where(grey - low >= 0.5, low + 1, low).astype(int)
    with open(d + '/rgb16.exp', 'w') as f:
        f.write('%d %d\n' % (w, h))
        f.write(' '.join(str(v) for v in heights.ravel()) + '\n')


if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(sys.argv[2])
