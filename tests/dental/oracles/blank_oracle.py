#!/usr/bin/env python3
"""The dental blank held against shapely's: how far the contours of a work
file lie from the blank's outline, offset by a distance.

usage: blank_oracle.py OUT QUERY...
Each query is one argument, words separated by ':'
  FILE:rect:X:Y:D      the X x Y rectangle centred on the origin
  FILE:ellipse:X:Y:D   the ellipse with the diameters X and Y about the origin
D buffers the blank (negative: inwards, round joins; 0: the outline
itself). OUT gets one line per query: the symmetric Hausdorff distance
between the boundary and the file's contours, and the number of contours.
Files are 13-byte records: kind, x, y, value (little-endian floats).
"""
import struct
import sys

from shapely import affinity
from shapely.geometry import LineString, MultiLineString, Point, box


def contours(path):
    data = open(path, "rb").read()
    out, cur = [], []
    for i in range(0, len(data) - 12, 13):
        kind, x, y, _ = struct.unpack("<Bfff", data[i:i + 13])
        if kind == 11:
            if len(cur) > 1:
                out.append(cur)
            cur = [(x, y)]
        elif kind in (10, 12):
            cur.append((x, y))
    if len(cur) > 1:
        out.append(cur)
    return out


def answer(query):
    path, kind, x, y, d = query.split(":")
    x, y, d = float(x), float(y), float(d)
    if kind == "rect":
        shape = box(-x / 2, -y / 2, x / 2, y / 2)
    else:
        shape = affinity.scale(Point(0, 0).buffer(1.0, resolution=1024), x / 2, y / 2, origin=(0, 0))
    if d != 0:
        shape = shape.buffer(d, resolution=256)
    found = contours(path)
    if not found:
        return "inf 0"
    ours = MultiLineString([LineString(c) for c in found])
    return "%.6f %d" % (ours.hausdorff_distance(shape.boundary), len(found))


with open(sys.argv[1], "w") as out:
    for q in sys.argv[2:]:
        out.write(answer(q) + "\n")
