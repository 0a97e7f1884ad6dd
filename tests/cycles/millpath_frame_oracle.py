"""Cover oracle of the offset-frame clearing, by shapely.

  millpath_frame_oracle.py SOURCE RESULT R X0 Y0 X1 Y1

SOURCE and RESULT are 13-byte vector files (headers and end records are
skipped: only kinds 10, 11 and 12 count). The passes of RESULT swept by a
tool of radius R must cover the band between the source area (even-odd)
and the box X0 Y0 X1 Y1, less a margin of R along the box (the corners of
the last ring) and 0.05 along the contours. Prints "uncovered A near D":
A the band's area left uncut, D the smallest distance of a pass from the
source area (the tool edge must stay out of it: D >= R).
"""
import struct
import sys

from shapely.geometry import LineString, Polygon, box
from shapely.ops import unary_union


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
    r = float(sys.argv[3])
    x0, y0, x1, y1 = (float(v) for v in sys.argv[4:8])
    area = None
    for c in runs(sys.argv[1]):
        if len(c) < 4:
            continue
        p = Polygon(c).buffer(0)
        area = p if area is None else area.symmetric_difference(p)
    passes = [LineString(c) for c in runs(sys.argv[2]) if len(c) >= 2]
    cut = unary_union([p.buffer(r) for p in passes])
    band = box(x0, y0, x1, y1).buffer(-r, join_style=2).difference(area.buffer(0.05))
    uncovered = band.difference(cut).area
    near = min(p.distance(area) if not p.intersects(area) else 0.0 for p in passes)
    print("uncovered %.6f near %.6f" % (uncovered, near))


main()
