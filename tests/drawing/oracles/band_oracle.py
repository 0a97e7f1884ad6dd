#!/usr/bin/env python3
"""Shapely's view of band outlines and zigzag bands.

usage: band_oracle.py OUT QUERY...
  area:OURS:SOURCE:W:JOIN   |area(OURS) - area(buffer)| / perimeter of the
        buffer, then the ring counts of both; the buffer is SOURCE's line
        buffered by W/2 (JOIN round or mitre)
  zigzag:OURS:SOURCE:D      the largest | distance - D | of OURS' points
        from SOURCE's closed contours, then 1 when the two points of every
        pair lie on opposite sides, else 0
Files are 13-byte records: kind, x, y, value (little-endian floats).
"""
import struct
import sys

from shapely.geometry import LineString, Point, Polygon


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


def rings(shape):
    geoms = getattr(shape, "geoms", [shape])
    return sum(1 + len(g.interiors) for g in geoms)


def answer(query):
    w = query.split(":")
    if w[0] == "area":
        ours = [Polygon(c) for c in contours(w[1]) if len(c) >= 4]
        shape = ours[0]
        for p in ours[1:]:
            shape = shape.symmetric_difference(p)
        join = 1 if w[4] == "round" else 2
        cap = 1 if w[4] == "round" else 3
        src = contours(w[2])[0]
        ref = LineString(src).buffer(float(w[3]) / 2, join_style=join, cap_style=cap, mitre_limit=50)
        return "%.6f %d %d" % (abs(shape.area - ref.area) / ref.length, len(ours), rings(ref))
    if w[0] == "zigzag":
        d = float(w[3])
        polys = [Polygon(c) for c in contours(w[2])]
        pts = [p for c in contours(w[1]) for p in c]
        worst, alternating, prev = 0.0, 1, None
        for i, (x, y) in enumerate(pts):
            pt = Point(x, y)
            near = min(polys, key=lambda p: p.exterior.distance(pt))
            worst = max(worst, abs(near.exterior.distance(pt) - d))
            side = near.contains(pt)
            if i % 2 == 1 and side == prev:
                alternating = 0
            prev = side
        return "%.6f %d" % (worst, alternating)
    return "bad query"


with open(sys.argv[1], "w") as out:
    for q in sys.argv[2:]:
        out.write(answer(q) + "\n")
