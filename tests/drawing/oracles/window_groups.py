#!/usr/bin/env python3
"""Which groups of vector records a window selects, by shapely's predicates.
A group is a record of a kind other than 10 and 12 (or the first record)
and the records of kinds 10 and 12 after it; every record's x, y counts as
one of its points. Inside: the closed box covers every point of the group.
Crossing: the closed box meets some point of the group.

usage: window_groups.py RECORDS OUT
RECORDS: "box minx miny maxx maxy", then "kind x y" lines.
OUT:     one line per group: "first_index count inside crossing" (0 or 1).
"""
import sys

from shapely.geometry import MultiPoint, box


def main():
    with open(sys.argv[1]) as f:
        rows = [line.split() for line in f if line.strip()]
    window = box(*[float(v) for v in rows[0][1:5]])
    groups = []
    for i, row in enumerate(rows[1:]):
        kind, x, y = int(row[0]), float(row[1]), float(row[2])
        if kind not in (10, 12) or not groups:
            groups.append((i, []))
        groups[-1][1].append((x, y))
    with open(sys.argv[2], "w") as out:
        for first, pts in groups:
            mp = MultiPoint(pts)
            inside = window.covers(mp)
            crossing = window.intersects(mp)
            out.write("%d %d %d %d\n" % (first, len(pts), int(inside), int(crossing)))


if __name__ == "__main__":
    main()
