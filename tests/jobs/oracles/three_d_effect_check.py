#!/usr/bin/env python3
"""The 3D effect worked out with numpy, for the scripted run's check.

Usage: three_d_effect_check.py SELECTION.TMP HEIGHT A B TOOLDEPTH CUTS.TXT

SELECTION.TMP holds the selection before the effect (13-byte records:
kind, x, y, value). The model: the base (line-tos as points at z 0, a
move-to as move-to and point at z 0, points with their z; a closed last
contour closed by a line-to), six wall records per segment up to HEIGHT;
the centre is the middle of the selection's extent (z 0 without 3D
points); every point turned by A about z and then B about x (degrees);
depth = highest turned z - z; move-tos stand at depth 0. The line-to
closing the contour is cut at the tool's depth TOOLDEPTH.

CUTS.TXT holds "x y z" of the end points of the program's feed moves as the
interpreter read them. Prints: the largest distance of a feed end point
from the nearest model point (x, y, -depth), the number of feed ends, the
model's depth range, and how many model points no feed end reaches within
0.01.
"""
import struct
import sys

import numpy as np


def read_records(path):
    data = open(path, "rb").read()
    out = []
    for k in range(len(data) // 13):
        kind, x, y, v = struct.unpack_from("<Bfff", data, 13 * k)
        out.append((kind, x, y, v))
    return out


def main():
    sel = read_records(sys.argv[1])
    height, a_deg, b_deg, tool_depth = (float(v) for v in sys.argv[2:6])
    cuts = np.loadtxt(sys.argv[6], ndmin=2)

    pts = []  # (x, y, z, kind)
    start = last = None
    for kind, x, y, v in sel:
        if kind == 10:
            pts.append((x, y, 0.0, 12))
        elif kind == 11:
            pts.append((x, y, 0.0, 11))
            pts.append((x, y, 0.0, 12))
            start = (x, y)
        elif kind == 12:
            pts.append((x, y, v, 12))
        else:
            continue
        last = (kind, x, y)
    closing = None
    if start and last and last[0] != 11 and abs(last[1] - start[0]) <= 1e-3 and abs(last[2] - start[1]) <= 1e-3:
        closing = start
    prev = None
    for kind, x, y, v in sel:
        if kind == 11:
            prev = (x, y)
            continue
        if kind not in (10, 12):
            continue
        if prev is not None:
            px, py = prev
            pts += [(px, py, 0.0, 11), (px, py, 0.0, 12), (x, y, 0.0, 12), (x, y, height, 12),
                    (px, py, height, 12), (px, py, 0.0, 12)]
        prev = (x, y)

    xy = np.array([(x, y) for kind, x, y, v in sel if kind in (10, 11, 12)], dtype=float)
    zs = [v for kind, x, y, v in sel if kind == 12]
    centre = np.array([(xy[:, 0].min() + xy[:, 0].max()) / 2, (xy[:, 1].min() + xy[:, 1].max()) / 2,
                       (min(zs) + max(zs)) / 2 if zs else 0.0])
    a, b = np.radians(a_deg), np.radians(b_deg)
    rz = np.array([[np.cos(a), -np.sin(a), 0], [np.sin(a), np.cos(a), 0], [0, 0, 1]])
    rx = np.array([[1, 0, 0], [0, np.cos(b), -np.sin(b)], [0, np.sin(b), np.cos(b)]])
    p = np.array([(x, y, z) for x, y, z, kind in pts if kind == 12], dtype=float) - centre
    turned = (rx @ rz @ p.T).T + centre
    depth = turned[:, 2].max() - turned[:, 2]
    model = np.column_stack([turned[:, 0], turned[:, 1], -depth])
    # Move-tos stand at depth 0 at their turned place (turned at z 0).
    m = np.array([(x, y, 0.0) for x, y, z, kind in pts if kind == 11], dtype=float) - centre
    moves = (rx @ rz @ m.T).T + centre
    model = np.vstack([model, np.column_stack([moves[:, 0], moves[:, 1], np.zeros(len(moves))])])
    if closing is not None:
        c = (rx @ rz @ (np.array([closing[0], closing[1], 0.0]) - centre)) + centre
        model = np.vstack([model, [c[0], c[1], -tool_depth]])

    d = np.sqrt(((cuts[:, None, :] - model[None, :, :]) ** 2).sum(axis=2))
    worst = d.min(axis=1).max() if len(cuts) else float("inf")
    unreached = int((d.min(axis=0) > 0.01).sum())
    print(f"{worst:.6f} {len(cuts)} {depth.max():.6f} {unreached}")


if __name__ == "__main__":
    main()
