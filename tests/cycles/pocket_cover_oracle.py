"""Swept discs of a pocket's cuts against the pocket, with shapely.

usage: pocket_cover_oracle.py FILE TOOL_RADIUS [GROWTH]

FILE lines: "P x y x y ..." the pocket outline, "C x y x y ..." a cut
polyline of the tool centre (a single point is a plunge). Prints
"<uncovered> <outside>": the area of the pocket the swept discs leave, and
the area of the swept discs beyond the pocket grown by GROWTH (0.002 mm
unless given).
"""
import sys
import warnings

from shapely.geometry import LineString, Point, Polygon
from shapely.ops import unary_union


def main():
    warnings.simplefilter("ignore")
    radius = float(sys.argv[2])
    growth = float(sys.argv[3]) if len(sys.argv) > 3 else 0.002
    pocket, cuts = None, []
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        v = [float(t) for t in f[1:]]
        pts = list(zip(v[0::2], v[1::2]))
        if f[0] == "P":
            pocket = Polygon(pts)
        elif f[0] == "C":
            cuts.append(Point(pts[0]) if len(pts) == 1 else LineString(pts))
    swept = unary_union([c.buffer(radius, 64) for c in cuts])
    print("%.6f %.6f" % (pocket.difference(swept).area, swept.difference(pocket.buffer(growth)).area))


main()
