#!/usr/bin/env python3
"""Plane transforms of the points of a 13-byte vector file, by shapely.

usage: affine_oracle.py FILE QUERY [QUERY ...]
QUERY is one string of words, or several joined by ";" (applied in turn):
  move DX DY | rotate DEG CX CY | scale FX FY OX OY | tilt H V RX RY
    (x' = x - (y - RY) tan H, then y' = y + (x' - RX) tan V)
      -> the points of kinds 0, 10-12, 14-19 and 27, transformed, in file
         order: "x y x y ..."
  ccw [OTHER] -> of FILE, or of the file OTHER: per contour (a kind-11 or 27 record and the 10/12 records after it, at
         least 3 points) 1 when counter-clockwise, else 0
One output line per query on stdout.
"""
import struct
import sys

from shapely import affinity
from shapely.geometry import LinearRing, MultiPoint

POINT_KINDS = {0, 10, 11, 12, 14, 15, 16, 17, 18, 19, 27}


def records(path):
    data = open(path, "rb").read()
    return [struct.unpack("<Bfff", data[k:k + 13]) for k in range(0, len(data) - len(data) % 13, 13)]


def transformed(recs, query):
    g = MultiPoint([(x, y) for kind, x, y, _ in recs if kind in POINT_KINDS])
    for part in query.split(";"):
        g = apply(g, part.split())
    return " ".join("%.6f %.6f" % (p.x, p.y) for p in g.geoms)


def apply(pts, words):
    op, args = words[0], [float(w) for w in words[1:]]
    if op == "move":
        g = affinity.translate(pts, args[0], args[1])
    elif op == "rotate":
        g = affinity.rotate(pts, args[0], origin=(args[1], args[2]))
    elif op == "scale":
        g = affinity.scale(pts, args[0], args[1], origin=(args[2], args[3], 0))
    elif op == "tilt":
        g = affinity.skew(pts, xs=-args[0], ys=0, origin=(args[2], args[3], 0))
        g = affinity.skew(g, xs=0, ys=args[1], origin=(args[2], args[3], 0))
    else:
        raise SystemExit("unknown query " + op)
    return g


def ccw(recs):
    out, ring = [], None
    for kind, x, y, _ in recs + [(11, 0, 0, 0)]:
        if kind in (11, 27):
            if ring is not None and len(ring) >= 3:
                out.append("1" if LinearRing(ring).is_ccw else "0")
            ring = [(x, y)]
        elif kind in (10, 12) and ring is not None:
            ring.append((x, y))
    return " ".join(out)


def main():
    recs = records(sys.argv[1])
    for q in sys.argv[2:]:
        words = q.split()
        if words[0] == "ccw":
            print(ccw(records(words[1]) if len(words) > 1 else recs))
        else:
            print(transformed(recs, q))


main()
