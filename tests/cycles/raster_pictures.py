#!/usr/bin/python3
"""Pictures of the rhinestone raster tests, written by PIL.

  raster_pictures.py DIR   writes into DIR:
    two.bmp    40 x 20, 8-bit grey: blocks of 5 x 4 pixels alternating
               between the greys 60 and 200
    greys.gif  16 x 8, grey: grey 17 * ((x + 2 y) mod 16)
"""
import sys

from PIL import Image


def main():
    out = sys.argv[1]
    two = Image.new('L', (40, 20))
    for y in range(20):
        for x in range(40):
            two.putpixel((x, y), 60 if (x // 5 + y // 4) % 2 == 0 else 200)
    two.save(out + '/two.bmp')
    greys = Image.new('L', (16, 8))
    for y in range(8):
        for x in range(16):
            greys.putpixel((x, y), 17 * ((x + 2 * y) % 16))
    greys.save(out + '/greys.gif')


if __name__ == '__main__':
    main()
