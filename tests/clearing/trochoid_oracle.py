"""Shapely readings of the trochoidal milling paths.

  area SHAPE PATH W ALLOW BAND OPEN -> "<excess> <uncovered> <target>"
  outside SHAPE PATH W ALLOW BAND -> the same outside the shape
  slot LINES PATH W HALFWIDTH -> the same for the slot along centre lines

Several readings in one call follow one another (area ... outside ...),
each printing its line.

SHAPE is the even-odd union of the closed contours of a vector file; LINES
the polylines of one. The allowed area is the shape shrunk by ALLOW (area),
everything outside the shape grown by ALLOW (outside), or the slot of
HALFWIDTH about the lines. excess: the largest distance by which a cutter
disc of radius W about a point of the path leaves the allowed area.
uncovered: the area of the target (the allowed area; with BAND > 0 only its
band of that width along the allowed area's edge; with OPEN > 0 only what
a disc of that radius reaches inside it, so not the tips of sharp inner
corners) that discs of radius W + 0.02 along the path leave uncovered.
target: the target's area.
"""
import math
import struct
import sys

from shapely.geometry import LineString, Point, Polygon
from shapely.ops import unary_union


def records(path):
    data = open(path, "rb").read()
    for k in range(0, len(data) - len(data) % 13, 13):
        yield struct.unpack("<Bfff", data[k:k + 13])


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


def shape_of(path):
    shape = Polygon()
    for p in pieces(path):
        if len(p) > 2:
            shape = shape.symmetric_difference(Polygon(p).buffer(0))
    return shape


def reading(allowed, target, path, w):
    inner = allowed.buffer(-w)
    excess = 0.0
    swept = []
    for p in pieces(path):
        for q in p:
            excess = max(excess, inner.distance(Point(q)))
        swept.append(Point(p[0]).buffer(w + 0.02) if len(p) == 1 else LineString(p).buffer(w + 0.02))
    cover = unary_union(swept) if swept else Polygon()
    print(excess, target.difference(cover).area, target.area)


def band(area, width):
    return area if width <= 0 else area.difference(area.buffer(-width))


# The arguments each mode takes after its name.
ARGUMENTS = {"area": 6, "outside": 5, "slot": 4}


def read_one(mode, args):
    if mode == "area":
        shape = shape_of(args[0])
        w, allow, width, opening = (float(args[k]) for k in range(2, 6))
        allowed = shape.buffer(-allow) if allow > 0 else shape
        reachable = allowed.buffer(-opening).buffer(opening) if opening > 0 else allowed
        reading(allowed, band(reachable, width), args[1], w)
    elif mode == "outside":
        shape = shape_of(args[0])
        w, allow, width = float(args[2]), float(args[3]), float(args[4])
        grown = shape.buffer(allow)
        frame = grown.buffer(width + 50.0)
        allowed = frame.difference(grown)
        target = grown.buffer(width).difference(grown)
        reading(allowed, target, args[1], w)
    elif mode == "slot":
        w, half = float(args[2]), float(args[3])
        slot = unary_union([LineString(p).buffer(half) for p in pieces(args[0]) if len(p) > 1])
        reading(slot, slot, args[1], w)


if __name__ == "__main__":
    # One reading or several in a row (one process reads several paths):
    # each mode's name followed by its arguments, one line each.
    k = 1
    while k < len(sys.argv) and sys.argv[k] in ARGUMENTS:
        mode = sys.argv[k]
        read_one(mode, sys.argv[k + 1:k + 1 + ARGUMENTS[mode]])
        k += 1 + ARGUMENTS[mode]
