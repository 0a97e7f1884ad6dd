#!/usr/bin/env python3
"""Judge of a milled relief program: the cutter stamped along every feed
move of a program (rs274's canonical calls) and compared with the exact
drop cutter over the relief's grid points.

usage: exact_drop.py relief.raw rows columns dx dy dz x0 y0 top FrS FWi FrK SnR calls.txt tool allowance tolerance step

relief.raw: rows x columns little-endian i16, the top row first; grid
point (c, r) at x = x0 + c dx, y = y0 + (rows - 1 - r) dy with the height
v dz (values below -32766 unset). Program Z is the tip height less top (the
relief's top at Z 0). The cutter: flat radius FrS, flank angle FWi
(degrees), corner radius FrK, largest radius SnR (the tool envelope's
profile). Every STRAIGHT_FEED move of the tool (0: every tool) is sampled
at steps of at most `step` mm, its ends included; at each sample the exact
tip height is the highest v dz - cutter(rho) over the grid points within
the cutter's reach. Prints "samples below worst x y unreached": the samples
whose tip lies below the exact height plus the allowance by more than the
tolerance, the deepest such amount (0 when none) and where it lies, and the
grid points of the relief that no sample's cutter reaches; then "nodes over
highest x y": the other side. Along the same samples the cutter leaves at
each grid point it reaches the lowest of its surface over it (the tip at
the program's Z), and the same XY path with the tip at the exact height at
every sample leaves the exact cutter's surface there; nodes: the grid
points compared, over: those where the program leaves more than the
allowance plus the tolerance above the exact cutter's surface, highest: the
largest such excess over the allowance (0 when none) and where it lies.
"""
import math
import re
import struct
import sys

import numpy as np

NUM = r'(-?[0-9.]+(?:e-?[0-9]+)?)'
MOVE = re.compile(r'(SELECT_TOOL|CHANGE_TOOL)\((\d+)\)|(STRAIGHT_TRAVERSE|STRAIGHT_FEED)\(\s*' + NUM + r',\s*' + NUM +
                  r',\s*' + NUM)


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


class Cutter:
    def __init__(self, frs, fwi, frk, snr):
        self.frs, self.fwi, self.frk, self.snr = frs, fwi, frk, snr
        self.corner = frk > 0
        self.upright = False
        self.reach = snr
        if self.corner:
            c = f32((snr - frs) / frk)
            a = f32((90.0 - fwi) * math.pi / 180.0)
            if c < 1.0:
                a = min(f32(math.asin(max(c, 0.0))), a)
            self.a = a
            self.rho_a = frs + frk * math.sin(a)
            if a >= math.pi / 2 - 1e-6:
                self.upright = True
                self.reach = min(snr, self.rho_a)
        elif fwi > 0:
            self.cot = 1.0 / math.tan(fwi * math.pi / 180.0)

    def height(self, rho):
        d = rho - self.frs
        if self.corner:
            arc = self.frk - np.sqrt(np.clip(self.frk * self.frk - d * d, 0, None))
            if self.upright:
                t = arc
            else:
                t = np.where(rho > self.rho_a, d * math.tan(self.a) - self.frk / math.cos(self.a) + self.frk, arc)
        elif self.fwi > 0:
            t = d * self.cot
        else:
            t = np.zeros_like(rho)
        return np.where(rho <= self.frs, 0.0, t)


def feeds(path, tool):
    text = open(path, encoding='latin-1').read()
    pos, current, starts, ends = None, 0, [], []
    for m in MOVE.finditer(text):
        if m.group(1):
            if m.group(1) == 'SELECT_TOOL':
                current = int(m.group(2))
            continue
        p = (float(m.group(4)), float(m.group(5)), float(m.group(6)))
        if m.group(3) == 'STRAIGHT_FEED' and pos is not None and (tool == 0 or current == tool):
            starts.append(pos)
            ends.append(p)
        pos = p
    return np.array(starts, dtype=np.float64).reshape(-1, 3), np.array(ends, dtype=np.float64).reshape(-1, 3)


def samples(starts, ends, step):
    d = ends - starts
    n = np.maximum(1, np.ceil(np.hypot(d[:, 0], d[:, 1]) / step).astype(np.int64))
    seg = np.repeat(np.arange(len(n)), n + 1)
    first = np.repeat(np.cumsum(n + 1) - (n + 1), n + 1)
    k = np.arange(len(seg)) - first
    t = k * (1.0 / n[seg])
    t[k == n[seg]] = 1.0
    return [starts[seg, a] + d[seg, a] * t for a in range(3)]


def scatter_min(out, idx, val):
    """out[idx] = min(out[idx], val), for indices in runs: samples along a
    move meet the same grid point many times in a row."""
    if not len(idx):
        return
    start = np.flatnonzero(np.r_[True, idx[1:] != idx[:-1]])
    np.minimum.at(out, idx[start], np.minimum.reduceat(val, start))


