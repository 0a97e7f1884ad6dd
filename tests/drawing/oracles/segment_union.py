#!/usr/bin/env python3
"""Compares two sets of segments by shapely: whether their unions are equal,
and whether two segments of the second set overlap (share more than a point).

usage: segment_union.py OUT BEFORE AFTER [BEFORE AFTER ...]
BEFORE, AFTER: one segment per line, "x1 y1 x2 y2" (zero-length ones are
left out of the unions).
OUT: one line "equal overlaps" (each 0 or 1) per pair.
"""
import sys

from shapely.geometry import LineString
from shapely.ops import unary_union


def read(path):
    segs = []
    with open(path) as f:
        for line in f:
            v = [float(t) for t in line.split()]
            if len(v) == 4 and (v[0], v[1]) != (v[2], v[3]):
                segs.append(LineString([(v[0], v[1]), (v[2], v[3])]))
    return segs


def verdict(before, after):
    equal = unary_union(before).equals(unary_union(after))
    overlaps = False
    for i, a in enumerate(after):
        for b in after[i + 1:]:
            if a.intersection(b).length > 1e-9:
                overlaps = True
                break
        if overlaps:
            break
    return "%d %d\n" % (int(equal), int(overlaps))


def main():
    files = sys.argv[2:]
    with open(sys.argv[1], "w") as out:
        for i in range(0, len(files), 2):
            out.write(verdict(read(files[i]), read(files[i + 1])))


if __name__ == "__main__":
    main()
