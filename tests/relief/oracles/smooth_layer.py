#!/usr/bin/env python3
"""Seven-row layer smoothing, transcribed step by step from its description.

usage: smooth_layer.py layer.raw rows columns radius out.raw
(i16 values, memory row 0 first)
"""
import sys
import numpy as np


def is_set(v):
    return v >= -32766


def rnd(v):
    return int(np.rint(v))


def trunc_div2(v):
    return int(v / 2) if v >= 0 else -int(-v / 2)


def main():
    path, rows, cols, radius, out = sys.argv[1:6]
    rows, cols, radius = int(rows), int(cols), int(radius)
    live = np.frombuffer(open(path, 'rb').read(), '<i2').reshape(rows, cols).astype(np.int64)
    original = live.copy()  # every neighbour is read unsmoothed
    r = 4 if radius > 4 else (1 if radius < 2 else radius)
    if rows >= 7:
        for c in range(3, rows - 3):
            cp = {o: original[c + o] for o in range(-3, 4)}
            p = live[c]

            def diagonal(d):
                for k in range(d, cols - d):
                    a, b = cp[-d][k - d], cp[-d][k + d]
                    e, f = cp[d][k + d], cp[d][k - d]
                    if not all(is_set(x) for x in (cp[0][k], a, b, e, f)):
                        continue
                    g = np.float32((np.float32((a + b) / 2) + np.float32((e + f) / 2)) / 2)
                    p[k] = rnd((float(p[k]) + float(g)) / 2)

            def horizontal(d):
                for k in range(d, cols - d):
                    a, cc = cp[0][k - d], cp[0][k + d]
                    if all(is_set(x) for x in (cp[0][k], a, cc)):
                        p[k] = trunc_div2(int(p[k]) + rnd((a + cc) / 2))

            def vertical(d):
                for k in range(1, cols - 1):
                    a, cc = cp[-d][k], cp[d][k]
                    if all(is_set(x) for x in (cp[0][k], a, cc)):
                        p[k] = trunc_div2(int(p[k]) + rnd((a + cc) / 2))

            diagonal(1)
            if r > 1:
                diagonal(2)
            if r > 2:
                diagonal(3)
            horizontal(1)
            vertical(1)
            if r > 1:
                horizontal(2)
                vertical(2)
            if r > 2:
                horizontal(3)
                vertical(3)
            if r > 3:
                horizontal(4)
    open(out, 'wb').write(live.astype('<i2').tobytes())


main()
