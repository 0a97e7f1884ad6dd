#!/usr/bin/env python3
"""Peer and input maker of the picture-to-relief benchmark.

  picture_relief_peer.py make W H DIR   writes DIR/big.bmp (24-bit) and
                                        DIR/big.jpg (quality 90) of W x H
  picture_relief_peer.py make8 W H FILE writes FILE, an 8-bit BMP of W x H
                                        with a grey palette
  picture_relief_peer.py peer FILE OUT  PIL's Image.open().convert("L") and
                                        the grey grid written as i16 with
                                        numpy behind a 128-byte header;
                                        prints the seconds
"""
import sys
import time

import numpy as np
from PIL import Image


def make(w, h, d):
    y, x = np.mgrid[0:h, 0:w]
    rgb = np.stack([(x * 7 + y) % 256, (x + y * 3) % 256, (x * y) % 256], axis=-1).astype(np.uint8)
    im = Image.fromarray(rgb, 'RGB')
    im.save(d + '/big.bmp')
    im.save(d + '/big.jpg', quality=90)


def make8(w, h, path):
    y, x = np.mgrid[0:h, 0:w]
    index = ((x * 7 + y * 3 + (x * y) // 5) % 256).astype(np.uint8)
    im = Image.fromarray(index, 'P')
    im.putpalette([v for g in range(256) for v in (g, g, g)])
    im.save(path)


def peer(path, out):
    # PIL imports its format plugins at the first open: done before the
    # clock starts, so that only the work is timed.
    Image.init()
    start = time.perf_counter()
    grey = np.asarray(Image.open(path).convert('L'), dtype=np.int16)
    with open(out, 'wb') as f:
        f.write(bytes(128))
        f.write(grey.astype('<i2').tobytes())
    print(time.perf_counter() - start)


if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
    elif sys.argv[1] == 'make8':
        make8(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
    else:
        peer(sys.argv[2], sys.argv[3])
