"""Offset oracle of the milling-path tests, by shapely.

  millpath_oracle.py SOURCE RESULT D1 [D2 ...]

SOURCE and RESULT are 13-byte vector files (path headers and end records
are skipped: only kinds 10, 11 and 12 count). Run k of RESULT is compared
with the boundary of the source area (even-odd) offset by Dk (positive
grows it, negative shrinks it) with mitred corners, as an offset of
straight segments has them (a distance written rD: with round corners). Prints "run N H SIDE" per run: its point
count, the Hausdorff distance between the run and that boundary, and SIDE
1 when the run lies inside the source area, -1 outside.
"""
import struct
import sys

from shapely.geometry import LineString, Point, Polygon


def runs(path):
    data = open(path, "rb").read()
    out = []
    for k in range(0, len(data) - len(data) % 13, 13):
        kind, x, y, _ = struct.unpack("<Bfff", data[k:k + 13])
        if kind == 11:
            out.append([(x, y)])
        elif kind in (10, 12) and out:
            out[-1].append((x, y))
    return out


def main():
    source = [r for r in runs(sys.argv[1]) if len(r) >= 4]
    distances = sys.argv[3:]
    area = None
    for r in source:
        p = Polygon(r).buffer(0)
        area = p if area is None else area.symmetric_difference(p)
    result = [r for r in runs(sys.argv[2]) if len(r) >= 2]
    for k, r in enumerate(result):
        line = LineString(r)
        d = distances[min(k, len(distances) - 1)]
        join = 1 if d.startswith("r") else 2
        d = float(d.lstrip("r"))
        target = area.buffer(d, join_style=join, mitre_limit=10.0).boundary
        h = line.hausdorff_distance(target)
        side = 1 if area.contains(Point(line.interpolate(0.5, normalized=True))) else -1
        print("run %d %.6f %d" % (len(r), h, side))


main()
