#!/usr/bin/env python3
"""Areas and containment of the contours of 13-byte vector files, by shapely.

usage: closed_areas.py OUT QUERY [QUERY ...]
QUERY is one of
  area FILE            the even-odd area of the file's contours (a hole
                       cuts its area out of the contour around it)
  band FILE Y0 Y1      the area of the union of the contours without the
                       horizontal band Y0 <= y <= Y1
  parents FILE         per contour the index of the smallest other contour
                       that contains it, -1 for none (one line)
  regions FILE POINTS  FILE holds groups closed by kind-128 records; per
                       point of the text file POINTS ("x y" lines) the
                       record position after the separator of the first
                       group whose even-odd area holds it, -1 for none
OUT gets one line per query.
"""
import struct
import sys

from shapely.geometry import Point, Polygon, box
from shapely.ops import unary_union


def contours(path):
    data = open(path, "rb").read()
    out = []
    for k in range(0, len(data) - len(data) % 13, 13):
        kind, x, y, _ = struct.unpack("<Bfff", data[k:k + 13])
        if kind not in (10, 11, 12):
            continue
        if kind == 11 or not out:
            out.append([])
        out[-1].append((x, y))
    return [Polygon(c).buffer(0) for c in contours_raw(out)]


def contours_raw(rings):
    return [r for r in rings if len(r) >= 3]


def area(path):
    polys = contours(path)
    acc = Polygon()
    for p in polys:
        acc = acc.symmetric_difference(p)
    return "%.9f" % acc.area


def band(path, y0, y1):
    u = unary_union(contours(path))
    minx, _, maxx, _ = u.bounds
    return "%.9f" % u.difference(box(minx - 1, y0, maxx + 1, y1)).area


def parents(path):
    polys = contours(path)
    out = []
    for i, p in enumerate(polys):
        best, best_area = -1, None
        for j, q in enumerate(polys):
            if j != i and q.contains(p) and (best_area is None or q.area < best_area):
                best, best_area = j, q.area
        out.append(str(best))
    return " ".join(out)


def regions(path, points):
    data = open(path, "rb").read()
    groups = []
    rings = []
    for k in range(0, len(data) - len(data) % 13, 13):
        kind, x, y, _ = struct.unpack("<Bfff", data[k:k + 13])
        if kind == 128:
            acc = Polygon()
            for r in contours_raw(rings):
                acc = acc.symmetric_difference(Polygon(r).buffer(0))
            groups.append((k // 13 + 1, acc))
            rings = []
        elif kind == 11 or (kind in (10, 12) and not rings):
            rings.append([(x, y)])
        elif kind in (10, 12):
            rings[-1].append((x, y))
    out = []
    for line in open(points):
        if not line.strip():
            continue
        x, y = map(float, line.split())
        value = -1
        for v, g in groups:
            if g.contains(Point(x, y)):
                value = v
                break
        out.append(str(value))
    return " ".join(out)


def main():
    args = sys.argv[2:]
    lines = []
    k = 0
    while k < len(args):
        q = args[k]
        if q == "area":
            lines.append(area(args[k + 1]))
            k += 2
        elif q == "band":
            lines.append(band(args[k + 1], float(args[k + 2]), float(args[k + 3])))
            k += 4
        elif q == "regions":
            lines.append(regions(args[k + 1], args[k + 2]))
            k += 3
        elif q == "parents":
            lines.append(parents(args[k + 1]))
            k += 2
        else:
            raise SystemExit("unknown query " + q)
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(lines) + "\n")


main()
