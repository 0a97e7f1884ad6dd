"""Checks a stone layout against its area with shapely.

usage: stone_oracle.py AREA STONES INSET MINDIST

AREA and STONES are files of 13-byte vector records (kind, x, y, value as
little-endian float32). The area's contours (move-to starts one) form the
region by even-odd parity. Prints "<stones> <outside> <closest>": the number
of stones, how many lie outside the area shrunk by INSET (with 1e-3 slack),
and the smallest distance between two stones (-1 with fewer than two).
"""
import struct
import sys
import warnings

from shapely.geometry import Point, Polygon
from shapely.strtree import STRtree


def records(path):
    data = open(path, "rb").read()
    out = []
    for i in range(0, len(data) - len(data) % 13, 13):
        kind = data[i]
        x, y, v = struct.unpack("<fff", data[i + 1:i + 13])
        out.append((kind, x, y, v))
    return out


def region(recs):
    rings, cur = [], []
    for kind, x, y, _ in recs:
        if kind == 11:
            if len(cur) >= 3:
                rings.append(cur)
            cur = [(x, y)]
        elif kind in (10, 12):
            cur.append((x, y))
    if len(cur) >= 3:
        rings.append(cur)
    area = None
    for r in rings:
        p = Polygon(r).buffer(0)
        area = p if area is None else area.symmetric_difference(p)
    return area


def main():
    warnings.simplefilter("ignore")
    area = region(records(sys.argv[1]))
    inset = float(sys.argv[3])
    stones = [(x, y) for kind, x, y, _ in records(sys.argv[2]) if kind == 11]
    shrunk = area.buffer(-inset + 1e-3) if inset > 0 else area.buffer(1e-3)
    outside = sum(1 for x, y in stones if not shrunk.contains(Point(x, y)))
    closest = -1.0
    if len(stones) >= 2:
        pts = [Point(p) for p in stones]
        tree = STRtree(pts)
        closest = 1e30
        for i, p in enumerate(pts):
            for q in tree.query(p.buffer(float(sys.argv[4]) * 2 + 1e-6)):
                if q is not p:
                    closest = min(closest, p.distance(q))
        if closest == 1e30:
            closest = float(sys.argv[4]) * 2 + 1
    print(len(stones), outside, "%.6f" % closest)


if __name__ == "__main__":
    main()
