#!/usr/bin/env python3
"""Reliefs written with numpy and paths laid onto them checked against an
independent bilinear model, for the tests of engraving on a relief.

usage: relief_engraving.py OUT QUERY...
  relief:KIND:PATH            writes a relief file (128-byte header, i16
                              rows top row first); KIND hemisphere, ramp,
                              sine, hole; prints nothing
  depths:RELIEF:PATHS:ZSIGN:OFFSET
                              for every point record (12) of PATHS the
                              largest |written - expected| over the points,
                              the count of points, and the largest written
                              depth over the hole's unset cells (or -1)
  cuts:RELIEF:POINTS:DEPTH   POINTS holds lines "x y z" of an NC program's
                              cutting moves: the largest |-z - (relief depth
                              + DEPTH)|
  arcs:RELIEF:PAIRS:X0:Y0     PAIRS holds lines "f newx" for a line along
                              +x through (X0, Y0): the largest |arc length
                              from X0 to newx - f| (dense sampling, edge
                              continued flat)
OUT gets one answer per query, queries separated by a line "--".
"""
import struct
import sys

import numpy as np

RECORD = np.dtype([("kind", "u1"), ("x", "<f4"), ("y", "<f4"), ("value", "<f4")])
UNSET = -32767


def grid(kind):
    """Heights in mm on a grid: returns (heights[row from bottom, col], x0,
    y0, dx, dy, dz, z0, unset mask)."""
    dx = dy = 0.5
    cols, rows = 81, 61
    x0, y0 = -20.0, -15.0
    xs = x0 + dx * np.arange(cols)
    ys = y0 + dy * np.arange(rows)
    X, Y = np.meshgrid(xs, ys)
    mask = np.zeros_like(X, dtype=bool)
    if kind == "hemisphere":
        r2 = X * X + Y * Y
        z = np.sqrt(np.clip(14.0 ** 2 - r2, 0, None))
    elif kind == "ramp":
        z = np.tan(np.radians(30.0)) * (X - x0)
    elif kind == "sine":
        z = 4.0 + 3.0 * np.sin(2 * np.pi * X / 16.0)
    else:  # hole: the ramp with a block of unset cells
        z = np.tan(np.radians(30.0)) * (X - x0)
        mask = (np.abs(X - 2.0) <= 3.0) & (np.abs(Y) <= 3.0)
    dz = 0.001
    z0 = -float(np.max(z)) - 1.0  # the top 1 mm below Z 0
    return z, x0, y0, dx, dy, dz, z0, mask


def write_relief(kind, path):
    z, x0, y0, dx, dy, dz, z0, mask = grid(kind)
    v = np.round(z / dz).astype(np.int32)
    v[mask] = UNSET
    rows, cols = v.shape
    zmin, zmax = int(v[~mask].min()), int(v[~mask].max())
    head = struct.pack("<BBHHhhffffff ff", 2, 0, rows, cols, zmin, zmax, dx, dy, dz, x0, y0, z0,
                       dz * zmin, dz * zmax)
    head += b"\0" * (64 - len(head))
    name = b"TEST"
    head += bytes([len(name)]) + name
    head += b"\0" * (128 - len(head))
    body = v[::-1].astype("<i2").tobytes()  # top row first
    with open(path, "wb") as f:
        f.write(head + body)


def read_relief(path):
    data = open(path, "rb").read()
    rows, cols, zmin, zmax = struct.unpack_from("<HHhh", data, 2)
    dx, dy, dz, x0, y0, z0 = struct.unpack_from("<ffffff", data, 10)
    v = np.frombuffer(data[128:128 + 2 * rows * cols], dtype="<i2").reshape(rows, cols)[::-1]
    return v.astype(np.float64), rows, cols, zmax, dx, dy, dz, x0, y0, z0


