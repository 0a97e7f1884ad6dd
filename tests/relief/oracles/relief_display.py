#!/usr/bin/env python3
"""Oracles of the relief views, written from the description of the views
and not from the code: which palette index each screen pixel shows, the
brightness of a relief under a point light, and slope angles.

usage: relief_display.py VIEW PARAMS HEIGHTS OUT
  VIEW grey | cut | slope | lit_view: OUT gets an int16 image of (bottom + 1) rows of
  (right + 1) pixels: -1 where the view draws nothing, -2 where it draws
  the view's background colour, else the palette index.
usage: relief_display.py lit PARAMS HEIGHTS OUT
  OUT gets the brightness raster (int16, rows x columns, top row first).
usage: relief_display.py slopes PARAMS HEIGHTS CELLS OUT
  CELLS holds lines "column row"; OUT gets lines "slopeX slopeY" in degrees.
usage: relief_display.py batch JOBS
  JOBS holds lines "VIEW PARAMS HEIGHTS OUT", each run as above.

PARAMS holds lines "name value": the view (left top right bottom scale_x
scale_y origin_x origin_y max_x max_y), the relief header (rows columns
zmin zmax dx dy dz x0 y0 z0), the palette (offset colours) and the view's
own settings (zero contrast level z_sign slope_step lx ly lz zero_bg).
HEIGHTS holds rows x columns int16 heights, the top row first.
"""
import sys

import numpy as np


def load(params_path, heights_path):
    p = {}
    with open(params_path) as f:
        for line in f:
            if line.strip():
                k, v = line.split()
                p[k] = float(v)
    rows, cols = int(p['rows']), int(p['columns'])
    h = np.fromfile(heights_path, '<i2').reshape(rows, cols)
    return p, h


def rint(v):
    return int(np.rint(v))


def visible_index(count, value, step, origin, vmin, vmax):
    value = min(max(value, min(vmin, vmax)), max(vmin, vmax))
    g = (value - origin) / step
    return rint(min(max(g, 0.0), float(count)))


def screen_window(p):
    rows, cols = int(p['rows']), int(p['columns'])
    x0, y0, dx, dy = p['x0'], p['y0'], p['dx'], p['dy']
    first_col = visible_index(cols, x0, dx, x0, p['origin_x'], p['max_x'])
    last_col = visible_index(cols, x0 + dx * max(cols - 1, 0), dx, x0, p['origin_x'], p['max_x'])
    first_row = visible_index(rows, y0, dy, y0, p['origin_y'], p['max_y'])
    last_row = visible_index(rows, y0 + dy * max(rows - 1, 0), dy, y0, p['origin_y'], p['max_y'])
    k = (x0 - 0.5 * dx - p['origin_x']) * p['scale_x']
    k = min(max(k, 0.0), 10000.0)
    screen_x = rint(k) + int(p['left'])
    w = ((cols - 0.5) * dx + x0 - p['origin_x']) * p['scale_x'] - k
    width = min(rint(w), int(p['right']) - screen_x, 3198)
    return first_col, last_col, first_row, last_row, screen_x, width


def relief_row(p, i):
    """The relief row (from the top) that screen row i shows."""
    g = ((p['bottom'] - i) / p['scale_y'] + p['origin_y'] - p['y0']) / p['dy']
    return int(p['rows']) - 1 - rint(g)


def colour_table(p, factor=1.0):
    n = int(p['colours'])
    n = n - 32 if n > 32 else n
    scale = np.float32(n) / np.float32(max(int(p['zmax']) - int(p['zmin']), 1))
    scale = np.float32(scale * np.float32(factor))
    i = np.arange(65536, dtype=np.float64)
    return np.clip(np.rint(i * float(scale) + p['offset']), 0, 255).astype(np.int32)


def blank(p):
    return np.full((int(p['bottom']) + 1, int(p['right']) + 1), -1, dtype=np.int16)


def drawable(p, fc, lc, fr, lr, width):
    return lc - fc > 0 and lr - fr > 0 and width > 0


