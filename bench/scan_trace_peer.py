"""Peers of the scan tracer benchmarks.

raster W H        writes scan.raw (rows of W/8 bytes, 1 black) and scan.pbm:
                  a tile of text at 600 dpi (PIL) repeated over W x H.
potrace PBM       traces the PBM with potrace (polygons, every speck) and
                  prints the seconds it took.
dilate W H        scipy.ndimage.binary_dilation of scan.raw with a 3 x 3
                  square; prints the seconds (unpacking not counted).
"""
import subprocess
import sys
import time

import numpy as np


def raster(w, h):
    from PIL import Image, ImageDraw, ImageFont
    font = ImageFont.truetype('/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf', 120)
    tw, th = 2000, 400
    tile = Image.new('1', (tw, th), 1)
    d = ImageDraw.Draw(tile)
    d.text((20, 20), 'Raster 4096 &Qg', font=font, fill=0)
    d.text((40, 200), 'Vektor @ 1:50', font=font, fill=0)
    t = ~np.array(tile, dtype=bool)
    rows = np.packbits(np.tile(t, (1, w // tw + 1))[:, :w], axis=1)
    with open('scan.raw', 'wb') as raw, open('scan.pbm', 'wb') as pbm:
        pbm.write(b'P4\n%d %d\n' % (w, h))
        for y in range(h):
            b = rows[y % th].tobytes()
            raw.write(b)
            pbm.write(b)


def run_potrace(pbm):
    t = time.perf_counter()
    subprocess.run(['potrace', '-b', 'geojson', '-t', '0', '-a', '0', '-o', '/dev/null', pbm], check=True)
    print('%.6f' % (time.perf_counter() - t))


def dilate(w, h):
    from scipy import ndimage
    a = np.unpackbits(np.fromfile('scan.raw', dtype=np.uint8)).reshape(h, w).astype(bool)
    t = time.perf_counter()
    ndimage.binary_dilation(a, structure=np.ones((3, 3), dtype=bool))
    print('%.6f' % (time.perf_counter() - t))


if __name__ == '__main__':
    if sys.argv[1] == 'raster':
        raster(int(sys.argv[2]), int(sys.argv[3]))
    elif sys.argv[1] == 'potrace':
        run_potrace(sys.argv[2])
    else:
        dilate(int(sys.argv[2]), int(sys.argv[3]))
