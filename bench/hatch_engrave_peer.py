"""Peer of the hatch engraving benchmark.

relief W H          writes grey.raw (H x W little-endian i16, top row
                    first): a smooth photo-like grey picture, 0..255, whose
                    slopes a 90-degree V tool follows at 0.1 mm per pixel.
peer W H STEP DEPTH LinuxCNC's image-to-gcode on the same picture: a V tool
                    with flanks at 45 degrees, rows along X every STEP
                    pixels, DEPTH mm for black, straight moves, no
                    roughing; prints the seconds of its conversion (the
                    program goes to /dev/null).
"""
import io
import runpy
import sys
import time

import numpy as np


def relief(w, h):
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    g = 127.5 + 60 * np.sin(x / 97.0) * np.cos(y / 61.0) + 60 * np.sin((x + 2 * y) / 409.0)
    np.clip(np.rint(g), 0, 255).astype('<i2').tofile('grey.raw')


def peer(w, h, step, depth):
    ns = runpy.run_path('/usr/bin/image-to-gcode', run_name='image_to_gcode')
    ns['Gcode'].set_plane = lambda self, p: None
    a = np.fromfile('grey.raw', '<i2').reshape(h, w).astype(np.float32) / 255.0
    pixel = 0.1
    tool = ns['make_tool_shape'](ns['vee_common'](45), 2 * depth + 2 * pixel, pixel)
    image = a * depth - depth
    saved = sys.stdout
    sys.stdout = io.StringIO()
    t = time.perf_counter()
    try:
        ns['convert'](image, 'G21', tool, pixel, step, 3.0, 0.001, 600.0,
                      ns['convert_makers'][0](), None, False, ns['SimpleEntryCut'](600.0), 10000, 0, 0, 600.0)
    finally:
        sys.stdout = saved
    print('%.6f' % (time.perf_counter() - t))


if __name__ == '__main__':
    if sys.argv[1] == 'relief':
        relief(int(sys.argv[2]), int(sys.argv[3]))
    else:
        peer(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]))
