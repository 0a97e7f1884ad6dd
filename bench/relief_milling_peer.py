#!/usr/bin/env python3
"""Peer of the relief milling benchmark: LinuxCNC's image-to-gcode on the
same picture, and the statistics of a G-code program from rs274's
canonical moves.

usage: relief_milling_peer.py run picture.png pixel_size depth ball_diameter pixelstep out.ngc
       relief_milling_peer.py stats program.ngc feed_mm_per_min

run: image-to-gcode's options are asked in a Tk window; its source runs
here with its ui function replaced by one that returns the options (mm,
ball end, rows pattern, alternating scans, the picture normalised, white
high), and its main writes the program to out.ngc. Prints the seconds.
stats: rs274 -g reads the program; prints "feeds length_mm minutes zmin
zmax" of its STRAIGHT_FEED moves at the given feed rate.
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


def stats(program, feed):
    feed = float(feed)
    # rs274 runs in a scratch folder: the program by its full name.
    program = os.path.abspath(program)
    with tempfile.TemporaryDirectory() as d:
        tools = os.path.join(d, 'tools.tbl')
        open(tools, 'w').write('T1 P1 D6.0 Z0\nT2 P2 D2.0 Z0\nT3 P3 D2.0 Z0\n')
        calls = os.path.join(d, 'calls.txt')
        subprocess.run(['rs274', '-g', '-t', tools, program, calls], cwd=d, env=dict(os.environ, HOME=d),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        text = open(calls, encoding='latin-1').read() if os.path.exists(calls) else ''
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


if __name__ == '__main__':
    if len(sys.argv) == 8 and sys.argv[1] == 'run':
        run(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == 'stats':
        stats(*sys.argv[2:])
    else:
        raise SystemExit(__doc__)
