"""Shapely readings of the clearing bench's layers.

  segments CONTOUR CUTS GROW RADIUS SHRINK -> the same for the segments of
      a text file, "x1 y1 x2 y2" a line (the cuts an interpreter rebuilt)
  check CONTOUR PATH GROW RADIUS SHRINK -> one line
      "<points outside> <farthest outside> <uncovered> <shrunk area> <gap>":
      the path's point records outside the contours' area grown by GROW and
      the farthest distance of one outside the area; the area of the
      contours' area shrunk by SHRINK that the discs of RADIUS along the
      path's segments leave uncovered, and the largest distance from a
      point of that shrunk area (a 0.4 mm lattice) to the path (the area is
      the even-odd union of the closed contours of CONTOUR)
"""
import math
import struct
import sys
import warnings

from shapely.geometry import LineString, Point, Polygon
from shapely.ops import unary_union
from shapely.prepared import prep
from shapely.strtree import STRtree


def records(path):
    data = open(path, "rb").read()
    for k in range(0, len(data) - len(data) % 13, 13):
        yield struct.unpack("<Bfff", data[k:k + 13])


def area(path):
    rings, ring = [], []
    for kind, x, y, _ in records(path):
        if kind == 11:
            if len(ring) > 2:
                rings.append(ring)
            ring = [(x, y)]
        elif kind in (10, 12):
            ring.append((x, y))
    if len(ring) > 2:
        rings.append(ring)
    shape = Polygon()
    for r in rings:
        shape = shape.symmetric_difference(Polygon(r).buffer(0))
    return shape


def pieces(path):
    out, cur = [], []
    for kind, x, y, _ in records(path):
        if kind not in (10, 11, 12) or not (math.isfinite(x) and math.isfinite(y)):
            continue
        if kind == 11:
            if cur:
                out.append(cur)
            cur = [(x, y)]
        else:
            cur.append((x, y))
    if cur:
        out.append(cur)
    return out


def check(contour, path, grow, radius, shrink, read=None):
    global pieces
    if read is not None:
        pieces = read
    shape = area(contour)
    grown = prep(shape.buffer(grow))
    outside = sum(1 for p in pieces(path) for q in p if not grown.covers(Point(q)))
    farthest = max([shape.distance(Point(q)) for p in pieces(path) for q in p] or [0.0])
    swept = []
    for p in pieces(path):
        swept.append(Point(p[0]).buffer(radius) if len(p) == 1 else LineString(p).buffer(radius))
    cover = unary_union(swept) if swept else Polygon()
    shrunk = shape.buffer(-shrink)
    lines = unary_union([LineString(p) if len(p) > 1 else Point(p[0]) for p in pieces(path)])
    # The distance to the path is the least distance to one of its segments:
    # for a long path a tree of the segments finds that one without measuring
    # all of them (a query of the tree costs about as much as measuring a
    # couple of thousand segments).
    parts = getattr(lines, "geoms", [lines])
    distance = lines.distance
    if sum(len(part.coords) for part in parts) > 2000:
        segments = []
        for part in parts:
            c = list(part.coords)
            segments.extend([LineString(c[k:k + 2]) for k in range(len(c) - 1)] if len(c) > 1 else [Point(c[0])])
        with warnings.catch_warnings():
            # Shapely 1.8 announces the tree's changed interface of 2.0; both are read.
            warnings.simplefilter("ignore")
            tree = STRtree(segments)

        def distance(q):
            hit = tree.nearest(q)
            return (segments[int(hit)] if not hasattr(hit, "distance") else hit).distance(q)

    gap = 0.0
    x0, y0, x1, y1 = shrunk.bounds
    prepared = prep(shrunk)
    y = y0
    while y <= y1:
        x = x0
        while x <= x1:
            q = Point(x, y)
            if prepared.contains(q):
                gap = max(gap, distance(q))
            x += 0.4
        y += 0.4
    print(outside, farthest, shrunk.difference(cover).area, shrunk.area, gap)


def segment_pieces(path):
    out = []
    for line in open(path):
        v = [float(t) for t in line.split()]
        if len(v) == 4:
            out.append([(v[0], v[1]), (v[2], v[3])])
    return out


if __name__ == "__main__":
    if sys.argv[1] == "check":
        check(sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6]))
    elif sys.argv[1] == "segments":
        check(sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6]),
              segment_pieces)
