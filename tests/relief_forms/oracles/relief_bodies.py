#!/usr/bin/env python3
"""Models of the 3D form, the poly radius and the polyline equalisation,
written from their descriptions. Each writes the layer as int16, row 0
(y0) first, unset -32767.

usage:
  relief_bodies.py form3d "rows cols dx dy dz x0 y0" "form h turn tilt level scale base" "k x y ..." out.raw
  relief_bodies.py polyradius "rows cols dx dy dz x0 y0" "sx sy ex ey base" "x r x r ..." out.raw
  relief_bodies.py polyequalise "rows cols dx dy dz x0 y0" "rule choice" "x y ..." "curves" out.raw

form3d: the contour records (kind x y). Walls of six records per contour
segment (move, then points: previous z0, current z0, current zh, previous
zh, previous z0), form 1 adds a separator and the contour (z 0); the
extent of the draw and point records (width or depth below 1 widened by
0.5 a side) gives the centre; reference points (xmin, ymax, h), (xmax,
ymax, h), (xmid, ymin, h); every record turned about the centre, first in
x-y by the turn, then in y-z by the tilt (moves with z 0); z replaced by
the largest z (of points and draws) minus z; the reference points taken
off, the plane through them subtracted when levelling; z scale + base.
Rasterised per polygon: scan lines from the row nearest the polygon's top
+ 0.1 dy down by dy to 0.1 dy below its bottom (kept at the grid's
bottom); a line through a segment end or with an odd count moved down by
dy / 20 (11 tries); crossings (0 < t < 1) paired from the right; columns
rounded and clipped, z / dz rising linearly across the clipped columns,
rounded, kept within -32766..32767, written when higher.

polyradius: the profile's points (x along the line, radius, negatives 0);
the rectangle around S-E of half-width Rmax; rows from the top one nearest
the rectangle's top down while not below its bottom (a line within 0.0001
of a corner's y moved up by dy / 20, six tries); between the two crossings
every column: foot F of P on S-E; on the segment d = |P - F|, s = |F - S|,
else d = |P - E|, s = |E - S|; R(s) from the first point k >= 1 with
x_k >= s; h = sqrt(R^2 - d^2) for d < R (at most Rmax), plus the base when
h > 0; the cell round(h / dz) when higher.

polyequalise: the polygon's points; each curve "x0 y0 z0 x1 ... z3;" is
sampled at n + 1 points (n from the argument list's curves entry header
"n:"); every cell whose centre the even-odd scan puts inside gets
H = zc factor(de, dc) (choice 1: nearest curve; choice 2: the largest of
each curve's own, at least 0) with shapely distances; de to the polygon's
boundary, dc to the sampled polyline.
"""
import math
import sys

import numpy as np

UNSET = -32767


def grid(arg):
    rows, cols, dx, dy, dz, x0, y0 = [float(v) for v in arg.split()]
    return int(rows), int(cols), np.float32(dx), np.float32(dy), np.float32(dz), np.float32(x0), np.float32(y0)


def snap_row(y, y0, dy, rows):
    k = min(max(round((float(y) - float(y0)) / float(dy)), 0), rows - 1)
    return np.float32(np.float32(y0) + np.float32(k) * np.float32(dy))


def rotate_pair(u, v, a):
    u, v, a = np.float32(u), np.float32(v), np.float32(a)
    r = np.sqrt(u * u + v * v)
    if u == 0:
        phi = np.float32(1.5707964) if v > 0 else np.float32(-1.5707964)
    else:
        phi = np.arctan(v / u)
        if u < 0:
            phi = np.float32(phi + np.float32(math.pi))
    return np.float32(r * np.cos(np.float32(phi + a))), np.float32(r * np.sin(np.float32(phi + a)))


def turn(rec, c, a_turn, a_tilt):
    k, x, y, z = rec
    if k == 11:
        z = np.float32(0)
    if a_turn == 0 and a_tilt == 0:
        return [k, x, y, z]
    x, y, z = np.float32(x - c[0]), np.float32(y - c[1]), np.float32(z - c[2])
    x, y = rotate_pair(x, y, a_turn)
    y, z = rotate_pair(y, z, a_tilt)
    return [k, np.float32(x + c[0]), np.float32(y + c[1]), np.float32(z + c[2])]


