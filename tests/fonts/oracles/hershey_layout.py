#!/usr/bin/env python3
"""Lays plain text lines out from a Hershey .jhf font, independently of the
program: glyphs scaled so that capitals stand 10 font units high (Hershey
units x 10/21, rounded to hundredths as the font file stores them), the
advance of a glyph its Hershey margins, the gap after a character the line's
spacing in font units, one font unit = height / 10 mm. No switches, no
kerning, width factor 1, no slant.

usage: hershey_layout.py FONT.jhf LINES OUT
LINES: one line per text line: x y height alignment angle direction spacing text
OUT:   per line "line N", then "11 x y" for a move and "10 x y" for a line.
"""
import math
import sys


def read_jhf(path):
    data = open(path, "rb").read().decode("latin-1")
    glyphs = []
    i = 0
    while True:
        while i < len(data) and data[i] in "\r\n":
            i += 1
        if i + 8 > len(data):
            break
        count = int(data[i + 5:i + 8])
        i += 8
        pairs = []
        while len(pairs) < count and i < len(data):
            while i < len(data) and data[i] in "\r\n":
                i += 1
            pairs.append((data[i], data[i + 1]))
            i += 2
        left = ord(pairs[0][0]) - ord("R")
        right = ord(pairs[0][1]) - ord("R")
        strokes, cur = [], []
        for a, b in pairs[1:]:
            if a == " " and b == "R":
                if cur:
                    strokes.append(cur)
                cur = []
                continue
            cur.append((ord(a) - ord("R"), ord(b) - ord("R")))
        if cur:
            strokes.append(cur)
        glyphs.append((left, right, strokes))
    return glyphs


def hundredths(v):
    return round(v * 100) / 100


def glyph_of(glyphs, code):
    left, right, strokes = glyphs[code - 32]
    k = 10.0 / 21.0
    advance = hundredths((right - left) * k)
    out = []
    for s in strokes:
        if len(s) < 2:
            continue  # a lone point draws nothing
        out.append([(hundredths((x - left) * k), hundredths((9 - y) * k)) for x, y in s])
    return advance, out


def lay_out(glyphs, x, y, height, alignment, angle, direction, spacing, text):
    s = height / 10.0
    theta = math.radians(angle)
    reversed_ = direction == "N"
    parts = [glyph_of(glyphs, ord(c)) for c in text]
    width = sum(a * s for a, _ in parts) + spacing * s * (len(parts) - 1)
    vertical, horizontal = alignment >> 6, alignment & 0x3F
    v = {1: 0.0, 2: height / 2, 3: height}[vertical]
    if reversed_:
        v = -v
    px, py = x + math.sin(theta) * v, y - math.cos(theta) * v
    shift = {12: 0.0, 18: -width, 26: -width / 2}[horizontal]
    rot = theta + (math.pi if reversed_ else 0.0)
    ca, sa = math.cos(rot), math.sin(rot)
    pen = (px + shift * ca, py + shift * sa)
    records = []
    for advance, strokes in parts:
        for stroke in strokes:
            for k, (gx, gy) in enumerate(stroke):
                X, Y = gx * s, gy * s
                records.append((11 if k == 0 else 10, pen[0] + X * ca - Y * sa, pen[1] + X * sa + Y * ca))
        step = advance * s + spacing * s
        pen = (pen[0] + step * ca, pen[1] + step * sa)
    return records


def main():
    glyphs = read_jhf(sys.argv[1])
    with open(sys.argv[2], encoding="latin-1") as f, open(sys.argv[3], "w") as out:
        for n, row in enumerate(f, 1):
            row = row.rstrip("\r\n")
            if not row:
                continue
            w = row.split(" ", 7)
            recs = lay_out(glyphs, float(w[0]), float(w[1]), float(w[2]), int(w[3]), float(w[4]), w[5],
                           float(w[6]), w[7])
            out.write("line %d\n" % n)
            for kind, px, py in recs:
                out.write("%d %.6f %.6f\n" % (kind, px, py))


if __name__ == "__main__":
    main()
