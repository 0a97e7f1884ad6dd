"""Double-offset oracle of the inlay tests, by shapely.

  inlay_oracle.py SOURCE RESULT FIRST SECOND

SOURCE and RESULT are 13-byte vector files (RESULT without path header).
The area of the source contours (even-odd) is grown by FIRST (negative:
shrunk), the result grown by SECOND, with round joins; prints "runs N" (the
runs of RESULT) and "hausdorff H", the Hausdorff distance between the runs
of RESULT and the boundary of that area.
"""
import os
import struct
import sys

import numpy as np

from shapely.geometry import LineString, MultiLineString, Polygon

# The shared helper, without a bytecode cache left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from geos_lines import distances_to_lines, line_coords, points_along  # noqa: E402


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


def far(a, b, step=0.02):
    """The largest distance from b of a point of the lines of a, taken every
    step along them."""
    lines = line_coords(b)
    worst = []
    for g in getattr(a, "geoms", [a]):
        n = max(1, int(g.length / step))
        length = g.length
        points = points_along(g.coords, [length * k / n for k in range(n + 1)])
        worst.append(float(np.max(distances_to_lines(points, lines))))
    return max(worst)


def main():
    source, result = sys.argv[1], sys.argv[2]
    first, second = float(sys.argv[3]), float(sys.argv[4])
    area = None
    for r in runs(source):
        p = Polygon(r).buffer(0)
        area = p if area is None else area.symmetric_difference(p)
    grown = area.buffer(first, resolution=256).buffer(second, resolution=256)
    lines = [LineString(r) for r in runs(result) if len(r) >= 2]
    print("runs", len(lines))
    if not lines:
        print("hausdorff", 1e300)
        return
    cut, edge = MultiLineString(lines), grown.boundary
    print("hausdorff", max(far(cut, edge), far(edge, cut)))


main()
