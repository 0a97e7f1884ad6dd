"""The swept band of a trochoidal slot, with shapely.

usage: trochoid_slot_oracle.py FILE TOOL_RADIUS X0 X1

FILE holds 13-byte vector records: the tool-centre trace (a move-to starts
a new polyline). The discs of TOOL_RADIUS swept along it are clipped to
X0 <= x <= X1. Prints "MINY MAXY GAP": the band's bounds in y and the area
of the band shrunk by 0.1 mm on either side that the discs leave.
"""
import struct
import sys
import warnings

from shapely.geometry import LineString, Point, box
from shapely.ops import unary_union


def main():
    warnings.simplefilter("ignore")
    radius, x0, x1 = (float(v) for v in sys.argv[2:5])
    data = open(sys.argv[1], "rb").read()
    runs = []
    for k in range(0, len(data) - len(data) % 13, 13):
        kind, x, y, _ = struct.unpack("<Bfff", data[k:k + 13])
        if kind == 11 or not runs:
            runs.append([])
        if kind in (10, 11, 12):
            runs[-1].append((x, y))
    parts = [LineString(r) if len(r) > 1 else Point(r[0]) for r in runs if r]
    swept = unary_union([p.buffer(radius, 64) for p in parts])
    band = swept.intersection(box(x0, -1e6, x1, 1e6))
    _, miny, _, maxy = band.bounds
    inner = box(x0, miny + 0.1, x1, maxy - 0.1)
    print("%.6f %.6f %.6f" % (miny, maxy, inner.difference(swept).area))


main()
