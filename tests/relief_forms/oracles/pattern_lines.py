#!/usr/bin/env python3
"""Record lists of the lattice, wall and spiral line generators.

usage:
  pattern_lines.py lattice "xmin ymin xmax ymax" smoothing w zh angle p out.txt
  pattern_lines.py wall    "xmin ymin xmax ymax" angle d e out.txt
  pattern_lines.py spiral  mode z1 z0 dz dr da a0 r1 r0 yc xc out.txt

Writes one record a line: "kind x y z"; the spiral writes "none" when the
values give no spiral.

Lattice: pitch at least 0.1; the box grows by w on every side, is replaced
by its rotated bounding box (the rectangle turned by minus the angle about
its centre) when the angle is not 0, and w is cut to the pitch. Nodes at
x = xmin + i p, y = ymax - j p; the horizontal strand is zh high at even
i + j, the vertical one at odd i + j. Horizontal strands for y = ymax - p,
ymax - 2p, ... while y > ymin: a move at (xmin + w/2, y), then per node
while x <= xmax + w/2 (xmax + p smoothed): w > 0: the near point
(x - w/2) unless the first node (a join point), the far point (x + w/2)
when x + w/2 < xmax (plain); w = 0: the node (a join point). Vertical
strands for x = xmin + p, ... while x < xmax, running down from ymax - w/2
while y >= ymin - w/2 (ymin - p smoothed), the near point y + w/2, the far
y - w/2 > ymin. Smoothing passes the points through a queue of up to three:
a join point P makes M (the mean of the last queued point and P, kind 12;
P when none is queued); one queued: it and M appended; two with a move
first: both and M; two: the quadratic Bezier through them and M; three:
the cubic through them and M; a curve gives its points at t = k/10,
k = 1..10. Then the queue is M alone; every point is queued while fewer
than three are. At a strand's end one queued point is appended, of two the
second. At the end, with an angle, every point is turned about the box's
centre by the angle (the offset's direction by atan, + pi for dx < 0).

Wall: row height and brick length at least 0.1; the rotated bounding box
for an angle; rows from y = ymax down by d while the row's y is not below
ymin (the first row always): the horizontal joint (move xmin, line xmax),
then vertical joints from xmin + offset (0, e/2 alternating) every e while
x <= xmax, the first always, each a move at y and a line to y - d.

Spiral: see GenerateSpiral's rules in docs/relief-forms.md.
"""
import math
import sys


def rotate(x, y, cx, cy, a):
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    if dx == 0:
        d = math.pi / 2 if dy > 0 else -math.pi / 2
    else:
        d = math.atan(dy / dx) + (math.pi if dx < 0 else 0)
    d += a
    return cx + r * math.cos(d), cy + r * math.sin(d)


def rotated_box(box, deg):
    x1, y1, x2, y2 = box
    cx, cy = (x1 + x2) / 2, (y1 + y2) / 2
    pts = [rotate(x, y, cx, cy, -deg * math.pi / 180) for x, y in ((x1, y1), (x2, y1), (x2, y2), (x1, y2))]
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return [min(xs), min(ys), max(xs), max(ys)]


def finish(recs, box, deg):
    if deg != 0:
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        out = []
        for k, x, y, z in recs:
            x, y = rotate(x, y, cx, cy, deg * math.pi / 180)
            out.append((k, x, y, z))
        return out
    return recs


def lattice(box, s, w, zh, deg, p):
    p = max(p, 0.1)
    box = [box[0] - w, box[1] - w, box[2] + w, box[3] + w]
    if deg != 0:
        box = rotated_box(box, deg)
    w = min(w, p)
    xmin, ymin, xmax, ymax = box
    recs = []

    def strand(points):
        # points: (kind, x, y, z, join)
        if not s:
            for k, x, y, z, _ in points:
                recs.append((k, x, y, z))
            return
        q = []
        for pt in points:
            k, x, y, z, join = pt
            P = (k, x, y, z)
            if join:
                if q:
                    L = q[-1]
                    M = (12, (L[1] + x) / 2, (L[2] + y) / 2, (L[3] + z) / 2)
                else:
                    M = (12, x, y, z)
                if len(q) == 1:
                    recs.extend([q[0], M])
                elif len(q) == 2 and q[0][0] == 11:
                    recs.extend([q[0], q[1], M])
                elif len(q) >= 2:
                    c = q + [M]
                    n = len(c) - 1
                    for kk in range(1, 11):
                        t = kk / 10
                        ws = [math.comb(n, i) * (1 - t) ** (n - i) * t ** i for i in range(n + 1)]
                        recs.append((12, sum(wi * ci[1] for wi, ci in zip(ws, c)),
                                     sum(wi * ci[2] for wi, ci in zip(ws, c)),
                                     sum(wi * ci[3] for wi, ci in zip(ws, c))))
                q = [M]
            if len(q) < 3:
                q.append(P)
        if len(q) == 1:
            recs.append(q[0])
        elif len(q) == 2:
            recs.append(q[1])

    j = 1
    while ymax - j * p > ymin:
        y = ymax - j * p
        pts = [(11, xmin + w / 2, y, 0.0, False)]
        i = 0
        end = xmax + p if s else xmax + w / 2
        while xmin + i * p <= end:
            x = xmin + i * p
            z = zh if (i + j) % 2 == 0 else 0.0
            if w > 0:
                if i > 0:
                    pts.append((12, x - w / 2, y, z, True))
                if x + w / 2 < xmax:
                    pts.append((12, x + w / 2, y, z, False))
            else:
                pts.append((12, x, y, z, True))
            i += 1
        strand(pts)
        j += 1
    i = 1
    while xmin + i * p < xmax:
        x = xmin + i * p
        pts = [(11, x, ymax - w / 2, 0.0, False)]
        j = 0
        end = ymin - p if s else ymin - w / 2
        while ymax - j * p >= end:
            y = ymax - j * p
            z = zh if (i + j) % 2 == 1 else 0.0
            if w > 0:
                if j > 0:
                    pts.append((12, x, y + w / 2, z, True))
                if y - w / 2 > ymin:
                    pts.append((12, x, y - w / 2, z, False))
            else:
                pts.append((12, x, y, z, True))
            j += 1
        strand(pts)
        i += 1
    return finish(recs, box, deg)


