"""Oracle of the dot engraving and the picture engravings run from the
dialogs: pictures made with PIL, and the dots a two-tone picture must give,
computed from PIL's own pixels.

picture OUT KIND W H PPM   an 8-bit grey BMP of W x H pixels at PPM pixels
                           per metre; KIND twotone (black letters on
                           white), grey3 (three greys), flat (one grey),
                           white (all 255), photo (smooth greys).
dots PICTURE ORDER INVERT  the pixels that get a dot, in the order visited:
                           one line "row column" each; ORDER 1 walks the
                           columns, any other value the rows, alternating
                           directions; the threshold is the middle of the
                           picture's grey range, INVERT 1 mirrors the greys
                           in that range first.
"""
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont


def write(out, kind, w, h, ppm):
    y, x = np.mgrid[0:h, 0:w]
    if kind == 'twotone':
        im = Image.new('L', (w, h), 255)
        d = ImageDraw.Draw(im)
        try:
            font = ImageFont.truetype('/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf', int(h * 0.6))
        except OSError:
            font = ImageFont.load_default()
        d.text((2, h // 8), 'Qp', fill=0, font=font)
        d.rectangle([0, 0, w - 1, 1], fill=0)
        a = np.where(np.asarray(im) < 128, 0, 255)
    elif kind == 'grey3':
        a = np.where(x < w // 3, 0, np.where(x < 2 * w // 3, 100, 255))
    elif kind == 'flat':
        a = np.full((h, w), 128)
    elif kind == 'white':
        a = np.full((h, w), 255)
    else:
        a = 127.5 + 127.5 * np.sin(x / 9.0) * np.cos(y / 7.0)
        a[0, 0], a[0, 1] = 0, 255
    im = Image.fromarray(np.clip(np.rint(a), 0, 255).astype(np.uint8), 'L')
    dpi = ppm * 0.0254
    im.save(out, dpi=(dpi, dpi))
    # PIL rounds the resolution through dpi: put the exact pixels per metre.
    with open(out, 'r+b') as f:
        f.seek(38)
        f.write(int(ppm).to_bytes(4, 'little') * 2)


def dots(picture, order, invert):
    g = np.asarray(Image.open(picture).convert('L'), dtype=np.int64)
    lo, hi = int(g.min()), int(g.max())
    if invert:
        g = hi + lo - g
    t = (lo + hi) // 2
    rows, cols = g.shape
    out = []
    if order == 1:
        for c in range(cols):
            rs = range(rows) if c % 2 == 0 else range(rows - 1, -1, -1)
            out += [(r, c) for r in rs if g[r, c] > t]
    else:
        for r in range(rows):
            cs = range(cols) if r % 2 == 0 else range(cols - 1, -1, -1)
            out += [(r, c) for c in cs if g[r, c] > t]
    for r, c in out:
        print(r, c)


if __name__ == '__main__':
    if sys.argv[1] == 'picture':
        write(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]))
    else:
        dots(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
