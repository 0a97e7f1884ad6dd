#!/usr/bin/env python3
"""Shapely's offsets held against ours: how far our contours lie from the
oracle's outline (symmetric Hausdorff distance), and how far a stroke's
points lie from a centre line.

usage: offset_oracle.py OUT QUERY...
Each query is one argument, words separated by ':'
  buffers:OURS:SOURCE:D1[:D2...]   the closed contours of SOURCE as one
        area, buffered by D1, then D2, ... (round joins); the Hausdorff
        distance between the boundary and OURS' contours
  mitre:OURS:SOURCE:D1[:D2...]     the same with mitred buffers
  curve:OURS:SOURCE:D              the open line of SOURCE offset by D
        (left for D > 0, mitred joins) against OURS
  distance:OURS:SOURCE             the distance of every point of OURS
        from SOURCE's line
  band:OURS:SOURCE:W               the band of width W around SOURCE:
        for closed contours the boundaries of the area mitre-buffered by
        W/2 and -W/2, for an open line its two offset curves at W/2
Files are 13-byte records: kind, x, y, value (little-endian floats).
OUT gets one answer line per query.
"""
import struct
import sys

from shapely.geometry import LineString, MultiLineString, Polygon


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


def area(path):
    polys = [Polygon(c) for c in contours(path) if len(c) >= 4]
    shape = polys[0]
    for p in polys[1:]:
        shape = shape.symmetric_difference(p)
    return shape


def lines(path):
    return MultiLineString([LineString(c) for c in contours(path)])


def boundary(shape):
    return shape.boundary


def answer(query):
    w = query.split(":")
    op, ours = w[0], w[1]
    if op == "buffers":
        shape = area(w[2])
        for d in w[3:]:
            shape = shape.buffer(float(d), resolution=64)
        return "%.6f" % lines(ours).hausdorff_distance(boundary(shape))
    if op == "mitre":
        shape = area(w[2])
        for d in w[3:]:
            shape = shape.buffer(float(d), join_style=2, mitre_limit=50)
        return "%.6f" % lines(ours).hausdorff_distance(boundary(shape))
    if op == "curve":
        src = LineString(contours(w[2])[0])
        d = float(w[3])
        off = src.parallel_offset(abs(d), "left" if d > 0 else "right", join_style=2, mitre_limit=50)
        return "%.6f" % lines(ours).hausdorff_distance(off)
    if op == "band":
        from shapely.ops import unary_union
        h = float(w[3]) / 2
        cs = contours(w[2])
        if all(len(c) >= 4 and c[0] == c[-1] for c in cs):
            shape = area(w[2])
            parts = [shape.buffer(h, join_style=2, mitre_limit=50).boundary,
                     shape.buffer(-h, join_style=2, mitre_limit=50).boundary]
        else:
            src = LineString(cs[0])
            parts = [src.parallel_offset(h, side, join_style=2, mitre_limit=50) for side in ("left", "right")]
        return "%.6f" % lines(ours).hausdorff_distance(unary_union(parts))
    if op == "distance":
        src = LineString(contours(w[2])[0])
        from shapely.geometry import Point
        return " ".join("%.6f" % src.distance(Point(p)) for c in contours(ours) for p in c)
    return "?"


def main():
    with open(sys.argv[1], "w") as f:
        for q in sys.argv[2:]:
            try:
                f.write(answer(q) + "\n")
            except Exception as e:  # one bad query must not hide the others
                f.write("error %s\n" % str(e).replace("\n", " "))


main()
