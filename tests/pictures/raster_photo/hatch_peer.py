"""Peer of the hatch engraving tests: a portrait made with PIL, and the NC
program LinuxCNC's image-to-gcode makes of it.

portrait PATH W H       an 8-bit grey BMP of W x H pixels at 0.1 mm (10000
                        pixels per metre): a smooth face (head, eyes, nose,
                        mouth) blurred so that no slope is steeper than one
                        grey step per 0.01 mm, i.e. 45 degrees at 0.01 mm
                        per grey step.
peer PATH NC STEP DEPTH image-to-gcode's program of the picture into NC: a V
                        tool of 90 degrees (flanks at 45), rows along X every
                        STEP pixels, depth DEPTH mm for black, the picture
                        padded with white by the tool's size (its "expand"
                        option) so that the rows run over the whole picture,
                        no roughing, straight moves only. Prints "tool N" (the
                        tool shape's size in pixels).
peer PATH NC STEP DEPTH flat
                        the same with a flat tool one pixel wide: the depth
                        of each pixel itself (the line cut's peer).
"""
import io
import os
import runpy
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter


def portrait(path, w, h):
    im = Image.new('L', (w, h), 255)
    d = ImageDraw.Draw(im)
    cx, cy = w / 2, h / 2
    d.ellipse([cx - 0.32 * w, cy - 0.42 * h, cx + 0.32 * w, cy + 0.42 * h], fill=150)  # head
    for ex in (-0.13, 0.13):
        d.ellipse([cx + ex * w - 0.06 * w, cy - 0.14 * h - 0.04 * h, cx + ex * w + 0.06 * w, cy - 0.14 * h + 0.04 * h],
                  fill=60)  # eyes
    d.polygon([(cx, cy - 0.06 * h), (cx - 0.04 * w, cy + 0.1 * h), (cx + 0.04 * w, cy + 0.1 * h)], fill=110)  # nose
    d.ellipse([cx - 0.14 * w, cy + 0.18 * h, cx + 0.14 * w, cy + 0.26 * h], fill=80)  # mouth
    a = np.asarray(im.filter(ImageFilter.GaussianBlur(6)), dtype=np.float64)
    # No step between neighbours above 8 grey values: the V tool reaches
    # every pixel, so the tool envelope is the picture itself.
    for _ in range(200):
        gx = np.abs(np.diff(a, axis=1)).max()
        gy = np.abs(np.diff(a, axis=0)).max()
        if max(gx, gy) <= 8:
            break
        a = np.asarray(Image.fromarray(a.astype(np.uint8)).filter(ImageFilter.GaussianBlur(2)), dtype=np.float64)
    out = Image.fromarray(np.clip(np.rint(a), 0, 255).astype(np.uint8), 'L')
    out.save(path, dpi=(254, 254))
    # PIL writes 'L' BMPs with a grey palette: index = grey value.


def peer(path, nc, step, depth, flat=False):
    ns = runpy.run_path('/usr/bin/image-to-gcode', run_name='image_to_gcode')
    # Straight moves only: with a plane chosen the writer fits arcs in it,
    # which are the same cut in another encoding.
    ns['Gcode'].set_plane = lambda self, p: None
    im = Image.open(path).convert('L')
    w, h = im.size
    nim = np.asarray(im, dtype=np.float32) / 255.0
    pixel = 0.1
    tool_diameter = 2 * depth + 2 * pixel  # the cone as wide as the deepest cut
    if flat:
        tool = ns['make_tool_shape'](ns['endmill'], pixel, pixel)
    else:
        tool = ns['make_tool_shape'](ns['vee_common'](45), tool_diameter, pixel)
    tw, th = tool.shape
    padded = np.ones((h + 2 * tw, w + 2 * th), dtype=np.float32)
    padded[tw:tw + h, th:th + w] = nim
    image = padded * depth - depth
    saved = sys.stdout
    buf = io.StringIO()
    sys.stdout = buf
    try:
        ns['convert'](image, 'G21', tool, pixel, step, 3.0, 0.001, 600.0,
                      ns['convert_makers'][0](), None, False, ns['SimpleEntryCut'](600.0), 10000, 0, 0, 600.0)
    finally:
        sys.stdout = saved
    with open(nc, 'w') as f:
        f.write(buf.getvalue())
    print('tool %d' % tw)


def main():
    if len(sys.argv) >= 5 and sys.argv[1] == 'portrait':
        portrait(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif len(sys.argv) >= 6 and sys.argv[1] == 'peer':
        peer(sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5]), sys.argv[6:7] == ['flat'])
    else:
        raise SystemExit(__doc__)


main()
