#!/usr/bin/env python3
"""Models of the relief views and the background difference, written from
their description and not from the code.

usage: relief_views.py combine BEFORE BACKGROUND OP AFTER
  BEFORE, BACKGROUND, AFTER relief files (128-byte header, int16 rows, top
  row first); OP 0 difference, 1 sum, 2 twice minus. Exit 0 when AFTER
  holds the heights and the height range the combination must give.
usage: relief_views.py shift SOURCE TARGET C R
  Exit 0 when TARGET is SOURCE with rows moved up by R (the last R rows 0)
  and right by C (the first C columns 0), the header unchanged.
usage: relief_views.py contours RELIEF MASK W H S
  MASK: W x H bytes (top row first), 1 where a height line was drawn; S
  the pixels per grid step. Exit 0 when every level line of the 50-band
  cut (skimage.measure.find_contours at the band borders, mapped to
  pixels) runs along drawn pixels, and every drawn pixel lies near such
  a line: near is within the grid step S plus one pixel.
usage: relief_views.py zbuffer SOURCE TILTED TILT TURN
  Exit 0 when the tilted grid TILTED (heights 0..32000, 0 where nothing
  was painted) agrees with a z-buffer of the surface of SOURCE seen with
  TILT and TURN (radians): the nearest surface point along the view
  direction under each cell, allowing one cell at silhouettes (and 3 %
  of the painted cells off, where the painting from the back row to the
  front differs from a depth test).
"""
import sys

import numpy as np

UNSET_BELOW = -32766


def read_relief(path):
    data = open(path, 'rb').read()
    h = data[:128]
    kind, sub = h[0], h[1]
    rows, cols = np.frombuffer(h[2:6], '<u2')
    zmin, zmax = np.frombuffer(h[6:10], '<i2')
    f = np.frombuffer(h[10:42], '<f4')
    z = np.frombuffer(data[128:128 + 2 * int(rows) * int(cols)], '<i2').reshape(int(rows), int(cols))
    return dict(kind=kind, sub=sub, rows=int(rows), cols=int(cols), zmin=int(zmin), zmax=int(zmax),
                dx=f[0], dy=f[1], dz=f[2], x0=f[3], y0=f[4], z0=f[5], zmin_mm=f[6], zmax_mm=f[7],
                header=h, z=z)


def combine(before, background, op, after):
    a, b, r = read_relief(before), read_relief(background), read_relief(after)
    A = np.float32(a['z0']) + np.float32(a['dz']) * a['z'].astype(np.float32)
    B = np.float32(b['z0']) + np.float32(b['dz']) * b['z'].astype(np.float32)
    L = {0: A - B, 1: A + B, 2: A + A - B}[op].astype(np.float32)
    m = np.round(((L - np.float32(a['z0'])) / np.float32(a['dz'])).astype(np.float64))
    m = np.clip(m, -32766, 32767).astype(np.int64)
    unset = (a['z'] < UNSET_BELOW) | (b['z'] < UNSET_BELOW)
    m[unset] = -32767
    ok = True
    if not np.array_equal(m, r['z'].astype(np.int64)):
        bad = np.argwhere(m != r['z'])
        print('heights differ at', bad[:5].tolist(), 'want', m[tuple(bad[0])], 'got', r['z'][tuple(bad[0])])
        ok = False
    setv = m[~unset]
    lo, hi = (int(setv.min()), int(setv.max())) if setv.size else (0, 0)
    if (r['zmin'], r['zmax']) != (lo, hi):
        print('range', (r['zmin'], r['zmax']), 'want', (lo, hi))
        ok = False
    if not (np.isclose(r['zmin_mm'], lo * a['dz']) and np.isclose(r['zmax_mm'], hi * a['dz'])):
        print('mm range', r['zmin_mm'], r['zmax_mm'])
        ok = False
    return ok


def shift(source, target, c, rshift):
    s, t = read_relief(source), read_relief(target)
    want = np.zeros_like(s['z'])
    rows, cols = s['z'].shape
    want[:rows - rshift, c:] = s['z'][rshift:, :cols - c]
    ok = t['header'] == s['header'] and np.array_equal(want, t['z'])
    if not ok:
        print('shift differs', t['z'][:3, :6].tolist(), want[:3, :6].tolist())
    return ok


def contours(relief, mask_path, w, h, s):
    from skimage import measure
    r = read_relief(relief)
    mask = np.frombuffer(open(mask_path, 'rb').read(), np.uint8).reshape(h, w).astype(bool)
    z = r['z'].astype(np.float64)
    scale = 50.0 / (r['zmax'] - r['zmin'])
    near = np.zeros_like(mask)
    t = int(np.ceil(s)) + 1
    missing = 0
    total = 0
    for band in range(1, 51):
        level = r['zmin'] + (band - 0.5) / scale
        for line in measure.find_contours(z, level):
            # Grid (row, column) to pixel: x = column * s, y = row * s.
            for gy, gx in line:
                px, py = int(round(gx * s)), int(round(gy * s))
                if px < t or py < t or px >= w - t or py >= h - t:
                    continue
                total += 1
                if not mask[py - t:py + t + 1, px - t:px + t + 1].any():
                    missing += 1
                near[py - t:py + t + 1, px - t:px + t + 1] = True
    stray = int((mask & ~near).sum())
    ok = total > 0 and missing <= total // 100 and stray <= mask.sum() // 100
    if not ok:
        print('contour points', total, 'without a drawn pixel', missing, 'drawn pixels off the lines', stray,
              'of', int(mask.sum()))
    return ok


