#!/usr/bin/env python3
# Reads back what surface probing wrote, independently of the program, and
# compares it with the simulator's surface (depth in mm, growing downwards).
#
#   probed_surface.py relief FILE S0 TOL SURFACE...
#       the relief grid (128-byte header, i16 rows, top row first): every
#       cell's z0 + dz * value must be the surface depth at its grid point
#       minus S0 within TOL.
#   probed_surface.py job FILE TOL DEPTHS SURFACE...
#       a job of 13-byte records: every kind-12 point's z must be its path
#       depth plus the surface depth there within TOL; DEPTHS is a file of
#       lines "x y pathdepth" naming the expected path depth by nearest
#       path point, or a number for one depth everywhere.
# SURFACE: "plane d sx sy" (d + sx x + sy y), "sphere cx cy r top",
# "cylinder cx r top" (a cylinder along Y whose top lies at depth top).
import struct
import sys

import numpy as np


def surface(args):
    kind = args[0]
    v = [float(a) for a in args[1:]]
    if kind == 'plane':
        return lambda x, y: v[0] + v[1] * x + v[2] * y
    if kind == 'sphere':
        cx, cy, r, top = v
        return lambda x, y: top + r - np.sqrt(np.maximum(0.0, r * r - (x - cx) ** 2 - (y - cy) ** 2))
    if kind == 'cylinder':
        cx, r, top = v
        return lambda x, y: top + r - np.sqrt(np.maximum(0.0, r * r - (x - cx) ** 2))
    raise SystemExit('unknown surface ' + kind)


def relief(path, s0, tol, surf):
    data = open(path, 'rb').read()
    rows, cols = struct.unpack_from('<HH', data, 2)
    dx, dy, dz, x0, y0, z0 = struct.unpack_from('<6f', data, 10)
    name = data[65:65 + data[64]].decode('latin-1')
    grid = np.frombuffer(data, dtype='<i2', offset=128, count=rows * cols).reshape(rows, cols)[::-1]
    xs = x0 + dx * np.arange(cols)
    ys = y0 + dy * np.arange(rows)
    gx, gy = np.meshgrid(xs, ys)
    want = surf(gx, gy) - s0
    got = z0 + dz * grid.astype(np.float64)
    err = np.abs(got - want).max()
    print('%s rows %d cols %d dz %.5f max error %.5f' % (name, rows, cols, dz, err))
    return err <= tol


def job(path, tol, depths, surf):
    data = open(path, 'rb').read()
    if len(data) % 13:
        print('partial record')
        return False
    recs = np.array([struct.unpack_from('<Bfff', data, i) for i in range(0, len(data), 13)])
    pts = recs[recs[:, 0] == 12]
    if len(pts) == 0:
        print('no points')
        return False
    try:
        path_depth = np.full(len(pts), float(depths))
    except ValueError:
        ref = np.loadtxt(depths, ndmin=2)
        d2 = (pts[:, 1:2] - ref[None, :, 0]) ** 2 + (pts[:, 2:3] - ref[None, :, 1]) ** 2
        path_depth = ref[np.argmin(d2, axis=1), 2]
    want = surf(pts[:, 1], pts[:, 2]) + path_depth
    err = np.abs(pts[:, 3] - want).max()
    print('points %d max error %.5f' % (len(pts), err))
    return err <= tol


mode = sys.argv[1]
if mode == 'relief':
    ok = relief(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), surface(sys.argv[5:]))
elif mode == 'job':
    ok = job(sys.argv[2], float(sys.argv[3]), sys.argv[4], surface(sys.argv[5:]))
else:
    raise SystemExit('unknown mode ' + mode)
sys.exit(0 if ok else 1)
