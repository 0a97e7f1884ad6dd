"""Oracle of the line pattern tests: a written pattern file against the
geometry it must hold, built independently with shapely.

check FILE XMAX YMAX NAME=VALUE ...
    settings: kind, angle (degrees), spacing, alternate, cross, amp (per cent
    of the wave length), wave (wave length), xoff (per cent), corner.
    Checks: every record a move-to (11) or line-to (10) with value 0, the
    first a move-to, every point inside or on the picture rectangle;
    straight lines: the drawn lines equal the set of lines at the spacing
    clipped to the rectangle (length and Hausdorff distance), alternate
    lines run in opposite directions; waves: every point within the wave's
    height of its line, at least the straight lines' length drawn; circles:
    every point inside the rectangle on a circle of the family (radius
    first + k spacing about the centre of its position), the length of the
    circles clipped to the rectangle. Prints "ok records N length L" or what
    differs; exit code 1 when something differs.
"""
import math
import struct
import sys

from shapely.geometry import LineString, MultiLineString, Point, box
from shapely.ops import unary_union

EPS = 1e-3


def read_records(path):
    data = open(path, 'rb').read()
    if len(data) % 13:
        raise SystemExit('file length %d is no multiple of 13' % len(data))
    return [struct.unpack_from('<Bfff', data, k) for k in range(0, len(data), 13)]


def polylines(recs):
    lines, cur = [], []
    for kind, x, y, _ in recs:
        if kind == 11:
            if len(cur) > 1:
                lines.append(cur)
            cur = [(x, y)]
        else:
            cur.append((x, y))
    if len(cur) > 1:
        lines.append(cur)
    return lines


def straight_family(xmax, ymax, angle, spacing, offset, A):
    """The straight lines of one set, clipped to the picture."""
    cx, cy = xmax / 2, ymax / 2
    D = (xmax + ymax) * 1.1 + offset
    y0, y1 = cy - D / 2 - A / 2, cy + D / 2 + A / 2
    t = (math.cos(angle), math.sin(angle))
    n = (-math.sin(angle), math.cos(angle))
    rect = box(0, 0, xmax, ymax)
    out, k = [], 0
    while True:
        y = y0 + k * spacing
        if not y < y1:
            break
        px, py = cx + n[0] * (y - cy), cy + n[1] * (y - cy)
        seg = LineString([(px - t[0] * D, py - t[1] * D), (px + t[0] * D, py + t[1] * D)]).intersection(rect)
        if not seg.is_empty and seg.length > 0:
            out.append(seg)
        k += 1
    return out


def main():
    if len(sys.argv) < 5 or sys.argv[1] != 'check':
        raise SystemExit(__doc__)
    path, xmax, ymax = sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
    s = dict(a.split('=') for a in sys.argv[5:])
    kind = int(s.get('kind', 1))
    angle = math.radians(float(s.get('angle', 0)))
    spacing = float(s.get('spacing', 2))
    alternate = int(s.get('alternate', 0))
    cross = int(s.get('cross', 0))
    amp = float(s.get('amp', 0))
    wave = float(s.get('wave', 10))
    xoff = float(s.get('xoff', 0))
    corner = float(s.get('corner', 0))
    recs = read_records(path)
    problems = []
    if recs and recs[0][0] != 11:
        problems.append('first record kind %d' % recs[0][0])
    for k, (kind_, x, y, v) in enumerate(recs):
        if kind_ not in (10, 11) or v != 0:
            problems.append('record %d kind %d value %g' % (k, kind_, v))
            break
        if not (-EPS <= x <= xmax + EPS and -EPS <= y <= ymax + EPS):
            problems.append('record %d at (%g, %g) outside' % (k, x, y))
            break
    lines = polylines(recs)
    drawn = MultiLineString(lines) if lines else MultiLineString()
    rect = box(0, 0, xmax, ymax)
    length = drawn.length
    inside = lambda x, y: EPS < x < xmax - EPS and EPS < y < ymax - EPS

    if 1 <= kind <= 6:
        A = wave * amp / 100
        O = wave * xoff / 50
        straight = kind == 1 or amp < 0.1
        sets = [angle] + ([angle + math.pi / 2] if cross else [])
        expected = []
        for a in sets:
            expected += straight_family(xmax, ymax, a, spacing, O, A)
        want = unary_union(expected)
        if straight:
            if abs(length - want.length) > EPS * max(1.0, want.length):
                problems.append('length %.6f, lines at the spacing %.6f' % (length, want.length))
            if lines and want.hausdorff_distance(drawn) > 2 * EPS:
                problems.append('Hausdorff distance %g' % want.hausdorff_distance(drawn))
            if not cross and len(lines) > 1:
                t = (math.cos(angle), math.sin(angle))
                signs = [1 if (l[-1][0] - l[0][0]) * t[0] + (l[-1][1] - l[0][1]) * t[1] > 0 else -1 for l in lines]
                if alternate:
                    if any(signs[k] == signs[k + 1] for k in range(len(signs) - 1)):
                        problems.append('alternate lines do not turn: %s' % signs[:12])
                elif any(x < 0 for x in signs):
                    problems.append('a line runs backward')
        else:
            height = 0.8 * A + EPS
            for x, y in (p for l in lines for p in l):
                if want.distance(Point(x, y)) > height + spacing / 2:
                    problems.append('point (%g, %g) %g from every line' % (x, y, want.distance(Point(x, y))))
                    break
            if length < want.length * 0.999:
                problems.append('waves shorter (%g) than the lines (%g)' % (length, want.length))
    elif 10 <= kind <= 18:
        spacing = max(spacing, xmax / 4000)
        c = corner / math.sqrt(2)
        left, right, bottom, top = -c, xmax + c, -c, ymax + c

        def centre(p):
            col, row = (p - 1) % 3, (p - 1) // 3
            return ([left, (left + right) / 2, right][col], [top, (bottom + top) / 2, bottom][row])

        pos = [kind - 9]
        if cross:
            pos.append({1: 9, 2: 8, 3: 7, 4: 6, 5: 8, 6: 4, 7: 3, 8: 2, 9: 1}[kind - 9])
        if corner > 0:
            first, limit = corner + spacing, math.hypot(right - left, top - bottom)
        else:
            first, limit = spacing / 2, math.hypot(xmax, ymax)
        centres = [centre(p) for p in pos]
        for x, y in (p for l in lines for p in l):
            if not inside(x, y):
                continue
            ok = False
            for mx, my in centres:
                k = (math.hypot(x - mx, y - my) - first) / spacing
                if abs(k - round(k)) * spacing < 1e-3 and round(k) >= 0:
                    ok = True
            if not ok:
                problems.append('point (%g, %g) on no circle of the family' % (x, y))
                break
        want = 0.0
        for mx, my in centres:
            r = first
            while r < limit:
                ring = Point(mx, my).buffer(r, 256).exterior.intersection(rect)
                want += ring.length
                r += spacing
        if abs(length - want) > 0.01 * max(1.0, want):
            problems.append('circle length %.4f, expected %.4f' % (length, want))
    else:
        if recs:
            problems.append('kind %d should give no pattern, %d records' % (kind, len(recs)))
    if problems:
        print('; '.join(problems))
        sys.exit(1)
    print('ok records %d length %.4f' % (len(recs), length))


main()
