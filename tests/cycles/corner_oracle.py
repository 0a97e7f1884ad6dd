"""The shape check of a rounded corner, by shapely.

  arc CX CY R AX AY BX BY CX2 CY2 X1 Y1 X2 Y2 ...
    The centre (CX, CY) and radius R of the arc, the corner A - B - C and
    the arc's points. The report is "<radius> <seg1> <seg2> <inside>": the
    largest distance of a point from the circle, the distances of the
    centre from both segments less R (tangency), and whether every arc
    point lies inside the corner's triangle or on its edges (1 or 0).
"""
import sys

from shapely.geometry import LineString, Point, Polygon


def main():
    v = [float(s) for s in sys.argv[2:]]
    centre = Point(v[0], v[1])
    r = v[2]
    a, b, c = (v[3], v[4]), (v[5], v[6]), (v[7], v[8])
    pts = [Point(v[i], v[i + 1]) for i in range(9, len(v) - 1, 2)]
    worst = max(abs(centre.distance(p) - r) for p in pts)
    seg1 = abs(LineString([a, b]).distance(centre) - r)
    seg2 = abs(LineString([b, c]).distance(centre) - r)
    tri = Polygon([a, b, c]).buffer(1e-3)
    inside = all(tri.contains(p) for p in pts)
    print("%.6f %.6f %.6f %d" % (worst, seg1, seg2, 1 if inside else 0))


if __name__ == "__main__":
    main()