def grey_view(p, h):
    out = blank(p)
    fc, lc, fr, lr, sx, width = screen_window(p)
    if not drawable(p, fc, lc, fr, lr, width):
        return out
    rows, cols = h.shape
    table = colour_table(p, p.get('contrast', 1.0))
    k = np.arange(width, dtype=np.float64)
    cmap = np.rint(((sx + k - p['left']) / p['scale_x'] + p['origin_x'] - p['x0']) / p['dx'])
    cmap = np.clip(cmap, 0, cols - 1).astype(np.int64)
    zero = int(p.get('zero', -1))
    zmin = int(p['zmin'])
    loaded, pixels = -1, None
    for i in range(int(p['top']) + 1, int(p['bottom']) + 1):
        r = relief_row(p, i)
        if r < 0:
            continue
        stop = False
        if r != loaded:
            if r < rows:
                v = h[r, cmap].astype(np.int64)
                pix = table[np.clip(v - zmin, 0, 65535)]
                if zero >= 0:
                    pix = np.where(v == 0, zero, pix)
                pixels = np.where(v < -32766, -2, pix)
                loaded = r
            else:
                stop = True
        if loaded >= 0:
            out[i, sx:sx + width] = pixels
        if stop:
            break
    return out


def relative_map(p, width, count):
    k = np.arange(width, dtype=np.float64)
    m = np.clip(np.rint(k / p['scale_x'] / p['dx']), 0, count - 1).astype(np.int64)
    return m


def cut_view(p, h):
    out = blank(p)
    fc, lc, fr, lr, sx, width = screen_window(p)
    if not drawable(p, fc, lc, fr, lr, width):
        return out
    rows, cols = h.shape
    visible = lc - fc + 1
    count = min(visible, cols - fc)
    cmap = np.minimum(relative_map(p, width, visible), count - 1)
    offset = p['z0'] if int(p.get('z_sign', 0)) else 0.0
    level = min(max(rint((p['level'] - offset) / p['dz']), int(p['zmin'])), int(p['zmax']))
    n = int(p['colours'])
    below = min(max(n + int(p['offset']) - (32 if n > 32 else 0), 0), 255)
    above = int(p['offset'])
    loaded, pixels = -1, None
    for i in range(int(p['top']) + 1, int(p['bottom']) + 1):
        r = relief_row(p, i)
        if r < 0:
            continue
        if r != loaded:
            if r >= rows:
                break
            v = h[r, fc:fc + count][cmap]
            pixels = np.where(v < level, below, above)
            loaded = r
        out[i, sx:sx + width] = pixels
    return out


def slope_view(p, h):
    out = blank(p)
    fc, lc, fr, lr, sx, width = screen_window(p)
    if not drawable(p, fc, lc, fr, lr, width) or int(p['zmax']) <= int(p['zmin']):
        return out
    rows, cols = h.shape
    visible = lc - fc + 1
    count = min(visible, cols - fc)
    # A step outside 1..5 takes the nearest one.
    e = {1: 4, 2: 8, 3: 16, 4: 32, 5: 64}[min(max(int(p['slope_step']), 1), 5)]
    t = e * 512.0 / (int(p['zmax']) - int(p['zmin']))
    per_column = float(np.float32(width) / np.float32(visible - 1))
    cmap = np.minimum(np.rint(np.arange(width, dtype=np.float64) / per_column), visible - 1).astype(np.int64)
    # The row buffers start with every byte at the palette offset: the
    # value right of the visible run.
    fill = np.int16(np.uint16(int(p['offset']) * 257).astype(np.int16))
    prev = np.full(visible + 1, fill, dtype=np.int64)
    top, floor = int(p['colours']), int(p['offset'])
    loaded, pixels = -1, None
    for i in range(int(p['top']) + 1, int(p['bottom']) + 1):
        r = relief_row(p, i)
        if r < 0:
            continue
        stop = False
        if r != loaded:
            if loaded >= 0 and loaded != r - 1 and 0 <= r - 1 < rows:
                prev[:count] = h[r - 1, fc:fc + count]
            if r >= rows:
                stop = True
            else:
                cur = prev.copy()
                cur[:count] = h[r, fc:fc + count]
                if loaded < 0:
                    prev[:count] = cur[:count]
                gx = np.abs(prev[:visible] - prev[1:visible + 1]).astype(np.float64)
                gy = np.abs(cur[:visible] - prev[:visible]).astype(np.float64)
                m = np.rint(np.sqrt(gx * gx + gy * gy))
                value = np.maximum(top - np.rint(m * t).astype(np.int64), floor)
                pixels = value[cmap] & 0xFF
                prev[:count] = cur[:count]
                loaded = r
        if loaded >= 0:
            out[i, sx:sx + width] = pixels
        if stop:
            break
    return out