def bilinear_raw(v, rows, cols, dx, dy, x0, y0, x, y):
    """Raw value at (x, y) or None outside / over unset cells. Cells by the
    lower-left corner, floor of the grid coordinate."""
    u = (x - x0) / dx
    w = (y - y0) / dy
    if not (0 <= u < cols - 1 and 0 <= w < rows - 1):
        return None
    i, j = int(np.floor(u)), int(np.floor(w))
    cell = v[j:j + 2, i:i + 2]
    if np.any(cell < -32766):
        return None
    fx, fy = u - i, w - j
    weights = np.array([[(1 - fx) * (1 - fy), fx * (1 - fy)], [(1 - fx) * fy, fx * fy]])
    return float(np.sum(cell * weights))


def depths(relief, paths, zsign, offset):
    v, rows, cols, zmax, dx, dy, dz, x0, y0, z0 = read_relief(relief)
    data = open(paths, "rb").read()
    recs = np.frombuffer(data[:len(data) // 13 * 13], dtype=RECORD)
    worst, count, hole = 0.0, 0, -1.0
    for r in recs:
        if r["kind"] != 12:
            continue
        x, y = float(r["x"]), float(r["y"])
        raw = bilinear_raw(v, rows, cols, dx, dy, x0, y0, x, y)
        if raw is None:
            want = 0.0
        elif zsign:
            want = -z0 - raw * dz
        else:
            want = (zmax - raw) * dz
        want -= offset
        worst = max(worst, abs(float(r["value"]) - want))
        count += 1
        # Over the hole: the cell under the point unset.
        u, w = (x - x0) / dx, (y - y0) / dy
        if 0 <= u < cols - 1 and 0 <= w < rows - 1:
            i, j = int(np.floor(u)), int(np.floor(w))
            if np.any(v[j:j + 2, i:i + 2] < -32766):
                hole = max(hole, float(r["value"]))
    return ["%.6f %d %.6f" % (worst, count, hole)]


def cuts(relief, points, depth):
    v, rows, cols, zmax, dx, dy, dz, x0, y0, z0 = read_relief(relief)
    worst = 0.0
    for line in open(points):
        x, y, z = (float(t) for t in line.split())
        raw = bilinear_raw(v, rows, cols, dx, dy, x0, y0, x, y)
        want = (0.0 if raw is None else (zmax - raw) * dz) + float(depth)
        worst = max(worst, abs(-z - want))
    return ["%.6f" % worst]


def arcs(relief, pairs, xs, ys):
    v, rows, cols, zmax, dx, dy, dz, x0, y0, z0 = read_relief(relief)
    h = v * dz
    x_start, y_line = float(xs), float(ys)

    def height(x):
        # Clamped to the grid: the edge continues flat.
        u = np.clip((x - x0) / dx, 0.0, cols - 1.0)
        w = min(max((y_line - y0) / dy, 0.0), rows - 1.0)
        i = np.minimum(np.floor(u).astype(np.int64), cols - 2)
        j = min(int(np.floor(w)), rows - 2)
        fx, fy = u - i, w - j
        return (h[j, i] * (1 - fx) * (1 - fy) + h[j, i + 1] * fx * (1 - fy) + h[j + 1, i] * (1 - fx) * fy +
                h[j + 1, i + 1] * fx * fy)

    worst = 0.0
    for line in open(pairs):
        f, nx = (float(t) for t in line.split())
        n = max(int(abs(nx - x_start) / 0.001), 1)
        px = np.linspace(x_start, nx, n + 1)
        pz = height(px)
        arc = float(np.sum(np.hypot(np.diff(px), np.diff(pz))))
        worst = max(worst, abs(arc - abs(f)))
    return ["%.6f" % worst]


def main():
    out = []
    for q in sys.argv[2:]:
        w = q.split(":")
        if w[0] == "relief":
            write_relief(w[1], w[2])
        elif w[0] == "depths":
            out += depths(w[1], w[2], w[3] == "1", float(w[4]))
        elif w[0] == "cuts":
            out += cuts(w[1], w[2], w[3])
        elif w[0] == "arcs":
            out += arcs(w[1], w[2], w[3], w[4])
        out.append("--")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


main()
