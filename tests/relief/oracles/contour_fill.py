#!/usr/bin/env python3
"""Even-odd oracle of the contour fill, per grid cell.

usage: contour_fill.py case.txt grid.out

case.txt: "grid rows columns x0 y0 dx dy", "frame 0|1", then one line per
contour: "contour x1 y1 x2 y2 ..." (closed: the last point repeats the
first). Writes rows lines of columns characters, memory row 0 (the bottom)
first: '1' filled, '0' not.

The scan lines lie 0.1 dy above the grid rows, from the row of the
contours' top down; a line through a vertex, or with an odd number of
crossings, is moved down by dy/20 (up to 11 tries). A cell of the row
counts as filled when a crossing of its scan line rounds to its column, or
when an odd number of crossings round to columns right of it (a ray to the
right); the frame, when asked for, is one more contour around the grid.
"""
import sys
import numpy as np

f32 = np.float32


def rint(v):
    return int(np.rint(v))


def main():
    lines = open(sys.argv[1]).read().split('\n')
    _, rows, cols, x0, y0, dx, dy = lines[0].split()
    rows, cols = int(rows), int(cols)
    x0, y0, dx, dy = f32(x0), f32(y0), f32(dx), f32(dy)
    frame = lines[1].split()[1] == '1'
    contours = []
    for line in lines[2:]:
        w = line.split()
        if not w:
            continue
        v = [f32(t) for t in w[1:]]
        contours.append(list(zip(v[0::2], v[1::2])))
    if frame:
        xa, xb = x0, f32(x0 + dx * f32(max(cols - 1, 0)))
        ya, yb = y0, f32(y0 + dy * f32(max(rows - 1, 0)))
        lift = f32(f32(0.2) * dy)
        ya, yb = f32(ya - lift), f32(yb + lift)
        contours.append([(xa, ya), (xb, ya), (xb, yb), (xa, yb), (xa, ya)])
    pts = [p for c in contours for p in c]
    ymin = min(p[1] for p in pts)
    ymax = max(p[1] for p in pts)
    edges = [(c[k - 1], c[k]) for c in contours for k in range(1, len(c))]
    exa = np.array([float(e[0][0]) for e in edges])
    eya = np.array([float(e[0][1]) for e in edges])
    exb = np.array([float(e[1][0]) for e in edges])
    eyb = np.array([float(e[1][1]) for e in edges])
    ed = eyb - eya
    live = ed != 0.0
    exa, eya, exb, ed = exa[live], eya[live], exb[live], ed[live]
    vertex_ys = set(float(p[1]) for p in pts)

    def snap_row(y):
        r = rint((float(y) - float(y0)) / float(dy))
        r = min(r, rows - 1)
        return f32(y0 + dy * f32(max(r, 0)))

    h = f32(f32(0.1) * dy)
    y = float(f32(snap_row(ymax) + h))
    y_end = f32(ymin - h)
    if y_end < f32(y0 - h):
        y_end = f32(y0 - h)
    elif y_end > f32(y0 + f32(rows) * dy):
        y_end = f32(y)
    grid = np.zeros((rows, cols), dtype=np.uint8)
    while y >= float(y_end):
        yt = y
        xs = None
        for _ in range(11):
            if yt not in vertex_ys:
                t = (yt - eya) / ed
                hit = (t > 0.0) & (t < 1.0)
                found = (exa[hit] + (exb[hit] - exa[hit]) * t[hit]).astype(np.float32).astype(np.float64)
                if len(found) % 2 == 0:
                    xs = found
                    break
            yt -= float(dy) / 20.0
        if xs is not None and len(xs) > 0:
            row = min(max(rint((y - float(y0)) / float(dy)), 0), rows - 1)
            cells = np.sort(np.rint((xs[xs >= -10000.0] - float(x0)) / float(dx)))
            index = np.arange(cols)
            right = len(cells) - np.searchsorted(cells, index, side='right')
            on = np.isin(index, cells)
            grid[row] |= (on | (right % 2 == 1)).astype(np.uint8)
        y -= float(dy)
    with open(sys.argv[2], 'w') as f:
        for r in range(rows):
            f.write(''.join('1' if c else '0' for c in grid[r]) + '\n')


main()
