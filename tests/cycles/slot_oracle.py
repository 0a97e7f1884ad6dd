"""Slot and shape oracle of the typed-outline tests, by shapely.

  slot_oracle.py line FILE CX CY LENGTH WIDTH ANGLE_DEG
      the straight slot against its centre segment buffered by WIDTH / 2
  slot_oracle.py arc FILE CX CY RADIUS WIDTH
      the arc slot against its centre arc (the centre circle inside the
      outline shrunk by WIDTH / 2) buffered by WIDTH / 2
  slot_oracle.py area FILE
      the area of the outline

FILE holds one closed contour of 13-byte vector records. Prints
"SYMDIFF MAXDEV [CHORD]": the symmetric difference as a share of the
buffered area, the largest deviation of an outline vertex from WIDTH / 2
to the centre line, and (arc) the chord between the centre line's ends.
"""
import math
import struct
import sys

from shapely.geometry import LineString, Point, Polygon


def points(path):
    data = open(path, "rb").read()
    out = []
    for k in range(0, len(data) - len(data) % 13, 13):
        kind, x, y, _ = struct.unpack("<Bfff", data[k:k + 13])
        out.append((x, y))
    return out


def compare(outline, centre, width):
    poly = Polygon(outline)
    band = centre.buffer(width / 2, 256)
    symdiff = poly.symmetric_difference(band).area / band.area
    maxdev = max(abs(centre.distance(Point(p)) - width / 2) for p in outline)
    return symdiff, maxdev


def main():
    mode, path = sys.argv[1], sys.argv[2]
    outline = points(path)
    if mode == "area":
        print("%.9f" % Polygon(outline).area)
        return
    if mode == "line":
        cx, cy, length, width, angle = map(float, sys.argv[3:8])
        f = (length - width) / 2
        a = math.radians(angle)
        dx, dy = f * math.cos(a), f * math.sin(a)
        centre = LineString([(cx - dx, cy - dy), (cx + dx, cy + dy)])
        print("%.9f %.9f" % compare(outline, centre, width))
        return
    cx, cy, radius, width = map(float, sys.argv[3:7])
    # The caps: the vertices strictly between the inner and the outer arc,
    # in two groups by angle; each cap's centre is the point of the centre
    # circle whose distances to its vertices are closest to width / 2.
    def polar(p):
        return math.atan2(p[1] - cy, p[0] - cx)

    caps = [p for p in outline if abs(math.dist(p, (cx, cy)) - radius) < width / 2 - 1e-3]
    caps.sort(key=polar)
    gaps = [(polar(caps[(k + 1) % len(caps)]) - polar(caps[k])) % (2 * math.pi) for k in range(len(caps))]
    cut = max(range(len(caps)), key=lambda k: gaps[k])
    caps = caps[cut + 1:] + caps[:cut + 1]
    split = max(range(len(caps) - 1), key=lambda k: (polar(caps[k + 1]) - polar(caps[k])) % (2 * math.pi))
    groups = [caps[:split + 1], caps[split + 1:]]

    def centre_of(group):
        def cost(t):
            c = (cx + radius * math.cos(t), cy + radius * math.sin(t))
            return sum((math.dist(c, p) - width / 2) ** 2 for p in group)
        mid = math.atan2(sum(math.sin(polar(p)) for p in group), sum(math.cos(polar(p)) for p in group))
        lo, hi = mid - 0.5, mid + 0.5
        for _ in range(200):
            a, b = lo + (hi - lo) / 3, hi - (hi - lo) / 3
            if cost(a) < cost(b):
                hi = b
            else:
                lo = a
        return (lo + hi) / 2

    t1, t2 = centre_of(groups[0]), centre_of(groups[1])
    poly = Polygon(outline)
    span = (t2 - t1) % (2 * math.pi)
    mid = t1 + span / 2
    if not poly.contains(Point(cx + radius * math.cos(mid), cy + radius * math.sin(mid))):
        t1, span = t2, 2 * math.pi - span
    n = 4000
    arc = LineString([(cx + radius * math.cos(t1 + span * k / n), cy + radius * math.sin(t1 + span * k / n))
                      for k in range(n + 1)])
    chord = math.dist(arc.coords[0], arc.coords[-1])
    symdiff, maxdev = compare(outline, arc, width)
    print("%.9f %.9f %.9f" % (symdiff, maxdev, chord))


main()
