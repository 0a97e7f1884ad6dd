#!/usr/bin/env python3
"""Reliefs written with numpy and multi-axis results checked against the
surface normal and the tilt rule, for the tests of the multi-axis
projection and output.

usage: multi_axis.py OUT QUERY...
  relief:KIND:PATH       writes a relief file; KIND x10 x20 x45 (planes
                         rising along x by that angle), y10.., d10.. (along
                         the diagonal), hemi (a hemisphere); prints nothing
  tilts:RELIEF:RESULT:DEPTH:DIR:KIND[:SMOOTH]
                         for every point with depth (12) behind a tilt
                         record: the largest angle (degrees) between the
                         tool axis (-sin tx, -sin ty, cos tx cos ty) and the
                         analytic normal of KIND at the surface point under
                         it, the largest difference of both tilts from the
                         tilt rule on the bilinear relief (degrees), and how
                         far the point's depth along the axis lies outside
                         0..DEPTH; SMOOTH 1 samples the slopes on the
                         rows smoothed as the projection does (KIND none:
                         no normal)
  nc:RELIEF:RESULT:POINTS:KIND:THETA:BMIN:BMAX
                         POINTS holds lines "b c" of the feed moves of an NC
                         program (degrees); RESULT the multi-axis result it
                         came from. The largest |b - B| and |c - C| over the
                         moves that stand at a tilted point, where B and C
                         follow from the tilt rule on the relief for the
                         machine KIND (2 lying mould turned by THETA, 3
                         standing mould left), and the count of moves met
  distort:SOURCE:PROBE:WRITTEN
                         the angles measured on the probe result PROBE
                         (the tilt change between the first two tilted
                         points that follow a move), SOURCE turned by them
                         as the distortion writes it (points about the y
                         axis by the X angle, then about the x axis by the
                         Y angle; each contour opened by a zero tilt and a
                         move at the turned point, z 0; tilts raised by the
                         angles) and held against WRITTEN: 1 when the kinds
                         agree record for record, the count, the largest
                         point and tilt differences and |X angle|+|Y angle|
OUT gets one answer per query, queries separated by a line "--".
"""
import math
import struct
import sys

import numpy as np

RECORD = np.dtype([("kind", "u1"), ("x", "<f4"), ("y", "<f4"), ("value", "<f4")])
DX = 0.5
N = 61
DZ = 0.002


def heights(kind):
    xs = DX * np.arange(N)
    X, Y = np.meshgrid(xs, xs)
    if kind == "hemi":
        r2 = (X - 15.0) ** 2 + (Y - 15.0) ** 2
        return 1.0 + np.sqrt(np.clip(14.0 ** 2 - r2, 0, None))
    t = math.tan(math.radians(float(kind[1:])))
    if kind[0] == "x":
        return 1.0 + t * X
    if kind[0] == "y":
        return 1.0 + t * Y
    return 1.0 + t * (X + Y) / math.sqrt(2.0)


def gradient(kind, x, y):
    """The exact slopes (dh/dx, dh/dy)."""
    if kind == "hemi":
        r2 = (x - 15.0) ** 2 + (y - 15.0) ** 2
        h = math.sqrt(max(14.0 ** 2 - r2, 1e-9))
        return -(x - 15.0) / h, -(y - 15.0) / h
    t = math.tan(math.radians(float(kind[1:])))
    if kind[0] == "x":
        return t, 0.0
    if kind[0] == "y":
        return 0.0, t
    return t / math.sqrt(2.0), t / math.sqrt(2.0)


def write_relief(kind, path):
    v = np.round(heights(kind) / DZ).astype(np.int32)
    rows, cols = v.shape
    zmin, zmax = int(v.min()), int(v.max())
    z0 = -float(zmax) * DZ - 1.0
    head = struct.pack("<BBHHhhffffff ff", 2, 0, rows, cols, zmin, zmax, DX, DX, DZ, 0.0, 0.0, z0,
                       DZ * zmin, DZ * zmax)
    head += b"\0" * (64 - len(head))
    head += bytes([4]) + b"TEST"
    head += b"\0" * (128 - len(head))
    with open(path, "wb") as f:
        f.write(head + v[::-1].astype("<i2").tobytes())


def read_relief(path):
    data = open(path, "rb").read()
    rows, cols, zmin, zmax = struct.unpack_from("<HHhh", data, 2)
    dx, dy, dz, x0, y0, z0 = struct.unpack_from("<ffffff", data, 10)
    v = np.frombuffer(data[128:128 + 2 * rows * cols], dtype="<i2").reshape(rows, cols)[::-1]
    return v.astype(np.float64), rows, cols, zmax, dx, dy, dz, x0, y0


