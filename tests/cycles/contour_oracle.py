"""Orientation and nesting of the contours of 13-byte vector files, by shapely.

For every file named on the command line it prints "file <name>", then one
line per contour (a move-to record and the records after it):
"<ccw> <depth> <depth_proper> <points>" where ccw is 1 for a counter-clockwise
ring, depth the number of the file's other contours whose area contains the
contour (touching the boundary allowed) and depth_proper the number that hold
it in their interior without touching.
"""
import struct
import sys

from shapely.geometry import LinearRing, Polygon


def contours(path):
    data = open(path, "rb").read()
    out = []
    for k in range(0, len(data) - len(data) % 13, 13):
        kind, x, y, _ = struct.unpack("<Bfff", data[k:k + 13])
        if kind == 11 or not out:
            out.append([])
        out[-1].append((x, y))
    return out


def main():
    for path in sys.argv[1:]:
        print("file", path)
        rings = contours(path)
        polys = [Polygon(r) if len(r) >= 3 else None for r in rings]
        for i, r in enumerate(rings):
            ccw = 1 if len(r) >= 3 and LinearRing(r).is_ccw else 0
            depth = proper = 0
            for j, p in enumerate(polys):
                if j == i or p is None or polys[i] is None:
                    continue
                if p.contains(polys[i]):
                    depth += 1
                if p.relate_pattern(polys[i], "T**FF*FF*"):
                    proper += 1
            print(ccw, depth, proper, len(r))


main()
