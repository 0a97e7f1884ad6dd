#!/usr/bin/python3
"""Independent reading of SVG drawings for the SVG import's tests.

svg_oracle.py compare DIR
    For every DIR/<name>.svg beside DIR/<name>.txt (our contours: lines
    "M x y" start a contour, "D x y" continue it, in mm with y up), reads the
    drawing with svgelements, flattens every shape's subpaths finely, converts
    them to mm with y flipped against the drawing's height and prints one line
    per drawing:
        C <name> <ours> <theirs> <worst Hausdorff distance in mm> <width> <height>
    A contour outside the other's band of 0.01 mm counts as 0.02; a
    differing contour count prints -1 as the distance; the last two numbers
    are the drawing's width and height in mm.

    Units: with a viewBox the drawing is read as every SVG renderer reads it
    (96 px to the inch). Without one the program takes one user unit as one
    millimetre, so the file is read with 25.4 units to the inch.
"""
import glob
import os
import sys

import svgelements as se
from shapely.geometry import LineString, Point

TOLERANCE = 0.01  # mm


def read(path):
    with open(path, "rb") as f:
        text = f.read()
    has_viewbox = b"viewBox" in text
    ppi = 96.0 if has_viewbox else 25.4
    # Not reified: svgelements turns an arc under a skew into a wrong
    # ellipse, so the shapes are sampled where they are defined and every
    # sample is carried through the whole transform.
    svg = se.SVG.parse(path, ppi=ppi, reify=False)
    unit = 25.4 / ppi  # mm per user unit of the parsed drawing
    return svg, unit


def sample(seg, n=400):
    if isinstance(seg, (se.Line, se.Close)):
        return [seg.end]
    return [seg.point(k / n) for k in range(1, n + 1)]


def contours(path):
    svg, unit = read(path)
    height = (svg.height or 0) * unit
    out = []
    for e in svg.elements():
        if not isinstance(e, se.Shape) or isinstance(e, se.Text):
            continue
        p = se.Path(e)
        m = se.Matrix(p.transform)
        for sub in p.as_subpaths():
            pts = []
            for seg in sub:
                if isinstance(seg, se.Move):
                    pts.append(seg.end)
                else:
                    pts.extend(sample(seg))
            if pts:
                pts = [m.point_in_matrix_space(q) for q in pts]
                out.append([(q.x * unit, height - q.y * unit) for q in pts])
    return out


def ours(path):
    cs = []
    with open(path) as f:
        for line in f:
            w = line.split()
            if len(w) != 3:
                continue
            if w[0] == "M" or not cs:
                cs.append([])
            cs[-1].append((float(w[1]), float(w[2])))
    return cs


def geom(pts):
    return Point(pts[0]) if len(pts) == 1 else LineString(pts)


def compare(folder):
    for svg in sorted(glob.glob(os.path.join(folder, "*.svg"))):
        name = os.path.splitext(os.path.basename(svg))[0]
        a = ours(os.path.join(folder, name + ".txt"))
        b = contours(svg)
        worst = 0.0
        if len(a) != len(b):
            worst = -1.0
        else:
            for ca, cb in zip(a, b):
                ga, gb = geom(ca), geom(cb)
                # The vertices' Hausdorff distance, and each line inside
                # the other's band of the tolerance (the distance between
                # vertices can miss the middle of a long segment).
                d = ga.hausdorff_distance(gb)
                if not (gb.buffer(TOLERANCE).contains(ga) and ga.buffer(TOLERANCE).contains(gb)):
                    d = max(d, 2 * TOLERANCE)
                worst = max(worst, d)
        svgdoc, unit = read(svg)
        print("C %s %d %d %.6f %.6f %.6f" % (name, len(a), len(b), worst, (svgdoc.width or 0) * unit,
                                             (svgdoc.height or 0) * unit))


if __name__ == "__main__":
    if sys.argv[1] == "compare":
        compare(sys.argv[2])
