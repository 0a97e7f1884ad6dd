"""Independent model of the placements of the pattern along a line.

usage: pattern_line.py contours distance equalisation sizemode factor out
contours: a file of "kind x y" lines (a contour starts at every move, kind
11). Points come from shapely's LineString.interpolate; writes one
"x y direction size" line per placement.
"""
import math
import sys

from shapely.geometry import LineString


def steps(L, d, mode):
    q = L / d
    if mode == 1:
        return round(q)  # halves to even
    if mode == 2:
        return math.floor(q)
    return round(q) if q - math.floor(q) <= 0.05 else math.floor(q) + 1


def direction(a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    if dx == 0 and dy == 0:
        return math.pi
    t = math.atan2(dy, dx)
    return t + 2 * math.pi if t <= 0 else t


def sizes(m, mode, f, dropped):
    if mode == 0:
        return [f] * m
    up, hold = m, m
    if mode == 2:
        h = m // 2
        up = hold = h - 1
        if dropped:
            if m % 2 == 1:
                hold = h
        elif m % 2 == 0:
            up -= 1
    out = [1.0]
    for i in range(m - 1):
        s = out[-1]
        out.append(s + (f - 1) if i <= up else (s if i <= hold else s - (f - 1)))
    return out[:m]


def walk(pts, d, eq, smode, f):
    line = LineString(pts)
    L = line.length
    cum = [0.0]
    for a, b in zip(pts, pts[1:]):
        cum.append(cum[-1] + math.dist(a, b))
    single = False
    if eq != 0:
        n = steps(L, d, eq)
        if n < 1:
            single = True
        else:
            d = L / n
    placed = []
    k = 0
    while True:
        s = k * d
        if k > 0 and (single or s > L + 0.002):
            break
        p = line.interpolate(min(s, L))
        seg = next((i for i in range(1, len(pts)) if cum[i] >= s - 1e-9 and cum[i] > cum[i - 1]), len(pts) - 1)
        placed.append([p.x, p.y, direction(pts[seg - 1], pts[seg])])
        k += 1
    dropped = False
    if len(placed) >= 2 and math.dist(placed[0][:2], placed[-1][:2]) < 0.01:
        placed.pop()
        dropped = True
    for q, s in zip(placed, sizes(len(placed), smode, f, dropped)):
        q.append(s)
    return placed


def main():
    src, d, eq, smode, f, out = sys.argv[1:7]
    d, eq, smode, f = float(d), int(eq), int(smode), float(f)
    contours = []
    for line in open(src):
        kind, x, y = line.split()
        if int(kind) == 11 or not contours:
            contours.append([])
        contours[-1].append((float(x), float(y)))
    with open(out, "w") as o:
        for c in contours:
            if len(c) < 2:
                continue
            for x, y, a, s in walk(c, d, eq, smode, f):
                o.write("%.9g %.9g %.9g %.9g\n" % (x, y, a, s))


main()
