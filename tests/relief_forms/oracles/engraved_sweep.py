#!/usr/bin/env python3
"""Brute-force numpy model of an engraved line swept with a ball profile.

usage: engraved_sweep.py "rows cols dx dy dz x0 y0" "radius ends" records.txt out.raw

records.txt: "kind x y z" a line (11 a move, 12 a point with its depth).
The groove at a grid point is the deepest of: every segment between two
consecutive points of a run (the point's distance d to the segment, where
its foot lies on the segment, and the depth z interpolated there) and,
with round ends (1), every point of the line (its distance and depth). A
ball of radius r gives sqrt(r^2 - d^2) + z - r there (its top at the
line's depth); values at or below 0.0005 are no groove. The flat relief
loses round(groove / dz) steps (SUB). Output int16 heights, bottom row
first.
"""
import sys

import numpy as np


def main():
    rows, cols, dx, dy, dz, x0, y0 = [float(v) for v in sys.argv[1].split()]
    rows, cols = int(rows), int(cols)
    radius, ends = [float(v) for v in sys.argv[2].split()]
    recs = [tuple(float(t) for t in line.split()) for line in open(sys.argv[3]) if line.strip()]
    X = x0 + np.arange(cols)[None, :] * dx + np.zeros((rows, 1))
    Y = y0 + np.arange(rows)[:, None] * dy + np.zeros((1, cols))
    best = np.zeros((rows, cols))

    def take(d, z, mask):
        g = np.sqrt(np.maximum(radius * radius - d * d, 0)) + z - radius
        g = np.where(mask & (d <= radius) & (g > 0.0005), g, 0)
        np.maximum(best, g, out=best)

    runs, run = [], []
    for kind, x, y, z in recs:
        if kind == 11:
            if run:
                runs.append(run)
            run = []
        elif kind == 12:
            run.append((x, y, z))
    if run:
        runs.append(run)
    for run in runs:
        for (ax, ay, az), (bx, by, bz) in zip(run, run[1:]):
            ux, uy = bx - ax, by - ay
            l2 = ux * ux + uy * uy
            if l2 == 0:
                continue
            t = ((X - ax) * ux + (Y - ay) * uy) / l2
            d = np.abs((X - ax) * uy - (Y - ay) * ux) / np.sqrt(l2)
            take(d, az + np.clip(t, 0, 1) * (bz - az), (t >= 0) & (t <= 1))
        if ends == 1:
            for px, py, pz in run:
                take(np.hypot(X - px, Y - py), pz, np.ones_like(X, dtype=bool))
    out = -np.round(best / dz)
    out.astype(np.int16).tofile(sys.argv[4])


if __name__ == "__main__":
    main()