def plane(refs):
    a = np.array([[r[1], r[2], 1.0] for r in refs], dtype=np.float64)
    b = np.array([r[3] for r in refs], dtype=np.float64)
    return np.linalg.solve(a, b)


def body3d(records, form, h, turn_deg, tilt_deg, level, scale, base):
    h = np.float32(h)
    reduced = []
    for i, (k, x, y) in enumerate(records):
        if k in (10, 12) or (k == 11 and i + 1 < len(records) and records[i + 1][0] in (10, 12)):
            reduced.append([k, np.float32(x), np.float32(y), np.float32(0)])
    body = []
    for i, r in enumerate(reduced):
        if r[0] == 11:
            continue
        if i > 0:
            px, py = reduced[i - 1][1], reduced[i - 1][2]
            body += [[11, px, py, 0], [12, px, py, 0], [12, r[1], r[2], 0], [12, r[1], r[2], h], [12, px, py, h],
                     [12, px, py, 0]]
        r[0] = 10
    if form == 1:
        body.append([128, 0, 0, 0])
        body += [list(r) for r in reduced]
    pts = [r for r in body if r[0] in (10, 12)]
    lo = [min(float(r[j]) for r in pts) for j in (1, 2, 3)]
    hi = [max(float(r[j]) for r in pts) for j in (1, 2, 3)]
    for j in (0, 1):
        if hi[j] - lo[j] < 1:
            lo[j] -= 0.5
            hi[j] += 0.5
    c = [np.float32((lo[0] + hi[0]) / 2), np.float32((lo[1] + hi[1]) / 2), np.float32((lo[2] + hi[2]) / 2)]
    body += [[27, np.float32(lo[0]), np.float32(hi[1]), h], [27, np.float32(hi[0]), np.float32(hi[1]), h],
             [27, np.float32((lo[0] + hi[0]) / 2), np.float32(lo[1]), h]]
    a_turn = np.float32(turn_deg * math.pi / 180)
    a_tilt = np.float32(tilt_deg * math.pi / 180)
    body = [r if r[0] == 128 else turn(r, c, a_turn, a_tilt) for r in body]
    top = max(float(r[3]) for r in body if r[0] not in (11, 128))
    body = [r if r[0] == 128 else [r[0], r[1], r[2], np.float32(top - float(r[3]))] for r in body]
    refs, body = body[-3:], body[:-3]
    if level:
        a, b, _ = plane(refs)
        x1, y1, z1 = float(refs[0][1]), float(refs[0][2]), float(refs[0][3])
        body = [r if r[0] == 128 else
                [r[0], r[1], r[2], np.float32(float(r[3]) - (z1 + a * (float(r[1]) - x1) + b * (float(r[2]) - y1)))]
                for r in body]
    return [r if r[0] == 128 else [r[0], r[1], r[2], np.float32(float(r[3]) * float(np.float32(scale)) +
                                                                 float(np.float32(base)))] for r in body]


def crossings(poly, y):
    out = []
    for i in range(1, len(poly)):
        a, b = poly[i - 1], poly[i]
        if b[0] == 11:
            continue
        ya, yb = float(a[2]), float(b[2])
        if ya == y or yb == y:
            return None
        if ya == yb:
            continue
        t = (y - ya) / (yb - ya)
        if 0 < t < 1:
            out.append((float(a[1]) + t * (float(b[1]) - float(a[1])), float(a[3]) + t * (float(b[3]) - float(a[3]))))
    return out if len(out) % 2 == 0 else None


