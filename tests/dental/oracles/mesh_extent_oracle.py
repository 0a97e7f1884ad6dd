"""Meshes made with numpy and their extents after turning, the oracle of
the dental mesh extents.

usage: mesh_extent_oracle.py make mesh.TMP
         writes a closed ellipsoid of 48 segments around (1.5, -0.5, 4)
         with half axes 3, 2 and 1.2 as triangles (three 13-byte records
         each: kind byte 0, f32 x, y, z)
       mesh_extent_oracle.py extent mesh.TMP answers.txt 'cx,cy,cz,axy,ayz,axz,negate' ...
         one line per case: min x, y, z, max x, y, z of the records turned
         about the centre, in the planes XY, YZ, XZ in this order (z negated
         first when negate is 1)
"""
import struct
import sys

import numpy as np


def make(path):
    n = 48
    u = np.linspace(0.0, 2.0 * np.pi, n + 1)
    v = np.linspace(0.0, np.pi, n // 2 + 1)
    uu, vv = np.meshgrid(u, v, indexing='ij')
    x = 3.0 * np.cos(uu) * np.sin(vv) + 1.5
    y = 2.0 * np.sin(uu) * np.sin(vv) - 0.5
    z = 1.2 * np.cos(vv) + 4.0
    p = np.stack([x, y, z], axis=-1)
    tris = []
    for i in range(n):
        for j in range(n // 2):
            a, b, c, d = p[i, j], p[i + 1, j], p[i + 1, j + 1], p[i, j + 1]
            tris.append((a, b, c))
            tris.append((a, c, d))
    with open(path, 'wb') as f:
        for t in tris:
            for q in t:
                f.write(struct.pack('<Bfff', 0, *q))


def turn(u, v, a):
    c, s = np.cos(a), np.sin(a)
    return u * c - v * s, u * s + v * c


def extent(path, out, cases):
    raw = open(path, 'rb').read()
    n = len(raw) // 13
    rec = np.frombuffer(raw[:n * 13], dtype=np.dtype([('k', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')]))
    lines = []
    for case in cases:
        cx, cy, cz, axy, ayz, axz, neg = map(float, case.split(','))
        x = rec['x'].astype(np.float64)
        y = rec['y'].astype(np.float64)
        z = rec['z'].astype(np.float64)
        if neg:
            z = -z
        x, y, z = x - cx, y - cy, z - cz
        if axy:
            x, y = turn(x, y, axy)
        if ayz:
            y, z = turn(y, z, ayz)
        if axz:
            x, z = turn(x, z, axz)
        x, y, z = x + cx, y + cy, z + cz
        lines.append(' '.join('%.6f' % v for v in (x.min(), y.min(), z.min(), x.max(), y.max(), z.max())))
    open(out, 'w').write('\n'.join(lines) + '\n')


if sys.argv[1] == 'make':
    make(sys.argv[2])
else:
    extent(sys.argv[2], sys.argv[3], sys.argv[4:])
