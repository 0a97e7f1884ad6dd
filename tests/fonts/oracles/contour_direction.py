#!/usr/bin/env python3
"""Contour direction oracle: reads closed contours (one a line: x y x y ...;
a line "glyph" starts the next glyph) and prints one line per contour, "ok"
when its orientation is right by its nesting inside its glyph (outer
contours counter-clockwise, holes clockwise, by the number of larger
contours of the glyph that contain it), else "wrong <index>". Uses shapely
only."""
import sys
from shapely.geometry import LinearRing, Polygon

groups = [[]]
with open(sys.argv[1]) as f:
    for line in f:
        if line.strip() == "glyph":
            groups.append([])
            continue
        v = [float(t) for t in line.split()]
        if len(v) >= 6:
            groups[-1].append(list(zip(v[0::2], v[1::2])))

index = 0
for rings in groups:
    polygons = [Polygon(r) for r in rings]
    for i, r in enumerate(rings):
        ring = LinearRing(r)
        inside = polygons[i].representative_point()
        depth = sum(1 for j, p in enumerate(polygons) if j != i and p.contains(inside)
                    and p.area > polygons[i].area)
        expected_ccw = depth % 2 == 0
        print("ok" if ring.is_ccw == expected_ccw else "wrong %d" % index)
        index += 1
