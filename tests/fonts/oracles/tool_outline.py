#!/usr/bin/env python3
"""How far the contours of a converted glyph lie from the source strokes,
by shapely.

usage: tool_outline.py OUT SOURCE CONVERTED WIDTH
SOURCE and CONVERTED are 13-byte vector files (kind 11 starts a contour,
10 and 12 continue it). OUT gets one line:
  NEAREST FARTHEST OFF CONTOURS
NEAREST and FARTHEST are the least and greatest distance of the converted
contours (densified to 0.05) from the source strokes; OFF is the directed
Hausdorff distance from the converted contours to the outline of the
strokes buffered by WIDTH (round ends and joins); CONTOURS is the count of
converted contours.
"""
import struct
import sys

from shapely.geometry import LineString, MultiLineString, Point


def polylines(path):
    data = open(path, "rb").read()
    out = []
    for k in range(0, len(data) - len(data) % 13, 13):
        kind, x, y, _ = struct.unpack("<Bfff", data[k:k + 13])
        if kind == 11:
            out.append([(x, y)])
        elif kind in (10, 12) and out:
            out[-1].append((x, y))
    return [p for p in out if len(p) >= 2]


def dense(line, step):
    n = max(1, int(line.length / step))
    return [line.interpolate(i / n, normalized=True) for i in range(n + 1)]


def main():
    out, source, converted, width = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    strokes = MultiLineString(polylines(source))
    outline = strokes.buffer(width, resolution=64).boundary
    nearest, farthest, off, count = 1e9, 0.0, 0.0, 0
    for p in polylines(converted):
        count += 1
        for q in dense(LineString(p), 0.05):
            d = strokes.distance(q)
            nearest = min(nearest, d)
            farthest = max(farthest, d)
            off = max(off, outline.distance(q))
    with open(out, "w") as f:
        f.write("%.6f %.6f %.6f %d\n" % (nearest, farthest, off, count))


if __name__ == "__main__":
    main()