def main():
    a = sys.argv[1:]
    if len(a) != 18:
        raise SystemExit(__doc__)
    rows, cols = int(a[1]), int(a[2])
    dx, dy, dz, x0, y0, top, frs, fwi, frk, snr = map(float, a[3:13])
    tool = int(a[14])
    allowance, tol, step = map(float, a[15:18])
    raw = np.fromfile(a[0], '<i2').reshape(rows, cols)
    # y index 0 first.
    grid = np.where(raw < -32766, -np.inf, raw.astype(np.float64) * dz)[::-1, :]
    cutter = Cutter(frs, fwi, frk, snr)
    starts, ends = feeds(a[13], tool)
    if not len(starts):
        print('0 0 0 0 0 %d 0 0 0 0 0' % (rows * cols))
        return
    x, y, z = samples(starts, ends, step)
    count = len(x)
    reach = cutter.reach
    spanx, spany = int(reach / dx) + 1, int(reach / dy) + 1
    c0 = np.floor((x - x0) / dx).astype(np.int64)
    v0 = np.floor((y - y0) / dy).astype(np.int64)
    # Samples whose cutter reaches no grid point take no part.
    inside = (c0 >= -spanx) & (c0 < cols + spanx) & (v0 >= -spany) & (v0 < rows + spany)
    x, y, z, c0, v0 = x[inside], y[inside], z[inside], c0[inside], v0[inside]
    tip = z + top
    # Each sample's offset from the grid point at the corner of its cell
    # (-dx..0, -dy..0), single precision: a grid point's offset is that
    # plus a whole number of steps.
    fx = (x0 + c0 * dx - x).astype(np.float32)
    fy = (y0 + v0 * dy - y).astype(np.float32)
    # The grid point offsets that can lie within the reach of a sample of
    # the cell.
    offsets = []
    for j in range(-spany, spany + 1):
        for i in range(-spanx, spanx + 1):
            mx = (i - 1) * dx if i > 0 else -i * dx
            my = (j - 1) * dy if j > 0 else -j * dy
            if mx * mx + my * my <= reach * reach:
                offsets.append((i, j))

    # The grid with a border of unset points as wide as the reach: every
    # offset of every sample is a point of it.
    px, py = 2 * spanx + 2, 2 * spany + 2
    width = cols + 2 * px
    padded = np.full((rows + 2 * py, width), -np.inf)
    padded[py:py + rows, px:px + cols] = grid
    flat = padded.reshape(-1)
    base = (v0 + py) * width + (c0 + px)
    reach2 = np.float32(reach * reach)

    def near(i, j, only=None):
        """Samples (indices) with the grid point (c0 + i, v0 + j) within
        reach, the point's index in the padded grid and its distance."""
        ex, ey = fx + np.float32(i * dx), fy + np.float32(j * dy)
        rho2 = ex * ex + ey * ey
        ok = rho2 <= reach2
        if only is not None:
            ok &= only
        k = np.flatnonzero(ok)
        return k, base[k] + (j * width + i), np.sqrt(rho2[k])

    exact = np.full(len(x), -np.inf)
    # The grid points the cutter reaches from some sample of the moves.
    reached = np.zeros(len(flat), dtype=bool)
    for i, j in offsets:
        k, node, rho = near(i, j)
        if not len(k):
            continue
        reached[node] = True
        exact[k] = np.maximum(exact[k], flat[node] - cutter.height(rho))
    dip = exact + allowance - tip
    below = dip > tol
    worst = int(np.argmax(np.where(np.isfinite(dip), dip, -np.inf))) if len(dip) else 0
    w = max(0.0, float(dip[worst])) if len(dip) and np.isfinite(dip[worst]) else 0.0
    wx, wy = (x[worst], y[worst]) if len(dip) else (0.0, 0.0)
    unreached = int((~reached & np.isfinite(flat)).sum())
    # The surfaces left at the grid points: the program's and the exact
    # path's along the same samples (padded grid, y index 0 first).
    ours = np.full(len(flat), np.inf)
    best = np.full(len(flat), np.inf)
    have = np.isfinite(exact)
    for i, j in offsets:
        k, node, rho = near(i, j, have)
        if not len(k):
            continue
        t = cutter.height(rho)
        scatter_min(ours, node, tip[k] + t)
        scatter_min(best, node, exact[k] + t)
    compared = np.isfinite(ours) & np.isfinite(best) & np.isfinite(flat)
    excess = np.full(len(flat), -np.inf)
    excess[compared] = ours[compared] - best[compared] - allowance
    over = int((excess > tol).sum())
    top = int(np.argmax(excess))
    hi = max(0.0, float(excess[top])) if compared.any() else 0.0
    top_x, top_y = x0 + (top % width - px) * dx, y0 + (top // width - py) * dy
    print('%d %d %.6f %.4f %.4f %d %d %d %.6f %.4f %.4f' %
          (count, int(below.sum()), w, wx, wy, unreached, int(compared.sum()), over, hi,
           top_x, top_y))


if __name__ == '__main__':
    main()