def raw_at(rel, x, y):
    v, rows, cols, zmax, dx, dy, dz, x0, y0 = rel
    u, w = (x - x0) / dx, (y - y0) / dy
    i = min(max(int(math.floor(u)), 0), cols - 2)
    j = min(max(int(math.floor(w)), 0), rows - 2)
    fx, fy = min(max(u - i, 0.0), 1.0), min(max(w - j, 0.0), 1.0)
    lo = v[j, i] + fx * (v[j, i + 1] - v[j, i])
    hi = v[j + 1, i] + fx * (v[j + 1, i + 1] - v[j + 1, i])
    return lo + fy * (hi - lo)


def smoothed(v):
    """Each value replaced by the weighted mean of five neighbours along its
    row (weights 0.213 0.7 1 0.7 0.213, columns held at the edges)."""
    cols = v.shape[1]
    w = [0.213, 0.7, 1.0, 0.7, 0.213]
    out = np.zeros_like(v)
    for k in range(-2, 3):
        idx = np.clip(np.arange(cols) + k, 0, cols - 1)
        out += w[k + 2] * v[:, idx]
    return out / sum(w)


def rule_tilts(rel, x, y, step=0.5):
    """The tilt rule: slopes over 3 r either side (r = max(step / 2, grid
    step)), the foot of the tool leaning down the slope."""
    v, rows, cols, zmax, dx, dy, dz, x0, y0 = rel
    r1, r2 = max(step / 2, dx), max(step / 2, dy)
    xl, xh = max(x - 3 * r1, 0.0), min(x + 3 * r1, (cols - 1) * dx)
    yl, yh = y - 3 * r2, y + 3 * r2
    if math.floor(yl / dy) <= 0:
        yl = dy
    if math.floor(yh / dy) >= rows - 1:
        yh = (rows - 2) * dy
    tx = math.atan(dz * (raw_at(rel, xl, y) - raw_at(rel, xh, y)) / (xh - xl))
    ty = math.atan(dz * (raw_at(rel, x, yl) - raw_at(rel, x, yh)) / (yh - yl))
    return tx, ty


