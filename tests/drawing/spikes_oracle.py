#!/usr/bin/env python3
"""Independent check of the spike removal on 13-byte record files.

spikes IN OUT D   every point of OUT lies on the polyline of IN, and the
                  Hausdorff distance between the two is at most D
Prints OK or the first difference.
"""
import struct
import sys

from shapely.geometry import MultiLineString, Point

REC = struct.Struct('<Bfff')


def read(path):
    data = open(path, 'rb').read()
    return [REC.unpack_from(data, i) for i in range(0, len(data) - len(data) % 13, 13)]


def lines(recs):
    out, cur = [], []
    for k, x, y, _ in recs:
        if k == 11:
            if len(cur) > 1:
                out.append(cur)
            cur = [(x, y)]
        elif k in (10, 12):
            cur.append((x, y))
    if len(cur) > 1:
        out.append(cur)
    return out


def main():
    _, cmd, a, b, d = sys.argv
    d = float(d)
    src = MultiLineString(lines(read(a)))
    dst_lines = lines(read(b))
    for line in dst_lines:
        for p in line:
            if src.distance(Point(p)) > 1e-4:
                print('point off the input', p)
                return
    dst = MultiLineString(dst_lines)
    h = src.hausdorff_distance(dst)
    if h > d + 1e-4:
        print('hausdorff', h, '>', d)
        return
    print('OK')


main()
