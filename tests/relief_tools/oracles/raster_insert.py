#!/usr/bin/env python3
"""numpy model of placing a relief form into a relief layer, and of
mirroring a relief file.

usage:
  raster_insert.py place "rows cols dx dy dz x0 y0" form.TMR "placements" out.raw
  raster_insert.py mirror in.TMR flags out.raw

place: placements are separated by ';', each "px,py,pz,sx,sy,sz,angle,centred"
(angle in radians). The layer starts unset (-32767). Each placement: the
frame of the form (its grid at the origin, scaled by S, turned about P) is
scanned row by row 0.1 dy above each grid row; the crossings of a scan line
with the frame are paired from the right and the grid points between each
pair (columns rounded) are sampled: the point is turned about P by minus the
angle, divided by S, and the form is sampled bilinearly in the cell that
trunc(u / dx - 0.001), trunc(v / dy - 0.001) give (toward zero), heights less
zmin, times k = form dz / layer dz * S.z, rounded. A sample > 0 plus the
offset o = round(P.z / dz) + round(form zmin mm * S.z / dz), kept within
-32766..32767, is written where it is above the value there. centred: P is
first moved by minus half the scaled size, turned by the angle. The layer is
written as int16, bottom row first.

mirror: flag 1 heights v -> zmax + zmin - v (set points), 2 the order of the
rows, 4 every row reversed; the heights (top row first) are written.
Arithmetic follows the single-precision steps of the program where it keeps
single-precision values (frame points, crossings, extents).
"""
import math
import struct
import sys

import numpy as np

F = np.float32
UNSET = -32767


def read_relief(path):
    data = open(path, 'rb').read()
    kind, sub, rows, cols, zmin, zmax = struct.unpack_from('<BBHHhh', data, 0)
    dx, dy, dz, x0, y0, z0, zminmm, zmaxmm = struct.unpack_from('<8f', data, 10)
    h = np.frombuffer(data[128:128 + 2 * rows * cols], dtype='<i2').reshape(rows, cols).astype(np.int32)
    return dict(rows=rows, cols=cols, zmin=zmin, zmax=zmax, dx=F(dx), dy=F(dy), dz=F(dz),
                zminmm=F(zminmm)), h


def rotate_point(x, y, cx, cy, angle):
    """The program's turn of a single-precision point about a centre."""
    dx = float(x) - cx
    dy = float(y) - cy
    r = math.sqrt(dx * dx + dy * dy)
    if dx != 0.0:
        a = math.atan(dy / dx)
        if dx < 0:
            a += math.pi
    else:
        a = math.pi / 2 if dy > 0 else -math.pi / 2
    na = float(F(a + angle))
    return F(cx + r * math.cos(na)), F(cy + r * math.sin(na))


def snap(v, origin, step, count):
    c = round((float(v) - float(origin)) / float(step))
    c = min(max(c, 0), count - 1)
    return F(origin + step * F(c))


def crossings(pts, y, step):
    for _ in range(11):
        xs = []
        hit = float(pts[0][1]) == y
        for j in range(1, len(pts)):
            if hit:
                break
            yj = float(pts[j][1])
            if yj == y:
                hit = True
                break
            yp = float(pts[j - 1][1])
            d = yj - yp
            if d == 0.0:
                continue
            t = (y - yp) / d
            if 0.0 < t < 1.0:
                xp = float(pts[j - 1][0])
                xs.append(float(F(xp + (float(pts[j][0]) - xp) * t)))
        if not hit and len(xs) % 2 == 0:
            return xs
        y -= step
    return []


