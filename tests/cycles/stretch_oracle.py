"""The circle check of the stretch replacement, by shapely.

  arc FILE FIRST LAST SX SY MX MY EX EY
    FILE holds 13-byte records of one closed contour. The circle through
    S, M and E is computed here; the report is "<valid> <max> <area>":
    whether shapely takes the contour as a valid polygon, the largest
    distance from the circle of the records FIRST..LAST, and the polygon's
    area.
"""
import math
import struct
import sys

from shapely.geometry import Polygon


def records(path):
    data = open(path, "rb").read()
    out = []
    for i in range(0, len(data) - len(data) % 13, 13):
        kind, x, y, v = struct.unpack("<Bfff", data[i:i + 13])
        out.append((kind, x, y, v))
    return out


def circle(sx, sy, mx, my, ex, ey):
    d = 2 * (sx * (my - ey) + mx * (ey - sy) + ex * (sy - my))
    ux = ((sx * sx + sy * sy) * (my - ey) + (mx * mx + my * my) * (ey - sy) + (ex * ex + ey * ey) * (sy - my)) / d
    uy = ((sx * sx + sy * sy) * (ex - mx) + (mx * mx + my * my) * (sx - ex) + (ex * ex + ey * ey) * (mx - sx)) / d
    return ux, uy, math.hypot(sx - ux, sy - uy)


def main():
    if sys.argv[1] != "arc":
        sys.exit(2)
    recs = records(sys.argv[2])
    first, last = int(sys.argv[3]), int(sys.argv[4])
    sx, sy, mx, my, ex, ey = map(float, sys.argv[5:11])
    ux, uy, r = circle(sx, sy, mx, my, ex, ey)
    poly = Polygon([(x, y) for _, x, y, _ in recs])
    worst = 0.0
    for _, x, y, _ in recs[first:last + 1]:
        worst = max(worst, abs(math.hypot(x - ux, y - uy) - r))
    print(int(poly.is_valid), "%.6f" % worst, "%.4f" % poly.area)

main()
