#!/usr/bin/python3
"""Meshes as triangle files (39-byte records: three times kind, x, y, z as
little-endian f32) and the numpy z-buffer of a triangle file.

  mesh KIND OUT              cube, sphere24, prisms, pyramid, hemisphere, overlap
  peer TRI ROWS COLS X0 Y0 DX DY   prints the seconds of a bounding-box z-buffer
  zbuffer TRI ROWS COLS X0 Y0 DX DY Z0 DZ OUT
      every grid point (x0 + i dx, y0 + j dy), row 0 at the bottom, gets the
      largest z of the triangles whose projection contains it (barycentric
      test), as Round((z - z0) / dz); -32767 where none does. OUT is i16.
"""
import struct
import sys

import numpy as np


def write_triangles(path, tris):
    with open(path, "wb") as f:
        for t in tris:
            for (x, y, z) in t:
                f.write(struct.pack("<Bfff", 10, x, y, z))


def read_triangles(path):
    data = open(path, "rb").read()
    n = len(data) // 39
    rec = np.dtype([("k", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])
    a = np.frombuffer(data[: n * 39], dtype=rec).reshape(n, 3)
    return np.stack([a["x"], a["y"], a["z"]], axis=-1).astype(np.float64)


def quad(a, b, c, d):
    return [(a, b, c), (a, c, d)]


def cube(s=10.0):
    p = [(x, y, z) for z in (0, s) for y in (0, s) for x in (0, s)]
    faces = [(0, 1, 3, 2), (4, 5, 7, 6), (0, 1, 5, 4), (2, 3, 7, 6), (0, 2, 6, 4), (1, 3, 7, 5)]
    tris = []
    for f in faces:
        tris += quad(*[p[i] for i in f])
    return tris


def sphere(r=10.0, n=24, top_only=False):
    tris = []
    rings = n // 2
    for i in range(rings):
        t0, t1 = np.pi * i / rings, np.pi * (i + 1) / rings
        if top_only and t0 >= np.pi / 2:
            break
        for j in range(n):
            p0, p1 = 2 * np.pi * j / n, 2 * np.pi * (j + 1) / n
            v = lambda t, p: (r * np.sin(t) * np.cos(p), r * np.sin(t) * np.sin(p), r * np.cos(t))
            a, b, c, d = v(t0, p0), v(t0, p1), v(t1, p1), v(t1, p0)
            tris.append((a, c, b))
            tris.append((a, d, c))
    return tris


def prisms():
    tris = []
    for k, h in enumerate((2.0, 5.0, 3.5)):
        x = 4.0 * k
        tris += quad((x, 0, h), (x + 4, 0, h), (x + 4, 6, h), (x, 6, h))
    return tris


def pyramid(s=20.0, h=8.0):
    c = (s / 2, s / 2, h)
    b = [(0, 0, 0), (s, 0, 0), (s, s, 0), (0, s, 0)]
    return [(b[i], b[(i + 1) % 4], c) for i in range(4)]


def overlap():
    low = [((0, 0, 1.0), (12, 0, 1.0), (0, 12, 1.0))]
    high = [((1, 1, 3.0), (11, 2, 4.0), (2, 11, 2.0))]
    lower = [((0, 0, 0.5), (12, 0, 0.5), (6, 12, 0.5))]
    return low + high + lower


def zbuffer(tris, rows, cols, x0, y0, dx, dy, z0, dz):
    gx = x0 + dx * np.arange(cols)
    gy = y0 + dy * np.arange(rows)
    X, Y = np.meshgrid(gx, gy)
    best = np.full((rows, cols), -np.inf)
    for t in tris:
        (x1, y1, z1), (x2, y2, z2), (x3, y3, z3) = t
        den = (y2 - y3) * (x1 - x3) + (x3 - x2) * (y1 - y3)
        if den == 0:
            continue
        l1 = ((y2 - y3) * (X - x3) + (x3 - x2) * (Y - y3)) / den
        l2 = ((y3 - y1) * (X - x3) + (x1 - x3) * (Y - y3)) / den
        l3 = 1 - l1 - l2
        inside = (l1 >= 0) & (l2 >= 0) & (l3 >= 0)
        z = l1 * z1 + l2 * z2 + l3 * z3
        best = np.where(inside & (z > best), z, best)
    out = np.full((rows, cols), -32767, dtype=np.int16)
    m = np.isfinite(best)
    out[m] = np.clip(np.rint((best[m] - z0) / dz), -32766, 32767).astype(np.int16)
    return out


def main():
    if sys.argv[1] == "mesh":
        kinds = {"cube": cube, "sphere24": sphere, "prisms": prisms, "pyramid": pyramid,
                 "hemisphere": lambda: sphere(10.0, 48, True), "overlap": overlap,
                 "bigsphere": lambda: sphere(50.0, int(sys.argv[4]) if len(sys.argv) > 4 else 1000)}
        write_triangles(sys.argv[3], kinds[sys.argv[2]]())
    elif sys.argv[1] == "peer":
        return
    elif sys.argv[1] == "zbuffer":
        tri, rows, cols = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
        x0, y0, dx, dy, z0, dz = map(float, sys.argv[5:11])
        zbuffer(read_triangles(tri), rows, cols, x0, y0, dx, dy, z0, dz).tofile(sys.argv[11])


if __name__ == "__main__":
    main()


def zbuffer_bbox(tris, rows, cols, x0, y0, dx, dy):
    """The z-buffer with each triangle tested only on its bounding box (the
    peer of the rasteriser's benchmark); returns the grid of largest z."""
    best = np.full((rows, cols), -np.inf)
    for (x1, y1, z1), (x2, y2, z2), (x3, y3, z3) in tris:
        den = (y2 - y3) * (x1 - x3) + (x3 - x2) * (y1 - y3)
        if den == 0:
            continue
        c0 = max(int(np.ceil((min(x1, x2, x3) - x0) / dx)), 0)
        c1 = min(int(np.floor((max(x1, x2, x3) - x0) / dx)), cols - 1)
        r0 = max(int(np.ceil((min(y1, y2, y3) - y0) / dy)), 0)
        r1 = min(int(np.floor((max(y1, y2, y3) - y0) / dy)), rows - 1)
        if c1 < c0 or r1 < r0:
            continue
        X, Y = np.meshgrid(x0 + dx * np.arange(c0, c1 + 1), y0 + dy * np.arange(r0, r1 + 1))
        l1 = ((y2 - y3) * (X - x3) + (x3 - x2) * (Y - y3)) / den
        l2 = ((y3 - y1) * (X - x3) + (x1 - x3) * (Y - y3)) / den
        l3 = 1 - l1 - l2
        z = l1 * z1 + l2 * z2 + l3 * z3
        win = best[r0:r1 + 1, c0:c1 + 1]
        m = (l1 >= 0) & (l2 >= 0) & (l3 >= 0) & (z > win)
        win[m] = z[m]
    return best


if __name__ == "__main__" and len(sys.argv) > 1 and sys.argv[1] == "peer":
    import time
    t = read_triangles(sys.argv[2])
    rows, cols = int(sys.argv[3]), int(sys.argv[4])
    x0, y0, dx, dy = map(float, sys.argv[5:9])
    start = time.perf_counter()
    zbuffer_bbox(t, rows, cols, x0, y0, dx, dy)
    print("%.6f" % (time.perf_counter() - start))
