"""numpy and shapely readings of the relief path files (13-byte records).

  surface PATH TOP A B C D X0 Y0 X1 Y1
      The true surface is h(x, y) = A + B x + C y + D (x^2 + y^2) and a path
      depth is TOP - h. Prints "<worst point> <worst chord> <points>": the
      largest |z - depth| over the point records (kind 12) inside the box
      X0..X1, Y0..Y1, and over 16 positions along every drawn stretch
      between two such points (the straight 3D line against the surface).
  inside PATH X1 Y1 X2 Y2 T [PATH X1 Y1 X2 Y2 T ...]
      Prints "<stretches outside> <move-tos> <stretches>" for each file: the
      drawn stretches (from a line-to) that do not lie within the rectangle
      grown by T.
  cover PATH X1 Y1 X2 Y2 RADIUS MARGIN
      The area of the box less MARGIN that the flat passes, widened by
      RADIUS, leave uncovered.
  coverin PATH CONTOURS RADIUS MARGIN
      The same for the area inside the contours (even-odd: an island is a
      hole) shrunk by MARGIN.
  batch FILE
      Runs the commands of the file, one per line, printing their outputs
      in order.
"""
import math
import sys

import numpy as np
from shapely.geometry import LineString, Point, box


def records(path):
    data = np.fromfile(path, dtype=np.dtype([("k", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")]))
    return data


def surface(path, top, a, b, c, d, x0, y0, x1, y1):
    recs = records(path)

    def depth(x, y):
        return top - (a + b * x + c * y + d * (x * x + y * y))

    def inbox(x, y):
        return (x >= x0) & (x <= x1) & (y >= y0) & (y <= y1)

    pts = recs[recs["k"] == 12]
    x, y, z = pts["x"].astype(np.float64), pts["y"].astype(np.float64), pts["z"].astype(np.float64)
    m = inbox(x, y)
    worst_point = float(np.max(np.abs(z[m] - depth(x[m], y[m])))) if m.any() else 0.0
    worst_chord = 0.0
    t = np.linspace(0.0, 1.0, 16)
    for i in range(1, len(recs)):
        p, q = recs[i - 1], recs[i]
        if p["k"] != 12 or q["k"] != 12:
            continue
        px, py, pz = float(p["x"]), float(p["y"]), float(p["z"])
        qx, qy, qz = float(q["x"]), float(q["y"]), float(q["z"])
        if not (inbox(px, py) and inbox(qx, qy)):
            continue
        xs, ys, zs = px + t * (qx - px), py + t * (qy - py), pz + t * (qz - pz)
        worst_chord = max(worst_chord, float(np.max(np.abs(zs - depth(xs, ys)))))
    print(f"{worst_point:.6f} {worst_chord:.6f} {int(m.sum())}")


def inside(path, x1, y1, x2, y2, tol):
    area = box(x1, y1, x2, y2).buffer(tol, join_style=2)
    outside = moves = stretches = 0
    prev = None
    for r in records(path):
        k, x, y = int(r["k"]), float(r["x"]), float(r["y"])
        if k == 11:
            moves += 1
        elif k == 10 and prev is not None:
            stretches += 1
            geom = Point(x, y) if (x, y) == prev else LineString([prev, (x, y)])
            if not area.contains(geom):
                outside += 1
        prev = (x, y)
    print(f"{outside} {moves} {stretches}")


def contour_area(path):
    from shapely.geometry import Polygon
    rings = []
    for r in records(path):
        k = int(r["k"])
        if k not in (10, 11, 12):
            continue
        if k == 11 or not rings:
            rings.append([])
        rings[-1].append((float(r["x"]), float(r["y"])))
    area = Point(0, 0).buffer(0)
    for ring in rings:
        if len(ring) >= 3:
            area = area.symmetric_difference(Polygon(ring).buffer(0))
    return area


def cover(path, x1, y1, x2, y2, radius, margin, area=None):
    """Area of the box (or the given area) less margin that the flat
    passes, widened by the radius, leave uncovered."""
    from shapely.ops import unary_union
    lines, cur = [], []
    for r in records(path):
        k, x, y = int(r["k"]), float(r["x"]), float(r["y"])
        if k == 11:
            if len(cur) > 1:
                lines.append(LineString(cur))
            cur = [(x, y)]
        elif k == 10:
            cur.append((x, y))
    if len(cur) > 1:
        lines.append(LineString(cur))
    # A closed line is buffered as two open halves: GEOS leaves a false hole
    # in the buffer of a ring whose radius is below the buffer distance.
    parts = []
    for ln in lines:
        c = list(ln.coords)
        if ln.is_closed and len(c) > 3:
            h = len(c) // 2
            parts += [LineString(c[:h + 1]), LineString(c[h:])]
        else:
            parts.append(ln)
    covered = unary_union([ln.buffer(radius, resolution=8) for ln in parts]) if parts else Point(0, 0).buffer(0)
    if area is None:
        area = box(x1 + margin, y1 + margin, x2 - margin, y2 - margin)
    else:
        area = area.buffer(-margin)
    print(f"{area.difference(covered).area:.6f}")


def run(cmd, args):
    if cmd == "surface":
        surface(args[0], *[float(v) for v in args[1:]])
    elif cmd == "inside":
        for k in range(0, len(args) - len(args) % 6, 6):
            inside(args[k], *[float(v) for v in args[k + 1:k + 6]])
    elif cmd == "cover":
        cover(args[0], *[float(v) for v in args[1:]])
    elif cmd == "coverin":
        cover(args[0], 0, 0, 0, 0, float(args[2]), float(args[3]), contour_area(args[1]))
    else:
        sys.exit(2)


if __name__ == "__main__":
    cmd, *args = sys.argv[1:]
    if cmd == "batch":
        # One command per line of the file, their outputs in order.
        for line in open(args[0]):
            if line.split():
                run(line.split()[0], line.split()[1:])
    else:
        run(cmd, args)
