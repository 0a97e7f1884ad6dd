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
    l16.png, l16.exp       16-bit grey, 200 dpi; l16.exp: "w h" and the
                           heights, 100 x grey with grey = sample / 257,
                           rounded (numpy), top row first
"""
import sys

import numpy as np
from PIL import Image


def pattern_rgb(w, h):
    im = Image.new('RGB', (w, h))
    im.putdata([((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y * 13 + 7) % 256)
                for y in range(h) for x in range(w)])
    return im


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


if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(sys.argv[2])
