"""Geometry checks of the stamp jobs against shapely.

usage: stamp_oracle.py levels SOURCE PATH offsets.txt
         every point of the path at depth D lies at the offset given for D
         (lines "D offset tolerance") from the boundary of the source shapes
       stamp_oracle.py flat SOURCE PATH offset tolerance
         every point (line-to and point records) lies at the offset from the
         boundary of the source shapes, outside them
       stamp_oracle.py outside SOURCE PATH depth distance
         no point at that depth lies within distance inside-or-near the
         (raised) shapes: its signed distance to them is at least distance
Files are 13-byte records: kind (u8), x, y, value (f32 little endian).
Prints "ok" or the first failure and exits 1 on failure.
"""
import struct
import sys

from shapely.geometry import Point, Polygon
from shapely.ops import unary_union


def records(name):
    data = open(name, "rb").read()
    out = []
    for i in range(0, len(data) - len(data) % 13, 13):
        out.append(struct.unpack("<Bfff", data[i:i + 13]))
    return out


def contours(recs):
    cs = []
    for k, x, y, v in recs:
        if k == 11:
            cs.append([(x, y)])
        elif k in (10, 12) and cs:
            cs[-1].append((x, y))
    return [c for c in cs if len(c) >= 4]


def shapes(recs):
    # Even-odd: holes are rings inside an outer ring.
    polys = [Polygon(c).buffer(0) for c in contours(recs)]
    area = None
    for p in polys:
        area = p if area is None else area.symmetric_difference(p)
    return area


def main():
    mode, src, path = sys.argv[1], sys.argv[2], sys.argv[3]
    area = shapes(records(src))
    edge = area.boundary
    pts = [(x, y, v) for k, x, y, v in records(path) if k == 12]
    if mode == "flat":
        off, tol = float(sys.argv[4]), float(sys.argv[5])
        flat = [(x, y) for k, x, y, v in records(path) if k in (10, 12)]
        if not flat:
            print("no points")
            return 1
        for x, y in flat:
            p = Point(x, y)
            dist = edge.distance(p)
            if abs(dist - off) > tol or area.contains(p):
                print("point %.3f %.3f lies %.4f from the shapes, not %.4f outside" % (x, y, dist, off))
                return 1
    elif mode == "levels":
        table = {}
        for line in open(sys.argv[4]):
            d, off, tol = map(float, line.split())
            table[round(d, 3)] = (off, tol)
        checked = 0
        for x, y, v in pts:
            key = round(v, 3)
            if key not in table:
                continue
            off, tol = table[key]
            dist = edge.distance(Point(x, y))
            if abs(dist - off) > tol:
                print("point %.3f %.3f at depth %.3f lies %.4f from the shapes, not %.4f" % (x, y, v, dist, off))
                return 1
            checked += 1
        if checked == 0:
            print("no point at the given depths")
            return 1
    else:
        depth, distance = float(sys.argv[4]), float(sys.argv[5])
        near = area.buffer(distance)
        for x, y, v in pts:
            if abs(v - depth) < 1e-3 and near.contains(Point(x, y)):
                print("point %.3f %.3f at depth %.3f lies within %.3f of the shapes" % (x, y, v, distance))
                return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
