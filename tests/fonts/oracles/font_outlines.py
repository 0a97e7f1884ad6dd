#!/usr/bin/python3
"""Independent outlines for the font import tests, read by fontTools.

outline FONT SHIFT GLYPH... : for each glyph name, the Hausdorff distance
  between fontTools' outline (scaled to cap height 10 as the importer does,
  shifted by SHIFT: "base" = least x of points at y >= -0.1, "bbox" = the
  AFM box's llx) and the polyline of our decoded glyph read from the file
  GLYPH.txt ("x y" per point, "M" before each move); one line "name distance".
eexec FONT N : the first N bytes of the eexec part decrypted with 55665, hex.
"""
import sys
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.basePen import BasePen
from shapely.geometry import MultiLineString


class FlatPen(BasePen):
    def __init__(self, glyphset, steps=64):
        super().__init__(glyphset)
        self.lines, self.cur, self.steps = [], None, steps

    def _moveTo(self, p):
        self.lines.append([p])

    def _lineTo(self, p):
        self.lines[-1].append(p)

    def _curveToOne(self, c1, c2, p):
        p0 = self._getCurrentPoint()
        for i in range(1, self.steps + 1):
            t = i / self.steps
            u = 1 - t
            self.lines[-1].append((u**3 * p0[0] + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t**3 * p[0],
                                   u**3 * p0[1] + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t**3 * p[1]))

    def _qCurveToOne(self, c, p):
        p0 = self._getCurrentPoint()
        for i in range(1, self.steps + 1):
            t = i / self.steps
            u = 1 - t
            self.lines[-1].append((u * u * p0[0] + 2 * u * t * c[0] + t * t * p[0], u * u * p0[1] + 2 * u * t * c[1] + t * t * p[1]))

    def _closePath(self):
        self.lines[-1].append(self.lines[-1][0])


def glyph_source(path):
    if path.lower().endswith(('.ttf', '.otf')):
        from fontTools.ttLib import TTFont
        f = TTFont(path)
        return f.getGlyphSet(), None
    from fontTools.t1Lib import T1Font
    f = T1Font(path)
    f.parse()
    return f.getGlyphSet(), f


def flat(gs, name):
    pen = FlatPen(gs)
    gs[name].draw(pen)
    return [l for l in pen.lines if len(l) > 1]


def afm_box(path, name):
    import os
    afm = os.path.splitext(path)[0] + '.afm'
    for line in open(afm, encoding='latin-1'):
        if ' N %s ;' % name in line:
            b = line.split(' B ')[1].split(';')[0].split()
            return float(b[0])
    return 0.0


def outline(path, shift, names):
    gs, _ = glyph_source(path)
    cap = -1
    for cand in ('F', 'E'):
        if cand in gs:
            cap = max(y for l in flat(gs, cand) for _, y in l)
            break
    s = 10.0 / cap
    for name in names:
        lines = [[(x * s, y * s) for x, y in l] for l in flat(gs, name)]
        if shift == 'base':
            dx = min(x for l in lines for x, y in l if y >= -0.1)
        else:
            dx = afm_box(path, name) * s
        ref = MultiLineString([[(x - dx, y) for x, y in l] for l in lines])
        ours, cur = [], None
        for row in open(name + '.txt'):
            row = row.split()
            if not row:
                continue
            if row[0] == 'M':
                cur = []
                ours.append(cur)
            else:
                cur.append((float(row[0]), float(row[1])))
        got = MultiLineString([l for l in ours if len(l) > 1])
        print(name, ref.hausdorff_distance(got))


def eexec(path, n):
    from fontTools.misc import eexec as ee
    data = open(path, 'rb').read()
    at = data.index(b'eexec') + 5
    while data[at] in b'\r\n \t':
        at += 1
    if data[at] == 0x80:
        at += 6
    plain, _ = ee.decrypt(data[at:at + n], 55665)
    print(plain.hex())


if __name__ == '__main__':
    if sys.argv[1] == 'outline':
        outline(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        eexec(sys.argv[2], int(sys.argv[3]))