def wall(box, deg, d, e):
    d, e = max(d, 0.1), max(e, 0.1)
    if deg != 0:
        box = rotated_box(box, deg)
    xmin, ymin, xmax, ymax = box
    recs = []
    row = 0
    y = ymax
    while True:
        recs += [(11, xmin, y, 0.0), (10, xmax, y, 0.0)]
        off = e / 2 if row % 2 else 0.0
        x = xmin + off
        first = True
        while first or x <= xmax:
            recs += [(11, x, y, 0.0), (10, x, y - d, 0.0)]
            x += e
            first = False
        row += 1
        y = ymax - row * d
        if y < ymin:
            break
    return finish(recs, box, deg)


def spiral(mode, z1, z0, dz, dr, da, a0, r1, r0, yc, xc):
    dr, dz = abs(dr), abs(dz)
    r0, r1 = max(r0, 0.0), max(r1, 0.0)
    if r0 == r1 and (dz <= 0 or r0 <= 0.009):
        return None
    if abs(da) <= math.pi / 2000:
        return None
    if dr <= 0.009 and dz <= 0.009:
        return None
    kind = 12 if dz > 0 else 10
    out = r1 >= r0
    rstep = abs(da) * dr / (2 * math.pi) * (1 if out else -1)
    zstep = abs(da) * dz / (2 * math.pi)
    st = {'a': a0, 'r': r0, 'z': z0}
    recs = []

    def put(k, r, z):
        a = st['a']
        x, y = xc + r * math.cos(a), yc + r * math.sin(a)
        if recs:
            L = recs[-1]
            if (k == L[0] or k == 10) and math.sqrt((x - L[1]) ** 2 + (y - L[2]) ** 2 + (z - L[3]) ** 2) <= 0.001:
                return
        recs.append((k, x, y, z))

    def adv():
        st['a'] += da
        if st['a'] > 2 * math.pi:
            st['a'] -= 2 * math.pi
        if st['a'] < 0:
            st['a'] += 2 * math.pi

    def circle():
        if st['r'] < 0.1:
            return
        walked = abs(da)
        while walked <= 2 * math.pi:
            adv()
            put(kind, st['r'], st['z'])
            walked += abs(da)

    if z0 != 0:
        put(12, st['r'], st['z'])
    else:
        put(11, st['r'], 0.0)
    if mode == 'K' or (mode == 'E' and out) or (mode == 'J' and not out):
        circle()
    st['r'] += rstep
    while st['z'] <= z1 and (st['r'] <= r1 if out else st['r'] >= r1):
        adv()
        put(kind, st['r'], st['z'])
        st['r'] += rstep
        st['z'] += zstep
    if mode == 'K' or (mode == 'E' and not out) or (mode == 'J' and out):
        circle()
    return recs


def main():
    what = sys.argv[1]
    if what == 'lattice':
        box = [float(v) for v in sys.argv[2].split()]
        s, w, zh, deg, p = int(sys.argv[3]), *[float(v) for v in sys.argv[4:8]]
        recs, out = lattice(box, s, w, zh, deg, p), sys.argv[8]
    elif what == 'wall':
        box = [float(v) for v in sys.argv[2].split()]
        deg, d, e = [float(v) for v in sys.argv[3:6]]
        recs, out = wall(box, deg, d, e), sys.argv[6]
    else:
        mode = sys.argv[2]
        vals = [float(v) for v in sys.argv[3:13]]
        recs, out = spiral(mode, *vals), sys.argv[13]
    with open(out, 'w') as f:
        if recs is None:
            f.write('none\n')
        else:
            for k, x, y, z in recs:
                f.write('%d %.9g %.9g %.9g\n' % (k, x, y, z))


if __name__ == '__main__':
    main()