def place(layer, L, form, heights, p, s, angle, centred):
    rows, cols = L['rows'], L['cols']
    dx, dy, dz, x0, y0 = L['dx'], L['dy'], L['dz'], L['x0'], L['y0']
    px, py, pz = F(p[0]), F(p[1]), F(p[2])
    sx, sy, sz = F(s[0]), F(s[1]), F(s[2])
    angle = F(angle)
    fdx, fdy = form['dx'], form['dy']
    ex = F(fdx * F(form['cols'] - 1))
    ey = F(fdy * F(form['rows'] - 1))
    if centred:
        vx = F(F(-ex / F(2)) * sx)
        vy = F(F(-ey / F(2)) * sy)
        vx, vy = rotate_point(vx, vy, 0.0, 0.0, float(angle))
        px, py = F(px + vx), F(py + vy)
    # The frame.
    fx0, fy0 = F(px + F(0)), F(py + F(0))
    fx1, fy1 = F(fx0 + F(ex * sx)), F(fy0 + F(ey * sy))
    pts = [(fx0, fy0), (fx1, fy0), (fx1, fy1), (fx0, fy1), (fx0, fy0)]
    if angle != 0:
        pts = [rotate_point(x, y, float(px), float(py), float(angle)) for x, y in pts]
    bx0 = min(x for x, _ in pts)
    by0 = min(y for _, y in pts)
    bx1 = max(x for x, _ in pts)
    by1 = max(y for _, y in pts)
    rx1 = F(x0 + F(dx * F(cols - 1)))
    ry1 = F(y0 + F(dy * F(rows - 1)))
    bx0, by0, bx1, by1 = max(bx0, x0), max(by0, y0), min(bx1, rx1), min(by1, ry1)
    if not (bx1 - bx0 > 0) or not (by1 - by0 > 0):
        return
    k = float(form['dz']) / float(dz) * float(sz)
    o = round(float(pz) / float(dz)) + round(float(form['zminmm']) * float(sz) / float(dz))
    h = F(F(0.1) * dy)
    start = float(F(snap(by1, y0, dy, rows) + h))
    end = F(by0 - h)
    if end < F(y0 - h):
        end = F(y0 - h)
    elif end > F(y0 + F(F(rows) * dy)):
        end = F(start)
    end = float(end)
    c, sn = math.cos(-float(angle)), math.sin(-float(angle))
    frows, fcols = form['rows'], form['cols']
    rel = heights - form['zmin']
    rel[heights < -32766] = -1
    line = 0
    while True:
        y = start - line * float(dy)
        line += 1
        if not y >= end:
            break
        xs = crossings(pts, y, float(dy) / 20.0)
        if not xs:
            continue
        r = min(max(round((y - float(y0)) / float(dy)), 0), rows - 1)
        used = [False] * len(xs)

        def take():
            best = -1
            for q in range(len(xs)):
                if not used[q] and xs[q] >= -10000 and (best < 0 or xs[q] >= xs[best]):
                    best = q
            if best >= 0:
                used[best] = True
            return best

        while True:
            right = take()
            if right < 0:
                break
            left = take()
            if left < 0:
                break
            first = max(0, round((xs[left] - float(x0)) / float(dx)))
            last = min(cols - 1, round((xs[right] - float(x0)) / float(dx)))
            if first >= cols or last < 0:
                continue
            for i in range(first, last + 1):
                x, yy = i * float(dx) + float(x0), y
                if angle != 0:
                    ox, oy = x - float(px), yy - float(py)
                    x = float(px) + ox * c - oy * sn
                    yy = float(py) + ox * sn + oy * c
                u = (x - float(px)) / float(sx)
                v = (yy - float(py)) / float(sy)
                tu, tv = u / float(fdx) - 0.001, v / float(fdy) - 0.001
                if not (-1.0 < tu < fcols - 1) or not (-1.0 < tv < frows - 1):
                    continue
                a, j = int(tu), int(tv)
                b = frows - 1 - j
                a0, a1 = rel[b - 1, a], rel[b - 1, a + 1]
                b0, b1 = rel[b, a], rel[b, a + 1]
                if min(a0, a1, b0, b1) < 0:
                    continue
                fx = u / float(fdx) - a
                fy = v / float(fdy) - j
                lo = b0 + (b1 - b0) * fx
                hi = a0 + (a1 - a0) * fx
                sample = round((lo + (hi - lo) * fy) * k)
                if sample <= 0:
                    continue
                value = min(max(sample + o, -32766), 32767)
                if value > layer[r, i]:
                    layer[r, i] = value


def main():
    if sys.argv[1] == 'place':
        rows, cols, dx, dy, dz, x0, y0 = sys.argv[2].split()
        L = dict(rows=int(rows), cols=int(cols), dx=F(dx), dy=F(dy), dz=F(dz), x0=F(x0), y0=F(y0))
        form, heights = read_relief(sys.argv[3])
        layer = np.full((L['rows'], L['cols']), UNSET, dtype=np.int32)
        for item in filter(None, sys.argv[4].split(';')):
            v = [float(t) for t in item.split(',')]
            place(layer, L, form, heights, v[0:3], v[3:6], v[6], v[7] != 0)
        layer.astype('<i2').tofile(sys.argv[5])
    else:
        form, h = read_relief(sys.argv[2])
        flags = int(sys.argv[3])
        if flags & 1:
            zs = form['zmin'] + form['zmax']
            h = np.where(h < -32766, h, zs - h)
        if flags & 2:
            h = h[::-1, :]
        if flags & 4:
            h = h[:, ::-1]
        h.astype('<i2').tofile(sys.argv[4])


if __name__ == '__main__':
    main()
