"""Shapely readings of a 13-byte vector file for the traced-contour tests.

  compare PATH x0 y0 x1 y1 ...  -> "<contours> <hausdorff> <corner>": the
      number of contours (a move and at least one line) in the file, the
      Hausdorff distance between the boundary of the largest contour and
      that of the true polygon given by its corners, and the largest
      distance from a true corner to the nearest point record of that
      contour
"""
import math
import os
import struct
import sys

import numpy as np

from shapely.geometry import LineString, Point, Polygon

# The shared helper, without a bytecode cache left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from geos_lines import distances_to_lines, line_coords, points_along  # noqa: E402


def contours(path):
    data = open(path, "rb").read()
    out, cur = [], []
    for k in range(0, len(data) - len(data) % 13, 13):
        kind, x, y, _ = struct.unpack("<Bfff", data[k:k + 13])
        if not (math.isfinite(x) and math.isfinite(y)):
            raise SystemExit("coordinate is no number")
        if kind == 11:
            if len(cur) > 1:
                out.append(cur)
            cur = [(x, y)]
        elif kind in (10, 12):
            cur.append((x, y))
    if len(cur) > 1:
        out.append(cur)
    return out


def one_way(a, b, step=0.005):
    """The largest distance from a point of a to b, a sampled every step
    (GEOS's discrete Hausdorff distance misreads closed lines)."""
    n = max(1, int(math.ceil(a.length / step)))
    length = a.length
    points = points_along(a.coords, [k * length / n for k in range(n + 1)])
    return float(np.max(distances_to_lines(points, line_coords(b))))


def compare(path, coords):
    truth = [(coords[i], coords[i + 1]) for i in range(0, len(coords), 2)]
    found = contours(path)
    if not found:
        print(0, 1e9, 1e9)
        return
    big = max(found, key=lambda c: Polygon(c).area if len(c) > 2 else 0.0)
    line = LineString(big)
    true_line = LineString(truth + [truth[0]])
    h = max(one_way(line, true_line), one_way(true_line, line))
    points = [Point(p) for p in big]
    corner = max(min(t.distance(q) for q in points) for t in (Point(c) for c in truth))
    print(len(found), h, corner)


if __name__ == "__main__":
    if sys.argv[1] == "compare":
        compare(sys.argv[2], [float(v) for v in sys.argv[3:]])
