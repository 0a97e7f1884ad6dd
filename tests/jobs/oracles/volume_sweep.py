#!/usr/bin/env python3
"""The milled volume of a job, swept independently with numpy, against the
relief the volume view built.

usage: volume_sweep.py JOB.TMP RELIEF.TMR OUT.txt

The job is a file of 13-byte records (kind u8, x, y, value f32). Each path
block starts with its header: kind 150 (SnR, FrS, FWi), 151 (FrK), 156 (VXY,
FEt, Off); kind 9 ends it. Inside a block a move (11) starts a contour and
each line-to (10) cuts from the previous point at the block's depth FEt.

The cutter: a flat tip of radius FrS (at most SnR), a corner arc of radius
FrK, a flank at FWi degrees from the axis out to SnR. At distance d from the
tool axis it cuts depth - lift(d), where lift is the rise of the cutter's
underside above its lowest point; beyond the profile's last point nothing.

The relief (128-byte header, i16 heights, file row 0 at the top) is read
as heights z0 + dz v. Its top is its highest set height (the paths lie
inside a plate that is larger than them). A cell passes when its height
below the top lies within one height step of the swept depth found anywhere
within one grid step of it (the 3 x 3 cells about it).

Writes "cells N cut C bad B worst W" to OUT.txt: N cells compared, C cells
the sweep cuts deeper than half its deepest cut, B cells outside the
tolerance, W the largest miss in mm.
"""
import math
import struct
import sys

import numpy as np


def read_records(path):
    data = open(path, "rb").read()
    n = len(data) // 13
    rec = np.frombuffer(data[: n * 13], dtype=np.dtype([("k", "u1"), ("x", "<f4"), ("y", "<f4"), ("v", "<f4")]))
    return rec


def read_relief(path):
    data = open(path, "rb").read()
    rows, cols = struct.unpack_from("<HH", data, 2)
    dx, dy, dz, x0, y0, z0 = struct.unpack_from("<6f", data, 10)
    v = np.frombuffer(data[128 : 128 + 2 * rows * cols], dtype="<i2").reshape(rows, cols).astype(np.float64)
    h = z0 + dz * v
    h[v < -32766] = np.nan
    h = h[::-1, :]  # row 0 at y0
    xs = x0 + dx * np.arange(cols)
    ys = y0 + dy * np.arange(rows)
    return h, xs, ys, dx, dy, dz


def lift_function(snr, frs, fwi, frk):
    """lift(d) for d >= 0 (nan beyond the profile)."""
    frs = min(frs, snr)
    tip = max(frs, 0.0)
    # corner arc: from (tip, 0) about (tip, frk), sweeping up to 90 - fwi
    # degrees, or until it reaches SnR
    arc_end = tip
    if frk > 0 and tip < snr:
        sweep = 90.0 - fwi
        k = (snr - tip) / frk
        if k < 1:
            sweep = min(sweep, math.degrees(math.asin(k)))
        if sweep > 0:
            arc_end = tip + frk * math.sin(math.radians(sweep))
    arc_lift = (frk - frk * math.cos(math.asin(min(1.0, (arc_end - tip) / frk)))) if frk > 0 else 0.0
    end = snr if (fwi > 0 and arc_end < snr) else arc_end

    def lift(d):
        out = np.full(d.shape, np.nan)
        out[d <= tip] = 0.0
        if frk > 0:
            m = (d > tip) & (d <= arc_end)
            out[m] = frk - np.sqrt(np.maximum(frk * frk - (d[m] - tip) ** 2, 0.0))
        if end > arc_end:
            m = (d > arc_end) & (d <= end)
            out[m] = arc_lift + (d[m] - arc_end) / math.tan(math.radians(fwi))
        return out

    return lift


def segment_distance(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    ll = vx * vx + vy * vy
    t = np.zeros(px.shape) if ll == 0 else np.clip(((px - ax) * vx + (py - ay) * vy) / ll, 0.0, 1.0)
    return np.hypot(px - (ax + t * vx), py - (ay + t * vy))


def sweep(records, gx, gy):
    cut = np.zeros(gx.shape)
    snr = frs = fwi = frk = depth = 0.0
    lift = None
    prev = None
    for r in records:
        k = int(r["k"])
        x, y, v = float(r["x"]), float(r["y"]), float(r["v"])
        if k == 150:
            snr, frs, fwi = x, y, v
        elif k == 151:
            frk = x
        elif k == 156:
            depth = y
            lift = lift_function(snr, frs, fwi, frk)
        elif k == 11:
            prev = (x, y)
        elif k == 10 and prev is not None and lift is not None:
            d = segment_distance(gx, gy, prev[0], prev[1], x, y)
            c = depth - lift(d)
            c = np.where(np.isnan(c), 0.0, c)
            np.maximum(cut, c, out=cut)
            prev = (x, y)
        elif k == 9:
            prev = None
    return cut


def main():
    records = read_records(sys.argv[1])
    h, xs, ys, dx, dy, dz = read_relief(sys.argv[2])
    gx, gy = np.meshgrid(xs, ys)
    cut = sweep(records, gx, gy)
    top = np.nanmax(h)
    below = top - h
    # the swept depths within one grid step of each cell
    pad = np.pad(cut, 1, mode="edge")
    rows, cols = cut.shape
    shifted = np.stack([pad[i : i + rows, j : j + cols] for i in range(3) for j in range(3)])
    lo = shifted.min(axis=0) - dz
    hi = shifted.max(axis=0) + dz
    ok = ~np.isnan(below)
    miss = np.maximum(lo - below, below - hi)
    miss = np.where(ok, np.maximum(miss, 0.0), 0.0)
    bad = int(np.count_nonzero(miss > 1e-6))
    deep = cut.max()
    cutcells = int(np.count_nonzero(cut > 0.5 * deep)) if deep > 0 else 0
    with open(sys.argv[3], "w") as f:
        f.write("cells %d cut %d bad %d worst %.6f\n" % (int(np.count_nonzero(ok)), cutcells, bad, float(miss.max())))


if __name__ == "__main__":
    main()
