#!/usr/bin/python3
"""Checks a PDF import result file (11-byte records: i16 code, f32 x, f32 y,
one zero byte) against MuPDF's reading of the same page.

`mutool trace` gives every painted path with its matrix; the page transform
MuPDF adds (y downwards, crop box origin, /Rotate) is undone with the crop
box and rotation `pdfinfo -box` reports. Curves are evaluated here at
t = i/N. The rules of the import: a painted path is written, clip paths are
not; a filled path has every subpath closed; a closepath adds a line back to
the subpath start unless the subpath ends there already, and a line after
it begins a new subpath at that start; a path filled and
stroked (B, b) is written once; a subpath of a move alone is left out.

Usage: pdf_oracle.py PDF PAGE N RESULT
Prints "ok COUNT" or the first difference; exit code 0 only on a match.
"""
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

TOL = 1e-4
F32 = struct.Struct("<f")


def f32(v):
    return F32.unpack(F32.pack(v))[0]


def mul(m, n):
    a, b, c, d, e, f = m
    A, B, C, D, E, F = n
    return (a * A + b * C, a * B + b * D, c * A + d * C, c * B + d * D, e * A + f * C + E, e * B + f * D + F)


def inverse(m):
    a, b, c, d, e, f = m
    det = a * d - b * c
    ia, ib, ic, id_ = d / det, -b / det, -c / det, a / det
    return (ia, ib, ic, id_, -(e * ia + f * ic), -(e * ib + f * id_))


def page_box_and_rotation(pdf, page):
    out = subprocess.run(["pdfinfo", "-box", "-f", str(page), "-l", str(page), pdf],
                         capture_output=True, text=True, check=True).stdout
    crop = [float(v) for v in re.search(r"Page +%d CropBox: +(\S+) +(\S+) +(\S+) +(\S+)" % page, out).groups()]
    rot = int(re.search(r"Page +%d rot: +(\d+)" % page, out).group(1))
    return crop, rot


def page_matrix(crop, rot):
    lin = {0: (1, 0, 0, -1), 90: (0, 1, 1, 0), 180: (-1, 0, 0, 1), 270: (0, -1, -1, 0)}[rot % 360]
    a, b, c, d = lin
    xs, ys = [], []
    for x in (crop[0], crop[2]):
        for y in (crop[1], crop[3]):
            xs.append(a * x + c * y)
            ys.append(b * x + d * y)
    return (a, b, c, d, -min(xs), -min(ys))


def expected_records(pdf, page, n):
    crop, rot = page_box_and_rotation(pdf, page)
    undo = inverse(page_matrix(crop, rot))
    xml = subprocess.run(["mutool", "trace", pdf, str(page)], capture_output=True, text=True, check=True).stdout
    root = ET.fromstring(xml)
    recs = []
    last_fill = None
    for el in root.iter():
        if el.tag not in ("fill_path", "stroke_path"):
            continue
        key = (el.get("transform"), [(c.tag, sorted(c.attrib.items())) for c in el])
        if el.tag == "stroke_path" and last_fill == key:
            last_fill = None
            continue  # the stroke of a path already written by its fill
        last_fill = key if el.tag == "fill_path" else None
        m = mul(tuple(float(v) for v in el.get("transform").split()), undo)

        def put(code, x, y):
            px = f32(m[0] * x + m[2] * y + m[4])
            py = f32(m[1] * x + m[3] * y + m[5])
            sub[0].append((code, f32(px * f32(25.4 / 72)), f32(py * f32(25.4 / 72))))

        subs = []
        sub = None
        cur = start = (0.0, 0.0)
        for c in el:
            a = {k: float(v) for k, v in c.attrib.items()}
            if c.tag in ("lineto", "curveto") and sub is not None and "closed" in sub:
                sub = [[]]  # a line after a closepath begins a new subpath at the start
                subs.append(sub)
                put(11, *start)
            if c.tag == "moveto":
                sub = [[]]
                subs.append(sub)
                cur = start = (a["x"], a["y"])
                put(11, *cur)
            elif c.tag == "lineto":
                cur = (a["x"], a["y"])
                put(10, *cur)
            elif c.tag == "curveto":
                p0, p1, p2, p3 = cur, (a["x1"], a["y1"]), (a["x2"], a["y2"]), (a["x3"], a["y3"])
                for i in range(1, n + 1):
                    t = i / n
                    u = 1 - t
                    if i == n:
                        put(10, *p3)
                    else:
                        put(10, *(u ** 3 * p0[k] + 3 * u * u * t * p1[k] + 3 * u * t * t * p2[k] + t ** 3 * p3[k]
                                  for k in (0, 1)))
                cur = p3
            elif c.tag == "closepath":
                if sub[0][-1][1:] != sub[0][0][1:]:
                    sub[0].append((10,) + sub[0][0][1:])
                sub.append("closed")
                cur = start
        for s in subs:
            pts = s[0]
            if len(pts) < 2:
                continue
            if el.tag == "fill_path" and "closed" not in s and pts[-1][1:] != pts[0][1:]:
                pts.append((10,) + pts[0][1:])
            recs.extend(pts)
    return recs


def main():
    pdf, page, n, result = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    want = expected_records(pdf, page, max(1, n))
    data = open(result, "rb").read()
    got = [struct.unpack_from("<hffB", data, k) for k in range(0, len(data) - len(data) % 11, 11)]
    if len(data) % 11:
        print("result size %d is not a multiple of 11" % len(data))
        return 1
    for k in range(min(len(want), len(got))):
        w, g = want[k], got[k]
        if w[0] != g[0] or abs(w[1] - g[1]) > TOL or abs(w[2] - g[2]) > TOL or g[3] != 0:
            print("record %d: want %s got %s" % (k, w, g[:3]))
            return 1
    if len(want) != len(got):
        print("want %d records, got %d" % (len(want), len(got)))
        return 1
    print("ok %d" % len(got))
    return 0


if __name__ == "__main__":
    sys.exit(main())