def zbuffer(source, tilted, tilt, turn):
    s, t = read_relief(source), read_relief(tilted)
    rows, cols = s['rows'], s['cols']
    dx, dy, dz = float(s['dx']), float(s['dy']), float(s['dz'])
    z = s['z'].astype(np.float64)
    zmin, zmax = s['zmin'], s['zmax']
    rng = zmax - zmin if zmax > zmin else 1
    W, H = (cols - 1) * dx, (rows - 1) * dy
    cx, cy = W / 2, H / 2
    cT, sT, cR, sR = np.cos(tilt), np.sin(tilt), np.cos(turn), np.sin(turn)
    # The view box of the turned corners, widened as the view is.
    us, vs = [], []
    for x, y in ((0, 0), (W, 0), (W, H), (0, H)):
        u = cx + (x - cx) * cR - (y - cy) * sR
        yt = cy + (x - cx) * sR + (y - cy) * cR
        for zz in (zmin * dz, zmax * dz):
            us.append(u)
            vs.append(yt * cT + zz * sT)
    umin, vmin = min(us) - 2 * dx, min(vs) - dy
    sx, sy = 1.0 / float(t['dx']), 1.0 / float(t['dy'])
    trows, tcols = t['rows'], t['cols']
    # The surface sampled densely (bilinear between grid points), each
    # sample splatted into its cell, the nearest to the viewer kept.
    k = max(6, int(np.ceil(3 * max(sx * dx, sy * dy))))
    gy, gx = np.meshgrid(np.linspace(0, rows - 1, (rows - 1) * k + 1), np.linspace(0, cols - 1, (cols - 1) * k + 1),
                         indexing='ij')
    i0 = np.clip(np.floor(gy).astype(int), 0, rows - 2)
    j0 = np.clip(np.floor(gx).astype(int), 0, cols - 2)
    fy, fx = gy - i0, gx - j0
    zz = (z[i0, j0] * (1 - fx) * (1 - fy) + z[i0, j0 + 1] * fx * (1 - fy) + z[i0 + 1, j0] * (1 - fx) * fy +
          z[i0 + 1, j0 + 1] * fx * fy)
    x = gx * dx
    y = (rows - 1 - gy) * dy
    u = cx + (x - cx) * cR - (y - cy) * sR
    yt = cy + (x - cx) * sR + (y - cy) * cR
    v = yt * cT + zz * dz * sT
    depth = -yt * sT + zz * dz * cT
    px = np.floor((u - umin) * sx + 0.5).astype(int)
    py = np.floor(trows - (v - vmin) * sy + 0.5).astype(int)
    val = (zz - zmin) * 32000.0 / rng
    inside = (px >= 0) & (px < tcols) & (py >= 0) & (py < trows)
    px, py, val, depth = px[inside], py[inside], val[inside], depth[inside]
    order = np.argsort(depth)  # the nearest written last
    best = np.full((trows, tcols), -1.0)
    best[py[order], px[order]] = val[order]
    got = t['z'].astype(np.float64)
    # Every painted cell within one cell of the model's value, and every
    # cell the model covers painted within one cell.
    pad = np.pad(best, 1, constant_values=-1)
    lo = np.full_like(best, np.inf)
    hi = np.full_like(best, -np.inf)
    for a in range(3):
        for b in range(3):
            win = pad[a:a + trows, b:b + tcols]
            lo = np.where(win >= 0, np.minimum(lo, win), lo)
            hi = np.where(win >= 0, np.maximum(hi, win), hi)
    tol = 32000.0 / rng * 2 + 1
    painted = got > 0
    modelled = best >= 0
    inner = modelled & (np.minimum.reduce([pad[a:a + trows, b:b + tcols] for a in range(3) for b in range(3)]) >= 0)
    off = painted & np.isfinite(lo) & ((got < lo - tol) | (got > hi + tol))
    unpainted = inner & ~painted & (best > tol)
    ok = off.sum() <= painted.sum() * 0.03 and unpainted.sum() <= inner.sum() * 0.01 and painted.sum() > 0
    if not ok:
        print('painted', int(painted.sum()), 'off the model', int(off.sum()), 'model cells unpainted',
              int(unpainted.sum()), 'of', int(inner.sum()))
    return ok


def main():
    cmd = sys.argv[1]
    if cmd == 'combine':
        ok = combine(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5])
    elif cmd == 'shift':
        ok = shift(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    elif cmd == 'contours':
        ok = contours(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6]))
    elif cmd == 'zbuffer':
        ok = zbuffer(sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]))
    else:
        print('unknown command', cmd)
        ok = False
    sys.exit(0 if ok else 1)


if __name__ == '__main__':
    main()