def lit_raster(p, h):
    """Brightness sqrt(2) - sqrt(2 - 2 cos a) times 16000, a the angle
    between the surface normal estimate and the direction to the light."""
    rows, cols = h.shape
    dx, dy, dz = p['dx'], p['dy'], p['dz']
    z = h.astype(np.float64) * dz
    # Light in the relief's frame: x from x0, y downwards from the top.
    light = np.array([p['lx'] - p['x0'], rows * dy + p['y0'] - p['ly'], p['lz'] - p['z0']])
    c = z[:-1, :-1]
    nx = c - z[:-1, 1:]
    ny = c - z[1:, :-1]
    nz = np.full_like(c, dx + dy)
    px = np.arange(cols - 1)[None, :] * dx
    py = np.arange(rows - 1)[:, None] * dy
    tx, ty, tz = light[0] - px, light[1] - py, light[2] - c
    cos_a = (nx * tx + ny * ty + nz * tz) / (np.sqrt(nx * nx + ny * ny + nz * nz) * np.sqrt(tx * tx + ty * ty + tz * tz))
    b = np.sqrt(2.0) - np.sqrt(np.maximum(2.0 - 2.0 * cos_a, 0.0))
    value = np.rint(np.maximum(b, 0.0) * 16000.0).astype(np.int64)
    if int(p.get('zero_bg', 0)):
        value = np.where(h[:-1, :-1] == 0, -1, value)
    out = np.zeros((rows, cols), dtype=np.int64)
    out[:-1, :-1] = value
    out[:-1, -1] = out[:-1, -2]
    out[-1, :] = out[-2, :]
    return out.astype('<i2')


def lit_view(p, h):
    """The lit views (modes 3, 30, 31): the brightness raster drawn through
    the height-to-colour table of its own range (0 or -1 up to the
    brightest cell), columns mapped from the first visible one, the rows
    down to the row above the view's bottom; cells below 0 in palette
    index zero_index (25 for mode 3)."""
    out = blank(p)
    fc, lc, fr, lr, sx, width = screen_window(p)
    if not drawable(p, fc, lc, fr, lr, width):
        return out
    rows, cols = h.shape
    b = lit_raster(p, h).astype(np.int64)
    zero = int(p.get('zero_bg', 0))
    q = dict(p)
    q['zmin'] = -1 if zero else 0
    q['zmax'] = int(b.max())
    table = colour_table(q)
    negative = int(p.get('zero_index', 25))
    cmap = np.minimum(fc + relative_map(p, width, lc - fc + 1), cols - 1)
    loaded, pixels = -1, None
    for i in range(int(p['top']) + 1, int(p['bottom'])):
        r = relief_row(p, i)
        if r < 0:
            continue
        if r != loaded and r < rows:
            v = b[r, cmap]
            pixels = np.where(v < 0, negative, table[np.minimum(v, 65535)])
            loaded = r
        if loaded >= 0:
            out[i, sx:sx + width] = pixels
        if r >= rows:
            break
    return out


def slopes(p, h, cells_path, out_path):
    rows, cols = h.shape
    dx, dy, dz = p['dx'], p['dy'], p['dz']
    lines = []
    with open(cells_path) as f:
        for line in f:
            if not line.strip():
                continue
            c, r = (int(v) for v in line.split())
            cl, cr = max(c - 1, 0), min(c + 1, cols - 1)
            ra, rb = max(r - 1, 0), min(r + 1, rows - 1)
            sx = 0.0 if cr == cl else np.degrees(np.arctan((int(h[r, cl]) - int(h[r, cr])) * dz / ((cr - cl) * dx)))
            sy = 0.0 if rb == ra else np.degrees(np.arctan((int(h[rb, c]) - int(h[ra, c])) * dz / ((rb - ra) * dy)))
            lines.append('%.12f %.12f' % (sx, sy))
    with open(out_path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


VIEWS = {'grey': grey_view, 'cut': cut_view, 'slope': slope_view, 'lit': lit_raster, 'lit_view': lit_view}


def run_view(view, params_path, heights_path, out_path):
    if view not in VIEWS:
        raise SystemExit(__doc__)
    p, h = load(params_path, heights_path)
    VIEWS[view](p, h).astype('<i2').tofile(out_path)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == 'batch':
        with open(sys.argv[2]) as f:
            for line in f:
                if line.strip():
                    run_view(*line.split())
        return
    if len(sys.argv) < 5:
        raise SystemExit(__doc__)
    view = sys.argv[1]
    if view == 'slopes':
        p, h = load(sys.argv[2], sys.argv[3])
        slopes(p, h, sys.argv[4], sys.argv[5])
        return
    run_view(view, sys.argv[2], sys.argv[3], sys.argv[4])


main()
