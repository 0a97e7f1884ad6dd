#!/usr/bin/env python3
"""The stroke figures of the point-pattern forms 24 to 57, transcribed from
their table.

usage:
  stroke_table.py xc yc s out.txt

For t = 1 to 34 (form 23 + t) every polyline of the figure at size s about
(xc, yc), one line each: "P t x y x y ..." (a dot is a polyline of one
point given twice); a circle of the figure is one line "C t r" (radius
about the centre, starting on the positive x axis). For t = 1 to 7 the
coordinates are given in s, from t = 8 on in units of the box side a = 2 s.
"""
import math
import sys


def figures(s):
    d = s / math.sqrt(2)
    h = [(s, 0), (-s, 0)]
    v = [(0, s), (0, -s)]
    d1 = [(d, d), (-d, -d)]
    d2 = [(-d, d), (d, -d)]
    t = {1: [h], 2: [v], 3: [d1], 4: [d2], 5: [h, v], 6: [d1, d2], 7: [h, v, d1, d2]}
    a = 2 * s
    f = lambda pts: [(x * a, y * a) for x, y in pts]
    q, e, tw, th, ni = 1 / 4, 1 / 8, 1 / 12, 1 / 3, 1 / 9
    t[8] = [f([(-q, -5 * tw), (-q, -tw)]), f([(tw, -q), (5 * tw, -q)]), f([(-5 * tw, q), (-tw, q)]),
            f([(q, tw), (q, 5 * tw)])]
    t[9] = [f([(-3 * e, -3 * e), (-3 * e, -e)]), f([(-e, -3 * e), (-e, -e)]), f([(e, -3 * e), (3 * e, -3 * e)]),
            f([(e, -e), (3 * e, -e)]), f([(-3 * e, e), (-e, e)]), f([(-3 * e, 3 * e), (-e, 3 * e)]),
            f([(e, e), (e, 3 * e)]), f([(3 * e, e), (3 * e, 3 * e)])]
    t[10] = ([f([(x, -5 * tw), (x, -tw)]) for x in (-5 * tw, -q, -tw)] +
             [f([(tw, y), (5 * tw, y)]) for y in (-5 * tw, -q, -tw)] +
             [f([(-5 * tw, y), (-tw, y)]) for y in (tw, q, 5 * tw)] +
             [f([(x, tw), (x, 5 * tw)]) for x in (tw, q, 5 * tw)])
    t[11] = [f([(-th, th), (th, th)]), f([(0, th), (0, -th)])]
    t[12] = t[11] + [f([(-th, -th), (th, -th)])]
    t[13] = [f([(-th, th), (th, th), (-th, -th), (th, -th)])]
    t[14] = [f([(-th, th), (th, th), (-th, -th), (th, -th), (-th, th)])]
    t[15] = [f([(-3 * e, e), (3 * e, e)]), f([(-3 * e, -e), (3 * e, -e)]), f([(-e, 3 * e), (-e, -3 * e)]),
             f([(e, 3 * e), (e, -3 * e)])]
    t[16] = [f([(-th, -th), (-th, th), (th, -th), (th, th)])]
    t[17] = [f([(-th, -th), (-th, th), (th, -th), (th, th), (-th, -th)])]
    t[18] = [f([(-th, th), (th, th), (th, -th), (-th, -th), (-th, th)])]
    t[19] = [f([(0, th), (th, 0), (0, -th), (-th, 0), (0, th)])]
    dot = [(0, 0), (0, 0)]
    t[20] = t[18] + [dot]
    t[21] = t[19] + [dot]
    t[22] = [f([(-th, th), (0, 0), (th, th)]), f([(0, 0), (0, -th)])]
    t[23] = [f([(0, th), (th, -th), (-th, -th), (0, th)])]
    t[24] = [f([(-2 * ni, 2 / 5), (2 * ni, 2 / 5), (4 * ni, 0), (2 * ni, -2 / 5), (-2 * ni, -2 / 5), (-4 * ni, 0),
                (-2 * ni, 2 / 5)])]
    for k, r in ((25, 0.707), (26, 0.5), (27, 0.3)):
        t[k] = [('C', r * a)]
        t[k + 3] = [('C', r * a), dot]
    t[31] = [[(0.3 * a * math.cos(math.radians(g)), 0.3 * a * math.sin(math.radians(g)))] * 2
             for g in range(0, 360, 45)]
    t[32] = [f([(-1 / 6, th), (1 / 6, 0), (-1 / 6, -th)])]
    t[33] = [f([(-th, th), (0, 0), (-th, -th)]), f([(0, th), (th, 0), (0, -th)])]
    t[34] = [f([(-3 * e, th), (-e, 0), (-3 * e, -th)]), f([(-e, th), (e, 0), (-e, -th)]),
             f([(e, th), (3 * e, 0), (e, -th)])]
    return t


def main():
    xc, yc, s = (float(v) for v in sys.argv[1:4])
    with open(sys.argv[4], 'w') as out:
        for k, figs in sorted(figures(s).items()):
            for fig in figs:
                if fig[0] == 'C':
                    out.write('C %d %.9g\n' % (k, fig[1]))
                else:
                    out.write('P %d %s\n' % (k, ' '.join('%.9g %.9g' % (xc + x, yc + y) for x, y in fig)))


if __name__ == '__main__':
    main()
