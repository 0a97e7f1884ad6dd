#!/usr/bin/env python3
"""An independent reading of measured point lists, written from the rules.

usage: point_list.py text.txt kind rule fx fy fz out.vec out.state

kind: contour (joining rules 1..5) or grid (1 rows, 2 columns).
Writes the 13-byte records (kind u8, x, y, value f32) the list must give
and "state count contours" into out.state (a list without any point
is a format error, state 3). Lines end at LF, CR or CR LF;
only the first 255 characters of a line count. Numbers are runs of
"+-.0123456789Ee"; the test lists hold only well-formed ones.
"""
import math
import re
import struct
import sys

import numpy as np

NUMBER_RUN = re.compile(r'[-+.0-9Ee]+')
WELL_FORMED = re.compile(r'[+-]?(\d+\.?\d*|\.\d+)([Ee][+-]?\d+)?$')


def lines_of(data):
    for line in re.split(rb'\r\n|\r|\n', data):
        yield line[:255].decode('latin-1')


def parse(line):
    numbers, mark = [], False
    while line and len(numbers) < 3:
        if line.startswith(' '):
            line = line[1:]
        elif line.startswith('M'):
            line, mark = line[3:], True
        elif line.startswith('NEWROW'):
            line, mark = line[6:], True
        elif line.startswith('N'):
            line = line[1:]
        else:
            m = NUMBER_RUN.search(line)
            if not m:
                break
            line = line[m.end() + 1:]
            if not WELL_FORMED.match(m.group(0)) or math.isinf(float(m.group(0))):
                break
            numbers.append(float(m.group(0)))
    return numbers, mark


def continues(kind, rule, x, y, px, py):
    """True: the contour goes on; False: a new one; None: nothing written."""
    if kind == 'grid':
        return {1: abs(y - py) < 0.001, 2: abs(x - px) < 0.001}.get(rule)
    return {1: True, 2: x >= px, 3: x <= px, 4: y >= py, 5: y <= py}.get(rule)


def main():
    text, kind, rule = sys.argv[1], sys.argv[2], int(sys.argv[3])
    factors = [float(np.float32(float(v))) for v in sys.argv[4:7]]
    data = open(text, 'rb').read()
    records, state, contours = [], 0, 0
    if len(data) < 2:
        state = 2
    else:
        pending, px, py = True, 0.0, 0.0
        for line in lines_of(data):
            if line == '':
                continue
            numbers, mark = parse(line)
            pending = pending or mark
            if len(numbers) < 3:
                if not pending:
                    state = 3
                    break
                continue
            x, y, z = (float(np.float32(numbers[k] * factors[k])) for k in range(3))
            moved = abs(x - px) > 0.001 or abs(y - py) > 0.001
            start, write = pending, pending
            if not pending and moved:
                c = continues(kind, rule, x, y, px, py)
                if c is not None:
                    start, write = not c, True
            if write:
                if start:
                    records.append(struct.pack('<Bfff', 11, x, y, 0.0))
                    contours += 1
                records.append(struct.pack('<Bfff', 12, x, y, z))
                px, py, pending = x, y, False
        if state == 0 and contours == 0:
            state = 3
    with open(sys.argv[7], 'wb') as f:
        f.write(b''.join(records))
    with open(sys.argv[8], 'w') as f:
        f.write('%d %d %d\n' % (state, 0 if state else len(records), contours))


if __name__ == '__main__':
    main()
