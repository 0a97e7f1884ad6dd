#!/usr/bin/env python3
"""Rectangle clipping oracle built on shapely.

Input file: lines "rect xmin ymin xmax ymax", "move" (a new path starts)
and "seg x0 y0 x1 y1". For every segment one output line: "empty" or
"keep <move> x0 y0 x1 y1", the part of the segment inside the closed
rectangle (shapely's intersection), <move> 1 when the kept piece starts a
new pen-down run (first kept piece of its path, or its segment starts
outside the rectangle).
"""
import sys

from shapely.geometry import LineString, Point, box


def region(xmin, ymin, xmax, ymax):
    if xmin == xmax and ymin == ymax:
        return Point(xmin, ymin)
    if xmin == xmax or ymin == ymax:
        return LineString([(xmin, ymin), (xmax, ymax)])
    return box(xmin, ymin, xmax, ymax)


def ends(g, x0, y0):
    """The end points of a clipped piece, ordered along the segment from (x0, y0)."""
    if g.is_empty:
        return None
    if g.geom_type == "Point":
        return (g.x, g.y, g.x, g.y)
    if g.geom_type == "LineString":
        (ax, ay), (bx, by) = g.coords[0], g.coords[-1]
    else:  # a collection: its extreme points along the segment
        pts = []
        for part in getattr(g, "geoms", []):
            pts.extend(part.coords)
        pts.sort(key=lambda p: (p[0] - x0) ** 2 + (p[1] - y0) ** 2)
        (ax, ay), (bx, by) = pts[0], pts[-1]
    if (ax - x0) ** 2 + (ay - y0) ** 2 > (bx - x0) ** 2 + (by - y0) ** 2:
        ax, ay, bx, by = bx, by, ax, ay
    return (ax, ay, bx, by)


def main():
    rect = None
    kept_in_path = False
    out = []
    for line in open(sys.argv[1]):
        w = line.split()
        if not w:
            continue
        if w[0] == "rect":
            r = [float(v) for v in w[1:5]]
            rect = (r, region(*r))
            kept_in_path = False
        elif w[0] == "move":
            kept_in_path = False
        else:
            x0, y0, x1, y1 = (float(v) for v in w[1:5])
            (xmin, ymin, xmax, ymax), geom = rect
            seg = LineString([(x0, y0), (x1, y1)]) if (x0, y0) != (x1, y1) else Point(x0, y0)
            e = ends(seg.intersection(geom), x0, y0)
            if e is None:
                out.append("empty")
                continue
            outside = not (xmin <= x0 <= xmax and ymin <= y0 <= ymax)
            move = 1 if (outside or not kept_in_path) else 0
            kept_in_path = True
            out.append("keep %d %.9g %.9g %.9g %.9g" % ((move,) + e))
    print("\n".join(out))


main()
