"""Independent model of the pattern tool's grid layouts.

usage: pattern_layout.py mode form xd yd xo yo fx fy seed rot minx miny maxx maxy out
mode: forms (library-form points), file (own relief-file copies), lines
(line forms 1, 2, 3, 7, 8: straight and raised lines), draws (the first
five draws after the seed). Writes one "kind x y" line per record.
"""
import math
import sys


class Gen:
    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def draw(self):
        self.s = (self.s * 134775813 + 1) & 0xFFFFFFFF
        return self.s / 2**32


def grow_rotate(e, angle, margin):
    x0, y0, x1, y1 = e[0] - margin, e[1] - margin, e[2] + margin, e[3] + margin
    if angle == 0:
        return [x0, y0, x1, y1]
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    pts = [rot((x, y), (cx, cy), angle) for x, y in ((x0, y0), (x1, y0), (x1, y1), (x0, y1))]
    return [min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts)]


def rot(p, c, a):
    dx, dy = p[0] - c[0], p[1] - c[1]
    return (c[0] + dx * math.cos(a) - dy * math.sin(a), c[1] + dx * math.sin(a) + dy * math.cos(a))


def main():
    mode = sys.argv[1]
    form, xd, yd, xo, yo, fx, fy, seed, r = (int(sys.argv[2]),) + tuple(float(v) for v in sys.argv[3:11])
    seed = int(seed)
    e = [float(v) for v in sys.argv[11:15]]
    out = sys.argv[15]
    g = Gen(seed)
    rand = seed != 0
    recs = []
    if r != 0:
        e = grow_rotate(e, -r, xd + yd)
    minx, miny, maxx, maxy = e
    if mode == "draws":
        recs = [(0, g.draw(), 0) for _ in range(5)]
    elif mode == "forms":
        step = lambda f, d: max(0.1, ((g.draw() - 0.5) * (1 - f) + 1) * d)
        sh = form in (34, 37)
        Ys, Xs = yd, xd
        y = maxy + Ys / 2 + yo if sh else maxy - Ys / 2 + yo
        while True:
            xe = maxx + Xs
            Xs = xd
            x = minx - Xs / 2 + xo if sh else minx + Xs / 2 + xo
            while True:
                py = y + step(fy, yd) if rand else y
                recs.append((10, x, py))
                Xs = step(fx, xd) if rand else Xs * fx
                x += Xs
                if not x <= xe:
                    break
            y -= Ys
            if not rand:
                Ys *= fy
            if not y >= miny - yd:
                break
    elif mode == "file":
        xo = min(max(xo, -xd), xd)
        yo = min(max(yo, -yd), yd)
        if xo > 0:
            xo -= xd
        if yo > 0:
            yo -= yd
        Ys = yd
        y = maxy - Ys / 2 - yo
        while True:
            Xs = xd
            x = minx + Xs / 2 + xo
            while True:
                recs.append((10, x, y))
                x += Xs
                Xs *= fx
                if not x <= maxx + xd:
                    break
            y -= Ys
            Ys *= fy
            if not y >= miny - yd:
                break
    elif mode == "lines":
        jit = lambda f, d: (g.draw() - 0.5) * (1 - f) * d if rand else 0.0
        rows = form not in (2, 5)
        cols = form not in (1, 4)
        Xs, Ys = xd, yd
        y = maxy - Ys / 2 + yo
        while True:
            if rows:
                yr = y + jit(fy, yd)
                a, b = ((27, 12) if form == 7 else (11, 10))
                recs += [(a, minx, yr), (b, maxx + Xs, yr)]
            y -= Ys
            if not rand:
                Ys *= fy
            if not y >= miny - yd:
                break
        if cols:
            Xs = xd
            x = minx + Xs / 2 + xo
            while True:
                xc = x + jit(fx, xd)
                a, b = ((27, 12) if form == 8 else (11, 10))
                recs += [(a, xc, maxy), (b, xc, miny)]
                x += Xs
                if not rand:
                    Xs *= fx
                if not x <= maxx + xd:
                    break
    if r != 0 and mode != "draws":
        c = ((minx + maxx) / 2, (miny + maxy) / 2)
        recs = [(k,) + rot((x, y), c, r) for k, x, y in recs]
    with open(out, "w") as f:
        for k, x, y in recs:
            f.write(f"{k} {x:.6f} {y:.6f}\n")


main()