def raster_polygon(poly, layer, g):
    rows, cols, dx, dy, dz, x0, y0 = g
    ys = [r[2] for r in poly]
    y = float(np.float32(snap_row(max(ys), y0, dy, rows) + np.float32(0.1) * dy))
    end = np.float32(np.float32(min(ys)) - np.float32(0.1) * dy)
    if end < np.float32(y0 - np.float32(0.1) * dy):
        end = np.float32(y0 - np.float32(0.1) * dy)
    elif end > np.float32(y0 + np.float32(rows) * dy):
        end = y
    end = float(end)
    while y >= end:
        line, cr = y, None
        for _ in range(11):
            cr = crossings(poly, line)
            if cr is not None:
                break
            line -= float(dy) / 20
        if cr:
            row = min(max(round((line - float(y0)) / float(dy)), 0), rows - 1)
            idx = list(range(len(cr)))
            while len(idx) >= 2:
                r = max(idx, key=lambda i: (cr[i][0], i))
                idx.remove(r)
                left = max(idx, key=lambda i: (cr[i][0], i))
                idx.remove(left)
                (x1, z1), (x2, z2) = cr[left], cr[r]
                first, last = round((x1 - float(x0)) / float(dx)), round((x2 - float(x0)) / float(dx))
                if last < 0 or first > cols - 1 or first > last:
                    continue
                first, last = max(first, 0), min(last, cols - 1)
                step = (z2 - z1) / (last - first) / float(dz) if last > first else 0.0
                v = z1 / float(dz)
                for col in range(first, last + 1):
                    val = int(min(max(np.rint(v), -32766), 32767))
                    if val > layer[row, col]:
                        layer[row, col] = val
                    v += step
        y -= float(dy)


def form3d(args):
    g = grid(args[0])
    form, h, turn_deg, tilt_deg, level, scale, base = [float(v) for v in args[1].split()]
    vals = args[2].split()
    recs = [(int(vals[i]), float(vals[i + 1]), float(vals[i + 2])) for i in range(0, len(vals), 3)]
    body = body3d(recs, int(form), h, turn_deg, tilt_deg, int(level), scale, base)
    layer = np.full((g[0], g[1]), UNSET, dtype=np.int16)
    sep = next((i for i, r in enumerate(body) if r[0] == 128), len(body))
    start = 0
    for k in range(1, sep + 1):
        if k < sep and body[k][0] != 11:
            continue
        if k - start > 3:
            raster_polygon(body[start:k], layer, g)
        start = k
    if len(body) - sep - 1 > 3:
        raster_polygon(body[sep + 1:], layer, g)
    return layer


def polyradius(args):
    rows, cols, dx, dy, dz, x0, y0 = grid(args[0])
    sx, sy, ex, ey, base = [float(v) for v in args[1].split()]
    p = [float(v) for v in args[2].split()]
    px, pr = p[0::2], [max(0.0, r) for r in p[1::2]]
    rmax = max(pr)

    def radius(s):
        for k in range(1, len(px)):
            if px[k] >= s:
                f = max(s - px[k - 1], 0.0001)
                return pr[k - 1] + f * (pr[k] - pr[k - 1]) / max(px[k] - px[k - 1], f)
        return 0.0

    def height(x, y):
        vx, vy = ex - sx, ey - sy
        l2 = vx * vx + vy * vy
        t = ((x - sx) * vx + (y - sy) * vy) / l2
        if 0 <= t <= 1:
            fx, fy = sx + t * vx, sy + t * vy
            d, s = math.hypot(x - fx, y - fy), math.hypot(fx - sx, fy - sy)
        else:
            d, s = math.hypot(x - ex, y - ey), math.sqrt(l2)
        r = radius(s)
        return min(math.sqrt(r * r - d * d) if abs(d) < r else 0.0, rmax)

    length = math.hypot(ex - sx, ey - sy)
    nx, ny = -(ey - sy) / length * rmax, (ex - sx) / length * rmax
    # The round cap about E: Rmax ahead of E, and behind S only as far as
    # a point can still lie within Rmax of E.
    ux, uy = (ex - sx) / length, (ey - sy) / length
    behind = max(0.0, rmax - length)
    ax, ay = ex + ux * rmax, ey + uy * rmax
    bx, by = sx - ux * behind, sy - uy * behind
    corners = [(ax - nx, ay - ny), (bx - nx, by - ny), (bx + nx, by + ny), (ax + nx, ay + ny)]
    corners = [(float(np.float32(a)), float(np.float32(b))) for a, b in corners]
    top, bottom = max(c[1] for c in corners), min(c[1] for c in corners)
    layer = np.full((rows, cols), UNSET, dtype=np.int16)
    y = float(snap_row(top, y0, dy, rows))
    ring = corners + [corners[0]]
    while y >= bottom:
        line, xs = y, None
        for _ in range(6):
            if all(abs(c[1] - line) >= 0.0001 for c in corners):
                xs = []
                for i in range(1, 5):
                    (xa, ya), (xb, yb) = ring[i - 1], ring[i]
                    if ya != yb:
                        t = (line - ya) / (yb - ya)
                        if 0 < t < 1:
                            xs.append(xa + t * (xb - xa))
                if len(xs) % 2 == 0:
                    break
            xs = None
            line += float(dy) / 20
        if xs and len(xs) == 2:
            first, last = round((min(xs) - float(x0)) / float(dx)), round((max(xs) - float(x0)) / float(dx))
            if not (last < 0 or first > cols - 1):
                row = min(max(round((line - float(y0)) / float(dy)), 0), rows - 1)
                for col in range(max(first, 0), min(last, cols - 1) + 1):
                    hh = height(col * float(dx) + float(x0), line)
                    if hh > 0:
                        hh += base
                    v = int(min(max(np.rint(hh / float(dz)), -32766), 32767))
                    if v > layer[row, col]:
                        layer[row, col] = v
        y -= float(dy)
    return layer


