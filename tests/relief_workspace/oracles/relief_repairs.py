#!/usr/bin/env python3
"""Oracles of the relief measures and repairs, written from the rules with
numpy and scipy.

usage:
  relief_repairs.py closing in.raw rows columns dx dy radius out.raw
  relief_repairs.py dilation in.raw rows columns dx dy radius out.raw
  relief_repairs.py slope in.raw rows columns dx dy dz out.txt

in.raw: rows x columns little-endian i16, the top row first. closing and
dilation use the flat disk of the radius (mm) as the footprint (cells whose
centre lies within the radius of the centre, edges continued), the result
is written as i16 like the input. slope writes the largest height change
between neighbouring cells in mm per mm along x and along y, "gx gy".
"""
import sys

import numpy as np
from scipy import ndimage


def load(path, rows, columns):
    return np.fromfile(path, dtype="<i2").reshape(rows, columns).astype(np.int32)


def disk(radius, dx, dy):
    nx, ny = int(radius // dx), int(radius // dy)
    yy, xx = np.mgrid[-ny:ny + 1, -nx:nx + 1]
    return (xx * dx) ** 2 + (yy * dy) ** 2 <= radius * radius + 1e-9


def main():
    mode, path = sys.argv[1], sys.argv[2]
    rows, columns = int(sys.argv[3]), int(sys.argv[4])
    dx, dy = float(sys.argv[5]), float(sys.argv[6])
    h = load(path, rows, columns)
    if mode in ("closing", "dilation"):
        fp = disk(float(sys.argv[7]), dx, dy)
        if mode == "closing":
            out = ndimage.grey_closing(h, footprint=fp, mode="nearest")
        else:
            out = ndimage.grey_dilation(h, footprint=fp, mode="nearest")
        out.astype("<i2").tofile(sys.argv[8])
    elif mode == "slope":
        dz = float(sys.argv[7])
        z = h * dz
        gx = np.abs(np.diff(z, axis=1)).max() / dx if columns > 1 else 0.0
        gy = np.abs(np.diff(z, axis=0)).max() / dy if rows > 1 else 0.0
        with open(sys.argv[8], "w") as f:
            f.write("%.6f %.6f\n" % (gx, gy))
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
