"""Shapely readings of the clearing bench's layers.

  segments CONTOUR CUTS GROW RADIUS SHRINK -> the same for the segments of
      a text file, "x1 y1 x2 y2" a line (the cuts an interpreter rebuilt)
  check CONTOUR PATH GROW RADIUS SHRINK [CONTOUR PATH GROW RADIUS SHRINK ...]
      -> one line for each group of five, in their order (one process
      reads several layers):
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

import numpy
from scipy.spatial import cKDTree
from shapely import vectorized
from shapely.geometry import LineString, Point, Polygon
from shapely.ops import unary_union
from shapely.prepared import prep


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
    grown = shape.buffer(grow)
    path_pieces = pieces(path)
    px = numpy.array([q[0] for p in path_pieces for q in p], dtype=float)
    py = numpy.array([q[1] for p in path_pieces for q in p], dtype=float)
    # Points the areas contain are covered and at distance 0; only the rest
    # are measured one by one (the same predicates and distances, fewer calls).
    inside_grown = vectorized.contains(grown, px, py)
    prepared_grown = prep(grown)
    outside = sum(1 for x, y, c in zip(px, py, inside_grown) if not c and not prepared_grown.covers(Point(x, y)))
    inside_shape = vectorized.contains(shape, px, py)
    farthest = max([shape.distance(Point(x, y)) for x, y, c in zip(px, py, inside_shape) if not c] or [0.0])
    swept = []
    for p in path_pieces:
        swept.append(Point(p[0]).buffer(radius) if len(p) == 1 else LineString(p).buffer(radius))
    cover = unary_union(swept) if swept else Polygon()
    shrunk = shape.buffer(-shrink)
    # The distance to the path: to the union of its pieces, measured only
    # for the lattice points that can hold the largest (below).
    lines = unary_union([LineString(p) if len(p) > 1 else Point(p[0]) for p in path_pieces])
    # The lattice of the shrunk area, 0.4 added at each step.
    x0, y0, x1, y1 = shrunk.bounds
    xs, ys = [], []
    y = y0
    while y <= y1:
        ys.append(y)
        y += 0.4
    x = x0
    while x <= x1:
        xs.append(x)
        x += 0.4
    gx, gy = numpy.meshgrid(numpy.array(xs), numpy.array(ys))
    gx, gy = gx.ravel(), gy.ravel()
    keep = vectorized.contains(shrunk, gx, gy) if len(gx) else numpy.zeros(0, dtype=bool)
    gx, gy = gx[keep], gy[keep]
    gap = 0.0
    if len(gx):
        # Points sampled along the path at most STEP apart lie within STEP / 2
        # of every point of it, so a lattice point's distance to the samples
        # exceeds its true distance by less than that: only the points whose
        # sampled distance comes within STEP / 2 of the largest can hold the
        # largest true distance, and those are measured exactly.
        step = 0.05
        samples = []
        for p in path_pieces:
            if len(p) == 1:
                samples.append(p)
                continue
            for (ax, ay), (bx, by) in zip(p, p[1:]):
                n = max(1, int(math.ceil(math.hypot(bx - ax, by - ay) / step)))
                t = numpy.arange(n + 1) / n
                samples.append(numpy.column_stack((ax + (bx - ax) * t, ay + (by - ay) * t)))
        sampled, _ = cKDTree(numpy.vstack(samples)).query(numpy.column_stack((gx, gy)))
        candidates = numpy.nonzero(sampled >= sampled.max() - step / 2 - 1e-9)[0]
        gap = max(lines.distance(Point(gx[k], gy[k])) for k in candidates)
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
        for k in range(2, len(sys.argv) - 4, 5):
            check(sys.argv[k], sys.argv[k + 1], float(sys.argv[k + 2]), float(sys.argv[k + 3]),
                  float(sys.argv[k + 4]))
    elif sys.argv[1] == "segments":
        check(sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6]),
              segment_pieces)
