#!/usr/bin/env python3
"""Peer of the relief milling benchmark: LinuxCNC's image-to-gcode on the
same picture, and the statistics of a G-code program from rs274's
canonical moves.

usage: relief_milling_peer.py run picture.png pixel_size depth ball_diameter pixelstep out.ngc
       relief_milling_peer.py stats program.ngc feed_mm_per_min
       relief_milling_peer.py walls size out.png
       relief_milling_peer.py calls program.ngc calls.txt

run: image-to-gcode's options are asked in a Tk window; its source runs
here with its ui function replaced by one that returns the options (mm,
ball end, rows pattern, alternating scans, the picture normalised, white
high), and its main writes the program to out.ngc. Prints the seconds.
stats: rs274 -g reads the program; prints "feeds length_mm minutes zmin
zmax" of its STRAIGHT_FEED moves at the given feed rate.
calls: rs274's canonical calls of the program written to calls.txt.
walls: a grey picture of size x size pixels at 0.25 mm a pixel (its pHYs
chunk says 4000 pixels a metre) as a user imports one: soft waves of grey
20-60 and, in every tile of 100 pixels, a raised square (grey 200), a ring
(grey 150), block letters turned 45 degrees (grey 255) and a dome, all but
the dome with upright walls.
"""
import io
import os
import re
import subprocess
import sys
import tempfile
import time


def run(picture, pixel_size, depth, diameter, pixelstep, out):
    src = open('/usr/bin/image-to-gcode').read()
    src = src.replace("if __name__ == '__main__':", "if False:")
    options = dict(invert=False, normalize=True, expand=0, pixel_size=float(pixel_size), depth=float(depth),
                   pixelstep=int(pixelstep), tool_diameter=float(diameter), safety_height=1.0, tool_type=0,
                   tolerance=0.001, feed_rate=1000, plunge_feed_rate=300, units=1, pattern=0, converter=2,
                   bounded=0, contact_angle=45, spindle_speed=10000, roughing_offset=0, roughing_depth=0)
    scope = {'__name__': 'image_to_gcode_peer'}
    sys.argv = ['/usr/bin/image-to-gcode', picture]
    exec(compile(src, '/usr/bin/image-to-gcode', 'exec'), scope)
    scope['ui'] = lambda im, nim, name: options
    buf = io.StringIO()
    old = sys.stdout
    sys.stdout = buf
    start = time.perf_counter()
    try:
        scope['main']()
    finally:
        sys.stdout = old
    seconds = time.perf_counter() - start
    open(out, 'w').write(buf.getvalue())
    print('%.3f' % seconds)


NUM = r'(-?[0-9.]+(?:e-?[0-9]+)?)'


def canonical(program):
    """rs274's canonical calls of the program (tools 1-3 as the benchmarks set them)."""
    # rs274 runs in a scratch folder: the program by its full name.
    program = os.path.abspath(program)
    with tempfile.TemporaryDirectory() as d:
        tools = os.path.join(d, 'tools.tbl')
        open(tools, 'w').write('T1 P1 D6.0 Z0\nT2 P2 D2.0 Z0\nT3 P3 D2.0 Z0\n')
        calls = os.path.join(d, 'calls.txt')
        subprocess.run(['rs274', '-g', '-t', tools, program, calls], cwd=d, env=dict(os.environ, HOME=d),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        return open(calls, encoding='latin-1').read() if os.path.exists(calls) else ''


def stats(program, feed):
    feed = float(feed)
    text = canonical(program)
    pos = None
    n, length, zmin, zmax = 0, 0.0, 1e30, -1e30
    move = re.compile(r'(STRAIGHT_TRAVERSE|STRAIGHT_FEED)\(\s*' + NUM + r',\s*' + NUM + r',\s*' + NUM)
    for m in move.finditer(text):
        p = (float(m.group(2)), float(m.group(3)), float(m.group(4)))
        if m.group(1) == 'STRAIGHT_FEED' and pos is not None:
            n += 1
            length += sum((a - b) ** 2 for a, b in zip(p, pos)) ** 0.5
            zmin, zmax = min(zmin, p[2]), max(zmax, p[2])
        pos = p
    print('%d %.3f %.3f %.4f %.4f' % (n, length, length / feed, zmin, zmax))


# Block letters on a grid of 5 x 7 units: rectangles (x1, y1, x2, y2), y
# downwards.
LETTERS = {
    'T': [(0, 0, 5, 1), (2, 1, 3, 7)],
    'L': [(0, 0, 1, 7), (1, 6, 5, 7)],
    'E': [(0, 0, 1, 7), (1, 0, 5, 1), (1, 3, 4, 4), (1, 6, 5, 7)],
    'H': [(0, 0, 1, 7), (4, 0, 5, 7), (1, 3, 4, 4)],
}


def walls(size, out):
    import math
    from PIL import Image, ImageDraw
    size = int(size)
    im = Image.new('L', (size, size))
    im.putdata([int(40 + 20 * math.sin(x / 17.0) * math.cos(y / 23.0)) for y in range(size) for x in range(size)])
    d = ImageDraw.Draw(im)
    unit = 2.6
    c45 = math.cos(math.pi / 4)
    tiles = [(tx, ty) for ty in range(0, size, 100) for tx in range(0, size, 100)]
    for tx, ty in tiles:
        d.rectangle((tx + 8, ty + 8, tx + 40, ty + 40), fill=200)
        cx, cy = tx + 72, ty + 26
        d.ellipse((cx - 16, cy - 16, cx + 16, cy + 16), fill=150)
        d.ellipse((cx - 10, cy - 10, cx + 10, cy + 10), fill=40)
        # The letters T L E H turned 45 degrees about their middles.
        for k, letter in enumerate('TLEH'):
            mx, my = tx + 13 + 24 * k, ty + 64
            for x1, y1, x2, y2 in LETTERS[letter]:
                pts = []
                for px, py in ((x1, y1), (x2, y1), (x2, y2), (x1, y2)):
                    u, v = (px - 2.5) * unit, (py - 3.5) * unit
                    pts.append((mx + (u - v) * c45, my + (u + v) * c45))
                d.polygon(pts, fill=255)
    # A dome in each tile's lower right.
    px = im.load()
    for tx, ty in tiles:
        for y in range(ty + 82, min(ty + 100, size)):
            for x in range(tx + 78, min(tx + 100, size)):
                r = math.hypot(x - tx - 89, y - ty - 91) / 9.0
                if r < 1:
                    px[x, y] = max(px[x, y], int(40 + 120 * math.sqrt(1 - r * r)))
    im.save(out, dpi=(101.6, 101.6))


if __name__ == '__main__':
    if len(sys.argv) == 8 and sys.argv[1] == 'run':
        run(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == 'stats':
        stats(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == 'walls':
        walls(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == 'calls':
        open(sys.argv[3], 'w', encoding='latin-1').write(canonical(sys.argv[2]))
    else:
        raise SystemExit(__doc__)
