#!/usr/bin/env python3
"""Independent check of a nesting result with shapely.

Arguments: input group file, nested output file (13-byte vector records),
gap, margin, plate x1 y1 x2 y2, allowed angle step in degrees, the grid step (the
height of one row). The input
holds the parts each behind a kind-128 record; the output the placed parts
one after another. Every placed part must be an input part turned by a
multiple of the angle step and moved (Hausdorff distance below 1e-4 after
the inverse transform, relative to float precision of the coordinates);
every part lies inside the plate less the margin; the parts, each grown by
half the gap, do not overlap; the first part placed sits in the lowest
row. Prints "ok" or the first fault."""
import math
import struct
import sys

from shapely.geometry import LineString, Polygon, box
from shapely.ops import unary_union


def records(name):
    data = open(name, "rb").read()
    if len(data) % 13:
        sys.exit("size is not a multiple of 13")
    return [struct.unpack_from("<Bfff", data, k) for k in range(0, len(data), 13)]


def contours(recs):
    out, cur = [], []
    for kind, x, y, _ in recs:
        if kind == 11:
            if cur:
                out.append(cur)
            cur = [(x, y)]
        elif kind in (10, 12):
            cur.append((x, y))
    if cur:
        out.append(cur)
    return out


def polygon(conts):
    rings = [Polygon(c).buffer(0) for c in conts if len(c) >= 3]
    rings.sort(key=lambda p: -p.area)
    shape = rings[0]
    for r in rings[1:]:
        shape = shape.symmetric_difference(r)
    return shape


inp = records(sys.argv[1])
out = records(sys.argv[2])
gap, margin = float(sys.argv[3]), float(sys.argv[4])
x1, y1, x2, y2 = map(float, sys.argv[5:9])
step = float(sys.argv[9])
row = float(sys.argv[10]) if len(sys.argv) > 10 else 1e-3

parts, cur = [], []
for r in inp:
    if r[0] == 128:
        if len(cur) >= 3:
            parts.append(cur)
            cur = []
    elif r[0] in (10, 11, 12):
        cur.append(r)
if len(cur) >= 3:
    parts.append(cur)

used = [False] * len(parts)
placed = []
pos = 0
turns = int(round(360.0 / step))
while pos < len(out):
    match = None
    for i, p in enumerate(parts):
        if used[i] or pos + len(p) > len(out):
            continue
        seg = out[pos:pos + len(p)]
        if any((a[0] == 11) != (b[0] == 11) for a, b in zip(p, seg)):
            continue
        for t in range(turns):
            ang = math.radians(t * step)
            ca, sa = math.cos(ang), math.sin(ang)
            rx = lambda q: (q[1] * ca - q[2] * sa, q[1] * sa + q[2] * ca)
            ox, oy = rx(p[0])
            dx, dy = seg[0][1] - ox, seg[0][2] - oy
            # inverse transform of the placed part back onto the input part
            back = []
            for q in seg:
                ux, uy = q[1] - dx, q[2] - dy
                back.append((ux * ca + uy * sa, -ux * sa + uy * ca))
            orig = [(q[1], q[2]) for q in p]
            if len(orig) >= 2:
                d = LineString(orig).hausdorff_distance(LineString(back))
            else:
                d = math.dist(orig[0], back[0])
            scale = max(1.0, max(abs(v) for q in seg for v in q[1:3]))
            if d < 1e-4 * scale / 100.0 + 1e-4:
                match = (i, len(p))
                break
        if match:
            break
    if not match:
        print("placed records from %d match no input part" % pos)
        sys.exit(0)
    used[match[0]] = True
    placed.append(polygon(contours(out[pos:pos + match[1]])))
    pos += match[1]

inner = box(x1 + margin, y1 + margin, x2 - margin, y2 - margin)
for k, p in enumerate(placed):
    if not inner.buffer(1e-6).contains(p):
        print("part %d leaves the plate: %s" % (k, p.bounds))
        sys.exit(0)
grown = [p.buffer(gap / 2.0, resolution=32) for p in placed]
for a in range(len(grown)):
    for b in range(a + 1, len(grown)):
        area = grown[a].intersection(grown[b]).area
        if area > 1e-6:
            print("parts %d and %d closer than the gap (overlap %.6f)" % (a, b, area))
            sys.exit(0)
if placed:
    lowest = min(p.bounds[1] for p in placed)
    if placed[0].bounds[1] > lowest + row:
        print("the first part is not in the lowest row: %.4f above %.4f" % (placed[0].bounds[1], lowest))
        sys.exit(0)
print("ok %d" % len(placed))
