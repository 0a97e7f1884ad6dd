"""Milled stone holes against the discs they should cut, with shapely.

usage: hole_oracle.py FILE TOOL_RADIUS HOLE_RADIUS

FILE lines: "R x0 y0 x1 y1" the sheet, "S x y" a stone, "C x y x y ..." a
cut polyline of the tool centre. Every cut belongs to its nearest stone (by
its first point). Prints "<worst> <outside> <empty>": the largest Hausdorff
distance between the outer edge of a stone's cut area (its cuts buffered by
the tool radius) and the circle of the hole radius, the discs not inside the sheet, and the
stones without a cut.

The Hausdorff distance is GEOS's discrete one, worked out by
tests/support/geos_lines.py (the same number, without the all-pairs
search that took most of the run).
"""
import os
import sys
import warnings

import numpy as np
from shapely.geometry import LineString, Point, Polygon, box
from shapely.ops import unary_union

# The shared helper, without a bytecode cache left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from geos_lines import polygon_hausdorff  # noqa: E402


def main():
    warnings.simplefilter("ignore")
    tool, hole = float(sys.argv[2]), float(sys.argv[3])
    sheet, stones, cuts = None, [], []
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        v = [float(t) for t in f[1:]]
        if f[0] == "R":
            sheet = box(*v)
        elif f[0] == "S":
            stones.append((v[0], v[1]))
        elif f[0] == "C":
            cuts.append(list(zip(v[0::2], v[1::2])))
    by_stone = [[] for _ in stones]
    if cuts:
        sx, sy = np.array(stones).T
        starts = np.array([c[0] for c in cuts])
        owner = np.argmin((sx - starts[:, :1]) ** 2 + (sy - starts[:, 1:]) ** 2, axis=1)
    for c, k in zip(cuts, owner if cuts else []):
        geom = LineString(c) if len(c) > 1 else Point(c[0])
        by_stone[k].append(geom.buffer(tool, 64))
    worst, outside, empty = 0.0, 0, 0
    for (x, y), parts in zip(stones, by_stone):
        disc = Point(x, y).buffer(hole, 256)
        if not sheet.contains(disc):
            outside += 1
        if not parts:
            empty += 1
            continue
        # The hole's outline: the outer edge of the cut area (a core left
        # inside a ring cut falls out when the sheet is cut through).
        cut = unary_union(parts)
        filled = unary_union([Polygon(g.exterior) for g in getattr(cut, "geoms", [cut])])
        worst = max(worst, polygon_hausdorff(filled, disc))
    print("%.6f %d %d" % (worst, outside, empty))


if __name__ == "__main__":
    main()