def polyequalise(args):
    from shapely.geometry import LineString, Point, Polygon
    rows, cols, dx, dy, dz, x0, y0 = grid(args[0])
    rule, choice = [int(v) for v in args[1].split()]
    p = [float(v) for v in args[2].split()]
    poly = Polygon(list(zip(p[0::2], p[1::2])))
    head, _, rest = args[3].partition(":")
    n = int(head)
    curves = []
    for c in rest.split(";"):
        v = [float(t) for t in c.split()]
        if len(v) != 12:
            continue
        pts = np.array(v).reshape(4, 3)
        t = np.linspace(0, 1, n + 1)[:, None]
        s = ((1 - t) ** 3) * pts[0] + 3 * t * (1 - t) ** 2 * pts[1] + 3 * t * t * (1 - t) * pts[2] + t ** 3 * pts[3]
        curves.append(s)

    def factor(de, dc):
        c = de + dc
        if c <= 0:
            return 0.0
        if rule == 1:
            return 1 - (dc / c) ** 2
        if rule == 2:
            f = de / c
            return 3 * f * f - 2 * f ** 3
        return 0.0 if de <= 0 else de / c

    def nearest(s, pt):
        line = LineString(s[:, :2])
        d = line.distance(pt)
        proj = line.project(pt)
        # z along the polyline at the projection
        lens = np.concatenate([[0], np.cumsum(np.hypot(np.diff(s[:, 0]), np.diff(s[:, 1])))])
        z = float(np.interp(proj, lens, s[:, 2]))
        return d, z

    layer = np.full((rows, cols), UNSET, dtype=np.int16)
    for row in range(rows):
        y = float(y0) + row * float(dy)
        for col in range(cols):
            x = float(x0) + col * float(dx)
            pt = Point(x, y)
            if not poly.contains(pt):
                continue
            de = min(poly.exterior.distance(pt), 10000.0)
            if not curves:
                h = 0.0
            elif choice == 2:
                h = 0.0
                for s in curves:
                    dc, zc = nearest(s, pt)
                    h = max(h, zc * factor(de, dc))
            else:
                best = min((nearest(s, pt) for s in curves), key=lambda dz_: dz_[0])
                h = best[1] * factor(de, best[0])
            layer[row, col] = int(min(max(np.rint(h / float(dz)), -32766), 32767))
    return layer


def main():
    kind, args = sys.argv[1], sys.argv[2:]
    layer = {"form3d": form3d, "polyradius": polyradius, "polyequalise": polyequalise}[kind](args[:-1])
    layer.astype("<i2").tofile(args[-1])


if __name__ == "__main__":
    main()
