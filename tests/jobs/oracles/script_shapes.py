"""Compares the points a process script drew with the shape it stands for.

Usage: script_shapes.py POINTS SHAPE ARGS...
  POINTS  one point per line, "x y", in drawing order
  SHAPE   circle CX CY R | ellipse CX CY A B | arc CX CY R START SWEEP
          | polyline X1 Y1 X2 Y2 ...
          | rectangle X1 Y1 X2 Y2
Prints "hausdorff step area orientation": the Hausdorff distance between
the drawn polyline and the shape's boundary, the longest drawn step, the
signed area of the drawn ring (negative: clockwise) and "cw" or "ccw".
"""
import sys

from shapely import affinity
from shapely.geometry import LinearRing, LineString, Point, Polygon


def main():
    pts = []
    with open(sys.argv[1]) as f:
        for line in f:
            if line.strip():
                x, y = line.split()
                pts.append((float(x), float(y)))
    kind = sys.argv[2]
    a = [float(v) for v in sys.argv[3:]]
    if kind == "circle":
        shape = Point(a[0], a[1]).buffer(a[2], resolution=256).exterior
    elif kind == "ellipse":
        unit = Point(0, 0).buffer(1.0, resolution=256)
        shape = affinity.translate(affinity.scale(unit, a[2], a[3], origin=(0, 0)), a[0], a[1]).exterior
    elif kind == "arc":
        import math
        n = 1024
        shape = LineString([(a[0] + a[2] * math.cos(math.radians(a[3] + a[4] * k / n)),
                             a[1] + a[2] * math.sin(math.radians(a[3] + a[4] * k / n))) for k in range(n + 1)])
    elif kind == "rectangle":
        shape = Polygon([(a[0], a[1]), (a[2], a[1]), (a[2], a[3]), (a[0], a[3])]).exterior
    else:
        shape = LineString(list(zip(a[0::2], a[1::2])))
    drawn = LineString(pts)
    step = max(Point(p).distance(Point(q)) for p, q in zip(pts, pts[1:]))
    area = 0.0
    orientation = "open"
    if len(pts) >= 4 and Point(pts[0]).distance(Point(pts[-1])) < 1e-3:
        ring = LinearRing(pts)
        area = Polygon(ring).area * (1 if ring.is_ccw else -1)
        orientation = "ccw" if ring.is_ccw else "cw"
    # Both directions, each vertex against the other's exact outline (the
    # shape's outline is dense, so its vertices sample it finely).
    there = max(Point(p).distance(shape) for p in pts)
    back = max(Point(q).distance(drawn) for q in shape.coords)
    print("%.6f %.6f %.6f %s" % (max(there, back), step, area, orientation))


main()
