"""The numpy peer of the dental section profiles benchmark: the triangles
of a 39-byte triangle file cut with the line y = c, the spans between the
two crossings written as the highest and lowest height per cell of a row
of cells (x0, dx, count), heights (z - z0) / dz rounded.

usage: dental_sections_peer.py triangles.TMP c x0 dx count z0 dz
prints the seconds of the cutting and writing alone (reading excluded).
"""
import sys
import time

import numpy as np

REC = np.dtype([('k', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')])


def main():
    raw = open(sys.argv[1], 'rb').read()
    r = np.frombuffer(raw[:len(raw) // 39 * 39], dtype=REC)
    c, x0, dx = float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
    n, z0, dz = int(sys.argv[5]), float(sys.argv[6]), float(sys.argv[7])
    p = np.stack([r['x'], r['y'], r['z']], axis=1).astype(np.float64).reshape(-1, 3, 3)
    t0 = time.perf_counter()
    a, b = p, np.roll(p, -1, axis=1)
    dv = b[:, :, 1] - a[:, :, 1]
    with np.errstate(divide='ignore', invalid='ignore'):
        t = (c - a[:, :, 1]) / dv
        hit = (dv != 0) & (t >= 0) & (t < 1)
        keep = hit.sum(axis=1) == 2
        u = np.where(hit, a[:, :, 0] + t * (b[:, :, 0] - a[:, :, 0]), np.nan)[keep]
        z = np.where(hit, a[:, :, 2] + t * (b[:, :, 2] - a[:, :, 2]), np.nan)[keep]
    order = np.argsort(np.where(np.isnan(u), np.inf, u), axis=1)[:, :2]
    u = np.take_along_axis(u, order, axis=1)
    z = np.take_along_axis(z, order, axis=1)
    p1, p2 = (u[:, 0] - x0) / dx, (u[:, 1] - x0) / dx
    i = np.clip(np.rint(p1), 0, n - 1).astype(np.int64)
    e = np.clip(np.rint(p2), 0, n - 1).astype(np.int64)
    lengths = np.maximum(e - i + 1, 1)
    cells = np.repeat(i, lengths) + (np.arange(lengths.sum()) - np.repeat(np.cumsum(lengths) - lengths, lengths))
    span = np.repeat(np.maximum(p2 - p1, 1e-12), lengths)
    frac = np.clip((cells - np.repeat(p1, lengths)) / span, 0, 1)
    h = np.rint((np.repeat(z[:, 0], lengths) + frac * np.repeat(z[:, 1] - z[:, 0], lengths) - z0) / dz)
    high = np.full(n, -32767.0)
    low = np.full(n, 32767.0)
    np.maximum.at(high, cells, h)
    np.minimum.at(low, cells, h)
    print(time.perf_counter() - t0, flush=True)
    print(int((high > -32767).sum()))


if __name__ == '__main__':
    main()