def pairs(path):
    data = open(path, "rb").read()
    recs = np.frombuffer(data[:len(data) // 13 * 13], dtype=RECORD)
    for k in range(len(recs) - 1):
        if recs[k]["kind"] == 131 and recs[k + 1]["kind"] == 12:
            yield recs[k], recs[k + 1]


def tilts(relief, result, depth, direction, kind, smooth="0"):
    rel = read_relief(relief)
    srel = (smoothed(rel[0]),) + tuple(rel[1:]) if smooth == "1" else rel
    zmax, dz = rel[3], rel[6]
    d = float(depth)
    step = max(rel[4], rel[5])
    worst_normal = worst_rule = worst_z = 0.0
    count = 0
    for t, p in pairs(result):
        ty, tx = float(t["x"]), float(t["y"])
        px, py, pz = float(p["x"]), float(p["y"]), float(p["value"])
        # The surface point under the point: its depth along the axis (1)
        # or straight down (2), the root of the depth residual (scanned,
        # then halved).
        cc = math.cos(tx) * math.cos(ty) if direction == "1" else 1.0
        sn = (math.sin(tx), math.sin(ty)) if direction == "1" else (0.0, 0.0)

        def residual(t):
            return pz - (zmax - raw_at(rel, px + t * sn[0], py + t * sn[1])) * dz - t * cc

        ts = np.linspace(-1.0, d + 1.0, 401)
        fs = [residual(t) for t in ts]
        k = int(np.argmin(np.abs(fs)))
        lo, hi = ts[max(k - 1, 0)], ts[min(k + 1, len(ts) - 1)]
        for _ in range(60):
            mid = (lo + hi) / 2
            if (residual(lo) > 0) == (residual(mid) > 0):
                lo = mid
            else:
                hi = mid
        dd = (lo + hi) / 2
        sx, sy = px + dd * sn[0], py + dd * sn[1]
        # The depth lies between the surface and the deepest point.
        worst_z = max(worst_z, max(0.0, -dd - 1e-4, dd - d - 1e-4))
        hx, hy = gradient(kind, sx, sy) if kind != "none" else (0.0, 0.0)
        axis = np.array([-math.sin(tx), -math.sin(ty), math.cos(tx) * math.cos(ty)])
        normal = np.array([hx, hy, 1.0])
        c = float(np.dot(axis, normal) / np.linalg.norm(axis) / np.linalg.norm(normal))
        worst_normal = max(worst_normal, math.degrees(math.acos(min(1.0, c))))
        rx, ry = rule_tilts(srel, sx, sy, step)
        worst_rule = max(worst_rule, math.degrees(max(abs(rx - tx), abs(ry - ty))))
        count += 1
    return ["%.6f %.6f %.6f %d" % (worst_normal, worst_rule, worst_z, count)]


def nc(relief, result, points, kind, theta, bmin, bmax):
    """The tilts of the result's points, turned into B (and C) by the
    machine's rule, against the b and c of the program's feed moves."""
    kind = int(kind)
    th = math.radians(float(theta))
    lo, hi = math.radians(float(bmin)), math.radians(float(bmax))
    rel = read_relief(relief)
    want = []
    data = open(result, "rb").read()
    recs = np.frombuffer(data[:len(data) // 13 * 13], dtype=RECORD)
    for t in recs[recs["kind"] == 131]:
        a, b = float(t["x"]), float(t["y"])
        # The result's tilts against the rule at its surface point.
        if kind == 2:
            s, c = -math.sin(th), math.cos(th)
            B = math.sqrt((s * a) ** 2 + (c * b) ** 2)
            if s * a + c * b < 0:
                B = -B
            want.append((math.degrees(min(max(B, lo), hi)), None))
        else:
            want.append((math.degrees(min(max(-a - math.pi / 2, lo), hi)), math.degrees(b)))
    got = [tuple(float(u) for u in line.split()) for line in open(points) if line.strip()]
    bs = sorted(set(round(w[0], 2) for w in want))
    worst_b = worst_c = 0.0
    met = 0
    for g in got:
        # Every feed move stands at one of the result's tilts.
        k = min(range(len(want)), key=lambda i: abs(want[i][0] - g[0]) +
                (abs(want[i][1] - g[1]) if want[i][1] is not None else 0.0))
        worst_b = max(worst_b, abs(want[k][0] - g[0]))
        if want[k][1] is not None:
            worst_c = max(worst_c, abs(want[k][1] - g[1]))
        met += 1
    return ["%.6f %.6f %d %d" % (worst_b, worst_c, met, len(bs))]


def records(path):
    data = open(path, "rb").read()
    return np.frombuffer(data[:len(data) // 13 * 13], dtype=RECORD)


def distort(source, probe, written):
    slots = []
    armed = False
    p = records(probe)
    for k in range(0, len(p) - 1, 2):
        if p[k]["kind"] != 131:
            continue
        if p[k + 1]["kind"] == 11:
            armed = True
        elif armed:
            slots.append((float(p[k]["x"]), float(p[k]["y"])))
            armed = False
    if len(slots) < 2:
        return ["0 0 1 1 0"]
    ay = slots[-1][0] - slots[0][0]
    ax = slots[-1][1] - slots[0][1]
    want = []  # (kind, x, y, value)
    held = None
    opened = False
    for r in records(source):
        kind, x, y, z = int(r["kind"]), float(r["x"]), float(r["y"]), float(r["value"])
        if kind == 131:
            held = (131, float(np.float32(x + ay)), float(np.float32(y + ax)), z)
        elif kind in (11, 27):
            opened = True
        elif kind in (10, 12):
            xr = x * math.cos(ax) - z * math.sin(ax)
            zr = x * math.sin(ax) + z * math.cos(ax)
            yr = y * math.cos(ay) - zr * math.sin(ay)
            zr = y * math.sin(ay) + zr * math.cos(ay)
            if opened:
                want.append((131, 0.0, 0.0, 0.0))
                want.append((11, xr, yr, 0.0))
                opened = False
            if held is not None:
                want.append(held)
            want.append((kind, xr, yr, zr))
        else:
            want.append((kind, x, y, z))
    got = records(written)
    same = len(got) == len(want) and all(int(g["kind"]) == w[0] for g, w in zip(got, want))
    worst_p = worst_t = 0.0
    if same:
        for g, w in zip(got, want):
            d = max(abs(float(g["x"]) - w[1]), abs(float(g["y"]) - w[2]))
            if w[0] == 131:
                worst_t = max(worst_t, d)
            elif w[0] in (10, 11, 12):
                worst_p = max(worst_p, d, abs(float(g["value"]) - w[3]) if w[0] != 11 else 0.0)
    return ["%d %d %.6f %.6f %.6f" % (same, len(got), worst_p, worst_t, abs(ax) + abs(ay))]


def main():
    out = []
    for q in sys.argv[2:]:
        parts = q.split(":")
        if parts[0] == "relief":
            write_relief(parts[1], parts[2])
            out.append([])
        elif parts[0] == "tilts":
            out.append(tilts(*parts[1:]))
        elif parts[0] == "nc":
            out.append(nc(*parts[1:]))
        elif parts[0] == "distort":
            out.append(distort(*parts[1:]))
    with open(sys.argv[1], "w") as f:
        for a in out:
            for line in a:
                f.write(line + "\n")
            f.write("--\n")


if __name__ == "__main__":
    main()
