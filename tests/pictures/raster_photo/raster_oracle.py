"""Oracle of the raster cut tests: pictures made with PIL, and the marks a
raster cut of such a picture must give, computed with numpy from the
picture itself (band and cell means of the grey values).

pictures DIR            8-bit grey BMPs at 0.1 mm per pixel (10000 pixels
                        per metre) holding black (0) and white (255):
                        gradient.BMP (120 x 90, a horizontal ramp with a
                        darker bar), text.BMP (160 x 80, black letters on
                        white) and photo.BMP (120 x 90, smoothed noise).
check PICTURE VEC NAME=VALUE ... [-- PICTURE VEC NAME=VALUE ...]
                        per case the records of VEC (13-byte vector records: the
                        raster block) against the marks expected for the
                        picture with the settings given (method, tip,
                        angle, density, corr, offset, depth, white, ddens,
                        scatter, bright, grad, invert). Prints "ok" and the
                        counts ("marks N records R deepest D") or what
                        differs, on a line "case K ..."; exit code 1 when
                        a case differs.
"""
import struct
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

F32 = np.float32


def write_picture(kind, w, h, out):
    y, x = np.mgrid[0:h, 0:w]
    if kind == 'gradient':
        a = (x * 255.0 / max(w - 1, 1))
        a[(y > h // 3) & (y < h // 2)] *= 0.3
    elif kind == 'text':
        im = Image.new('L', (w, h), 255)
        d = ImageDraw.Draw(im)
        try:
            font = ImageFont.truetype('/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf', int(h * 0.6))
        except OSError:
            font = ImageFont.load_default()
        d.text((w // 20, h // 8), 'Ag8', fill=0, font=font)
        a = np.asarray(im, dtype=np.float64)
    else:  # photo
        rng = np.random.default_rng(7)
        a = rng.random((h // 8 + 2, w // 8 + 2))
        a = np.asarray(Image.fromarray((a * 255).astype(np.uint8)).resize((w, h), Image.BICUBIC), dtype=np.float64)
    a = np.clip(np.rint(a), 0, 255)
    lo, hi = a.min(), a.max()
    a = np.rint((a - lo) * 255.0 / max(hi - lo, 1))
    Image.fromarray(a.astype(np.uint8), 'L').save(out, dpi=(254, 254))


def read_picture(path):
    with open(path, 'rb') as f:
        head = f.read(54)
    ppm = struct.unpack_from('<i', head, 38)[0]
    grey = np.asarray(Image.open(path).convert('L'), dtype=np.int64)
    return grey, F32(1000.0 / ppm)


def sizes(p):
    m = p['method']
    a = p['angle'] * np.pi / 180.0
    cot = F32(np.cos(a) / np.sin(a))
    q = float(p['depth']) / float(cot) + float(p['tip'])
    dd = 1.0 + float(p['ddens'])
    table = {5: (1.55 * q, 2, 3), 6: (2.4 * q, 4, 3), 7: (0.9 * q, 1, 1),
             8: (1.5 * q * dd, 3, 3), 9: (2.0 * q * dd, 4, 4), 10: (2.5 * q * dd, 5, 5)}
    if m in table:
        s, hx, hy = table[m]
    else:
        s, hx, hy = np.sqrt(float(round(float(p['density'])))) * float(p['tip']), 1, 1
        cot = F32(float(cot) * (1.0 + float(p['corr']) / 100.0))
    S = F32(s)
    R = F32(2.0) * S
    return cot, S, R, F32(float(R) / hx), F32(float(R) / hy)


def boundaries(n, step, R):
    """Index groups of the cut: group k holds the indices i with
    k R < i step <= (k + 1) R (bound accumulated in single precision),
    as (first, end) pairs; the group still open at the end is dropped."""
    out = []
    e = F32(R)
    i = start = 0
    while i < n:
        if i * float(step) > float(e):
            out.append((start, i))
            start = i
            e = F32(e + R)
        else:
            i += 1
    return out


def bands(nrows, dy, R):
    """(first row, rows, bound) of every band processed, empty ones too."""
    out = []
    b = F32(R)
    o = c = 0
    while True:
        if o * float(dy) > float(b):
            out.append((o - c, c, b))
            b = F32(b + R)
            c = 0
        else:
            if o >= nrows:
                break
            o += 1
            c += 1
    return out


def gradation_curve(g):
    g = F32(min(max(g, -0.5), 0.5))
    bend = F32(1.8) * g
    p0, p3 = (F32(0), F32(0)), (F32(1), F32(1))
    if bend >= 0:
        p1, p2 = (bend, F32(0)), (F32(1) - bend, F32(1))
    else:
        p1, p2 = (F32(0), -bend), (F32(1), F32(1) + bend)
    pts = [p0]
    for k in range(1, 21):
        t = F32(k) / F32(20)
        u = F32(1) - t
        w0, w1, w2, w3 = u * u * u, F32(3) * t * u * u, F32(3) * t * t * u, t * t * t
        pts.append((w0 * p0[0] + w1 * p1[0] + w2 * p2[0] + w3 * p3[0], w0 * p0[1] + w1 * p1[1] + w2 * p2[1] + w3 * p3[1]))
    length = pts[-1][0]
    step = F32(length / F32(1999))
    end = max(pts[-1][1], F32(0.001))
    samples = np.zeros(2000, dtype=F32)
    i = 1
    for k in range(1, 2000):
        x = F32(F32(k) * step)
        while i < len(pts) and x > pts[i][0]:
            i += 1
        if i >= len(pts):
            samples[k] = end
            continue
        x0, y0 = pts[i - 1]
        x1, y1 = pts[i]
        samples[k] = y1 if x1 == x0 else y1 - (y1 - y0) * (x1 - x) / (x1 - x0)
    samples[0] = samples[1]
    return samples


DITHER = {
    8: [(0, 0), (1, 1), (-1, -1), (-1, 1), (1, -1), (0, 1), (0, -1), (-1, 0), (1, 0)],
    9: [(-0.5, 0.5), (1.5, -1.5), (-1.5, -1.5), (1.5, 1.5), (-1.5, 1.5), (0.5, -0.5), (-1.5, -0.5), (1.5, 0.5),
        (-0.5, -1.5), (-0.5, 1.5), (-0.5, -0.5), (0.5, 0.5), (-1.5, 0.5), (0.5, 1.5), (1.5, -0.5), (0.5, -1.5)],
    10: [(-1, 1), (1, 0), (0, -2), (-2, -1), (1, 2), (2, -2), (-1, 0), (-2, 2), (2, 1), (1, -1), (-2, -2), (-2, 1),
         (0, 2), (2, 0), (0, -1), (-1, -2), (0, 1), (2, 2), (2, -1), (-1, -1), (0, 0), (1, 1), (1, -2), (-2, 0),
         (-1, 2)],
}
DRILL = {
    5: ({1: [(0, 0)], 2: [(0, 0), (1, -1)], 3: [(0, 0), (0, -2), (1, -1)]},
        {1: [(1, 0)], 2: [(2, -1), (1, 0)], 3: [(2, -1), (1, -2), (1, 0)]}),
    6: ({1: [(0, 0)], 2: [(-1, 1), (1, -1)], 3: [(-1, 1), (-1, -1), (2, 0)], 4: [(-1, 1), (1, 1), (-1, -1), (1, -1)],
         5: [(-1, 1), (1, 1), (0, 0), (-1, -1), (1, -1)], 6: [(-1, 1), (1, 1), (0, 0), (-1, -1), (1, -1), (2, 0)]},
        {1: [(1, 0)], 2: [(2, -1), (0, 1)], 3: [(3, 0), (0, -1), (0, 1)], 4: [(2, -1), (0, -1), (2, 1), (0, 1)],
         5: [(2, -1), (0, -1), (1, 0), (2, 1), (0, 1)], 6: [(3, 0), (2, -1), (0, -1), (1, 0), (2, 1), (0, 1)]}),
}


def expected(grey, dx, p):
    """The expected records after the header, as a list of items: ('rec',
    kind, x, y, value) for exact records, ('cell', [alternatives]) for a
    dither cell whose dot count could round either way, each alternative a
    list of (x, y, tolerance) plunges."""
    m = p['method']
    cot, S, R, Hx, Hy = sizes(p)
    nrows, ncols = grey.shape
    zmin, zmax = int(grey.min()), int(grey.max())
    rng = zmax - zmin
    Y = F32(nrows * float(dx))
    vals = grey.copy()
    if 5 <= m <= 7:
        vals[vals > zmax - p['white']] = zmax
    cells = boundaries(ncols, dx, R)
    firsts = np.array([c[0] for c in cells], dtype=np.int64)
    ends = np.array([c[1] for c in cells], dtype=np.int64)
    curve = gradation_curve(p['grad']) if m >= 8 else None
    out = []
    forward = True
    for first, c, b in bands(nrows, dx, R):
        y = float(Y) - (float(b) - float(S))
        if m == 7:
            if c > 0 and zmax >= 0:
                cols = vals[first:first + c].sum(axis=0).tolist()
                white = zmax * c
                acc = 0
                order = range(ncols) if forward else range(ncols - 1, -1, -1)
                for i in order:
                    while acc > 2 * white:
                        out.append(('rec', 11, i * float(dx), y, 0.0))
                        out.append(('rec', 10, i * float(dx), y, 0.0))
                        acc = 0
                    acc += white - cols[i]
            forward = not forward
            continue
        if c <= 0:
            continue
        cols = vals[first:first + c].sum(axis=0)
        cum = np.concatenate([[0], np.cumsum(cols)])
        sums = cum[ends] - cum[firsts]
        values = np.maximum((ends - firsts) * c, 1)
        if len(cells) < 2:
            continue
        v = np.full(len(cells), -1.0)
        if rng != 0:
            v = (1.0 - (sums / values) / rng) * float(S)
        marked = (v >= 0.01).tolist()
        v = v.tolist()
        order = range(len(cells)) if forward else range(len(cells) - 1, -1, -1)
        sd = float(S) if forward else -float(S)
        s = 1.0 if forward else -1.0
        pen_up = True
        counter = 0
        for k in order:
            if not marked[k]:
                pen_up = True
                continue
            x = k * float(R) + float(S)
            d = float(F32(v[k] * float(cot))) if m <= 4 else float(F32(v[k]))
            if pen_up:
                pen_up = False
                out.append(('rec', 11, x - sd if m == 4 else x, y, 0.0))
            if m == 1:
                out += [('rec', 11, x, y, 0.0), ('rec', 12, x, y, d)]
            elif m == 2:
                w = d * float(cot)
                out += [('rec', 12, x - s * w, y, -p['offset']), ('rec', 12, x, y, d),
                        ('rec', 12, x + s * w, y, -p['offset'])]
            elif m == 3:
                out.append(('rec', 12, x, y, d))
            elif m == 4:
                out += [('rec', 12, x, y, d), ('rec', 12, x + sd, y, d)]
            elif m in (5, 6):
                most = 3 if m == 5 else 6
                n = min(max(round(most * d / float(S)), 0), most)
                for ox, oy in DRILL[m][0 if forward else 1].get(n, []):
                    out.append(('rec', 11, x + float(Hx) * ox, y + float(Hy) * oy, 0.0))
                    out.append(('rec', 10, x + float(Hx) * ox, y + float(Hy) * oy, 0.0))
            elif m >= 8:
                grid = m - 5
                fx = -1 if counter & 1 else 1
                fy = -1 if counter & 2 else 1
                counter = (counter + 1) & 3
                u = float(Hx)
                tol = u * p['scatter'] * (1 + 1e-6) + 2e-4
                alts = [[(x + u * tx * fx, y + u * ty * fy, tol) for tx, ty in DITHER[m][:n]]
                        for n in dot_counts(d / float(S), curve, p, grid)]
                out.append(('cell', alts))
        forward = not forward
    return out


def near_half(t):
    return abs(t - np.floor(t) - 0.5) < 1e-6


def dot_counts(g, curve, p, grid):
    """The dot count of a cell of darkness g, first the one computed here,
    then the neighbours where a rounding sits on its edge."""
    i = min(max(int(np.rint(1999 * g)), 0), 1999)
    indices = [i] + ([max(i - 1, 0), min(i + 1, 1999)] if near_half(1999 * g) else [])
    counts = []
    for j in indices:
        h = float(curve[j])
        if p['invert']:
            h = 1.0 - h
        h -= p['bright']
        t = h * (grid * grid)
        for n in [round(t)] + ([int(np.floor(t)), int(np.floor(t)) + 1] if near_half(t) else []):
            n = 0 if n < 1 else min(n, grid * grid)
            if n not in counts:
                counts.append(n)
    return counts


def records(path):
    dt = np.dtype([('k', 'u1'), ('x', '<f4'), ('y', '<f4'), ('v', '<f4')])
    return np.fromfile(path, dtype=dt)


def check(picture, vec, args):
    p = {'method': 1, 'tip': 0.05, 'angle': 45.0, 'density': 32.0, 'corr': 0.0, 'offset': 0.5, 'depth': 0.1,
         'white': 0, 'ddens': 0.0, 'scatter': 0.3, 'bright': 0.0, 'grad': 0.0, 'invert': 0}
    for a in args:
        k, v = a.split('=')
        p[k] = type(p[k])(float(v)) if not isinstance(p[k], int) else int(float(v))
    for k in ('tip', 'angle', 'density', 'corr', 'offset', 'depth', 'ddens', 'scatter', 'bright', 'grad'):
        p[k] = float(F32(p[k]))
    grey, dx = read_picture(picture)
    rec = records(vec)
    problems = []
    kinds = [int(k) for k in rec['k'][:12]]
    if kinds != [1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157]:
        problems.append('header kinds %s' % kinds)
    nrows, ncols = grey.shape
    if len(rec) >= 2 and (abs(rec['x'][1] - ncols * float(dx)) > 1e-3 or abs(rec['y'][1] - nrows * float(dx)) > 1e-3):
        problems.append('extent %g %g' % (rec['x'][1], rec['y'][1]))
    body = [(int(r[0]), float(r[1]), float(r[2]), float(r[3])) for r in rec[12:].tolist()]
    want = expected(grey, dx, p)
    at = 0
    marks = 0
    for item in want:
        if item[0] == 'rec':
            _, k, x, y, v = item
            if at >= len(body):
                problems.append('missing record %d %.4f %.4f %.4f' % (k, x, y, v))
                break
            r = body[at]
            if r[0] != k or abs(r[1] - x) > 1e-4 or abs(r[2] - y) > 1e-4 or abs(r[3] - v) > 1e-4:
                problems.append('record %d: got %d %.5f %.5f %.5f want %d %.5f %.5f %.5f' %
                                (at, r[0], r[1], r[2], r[3], k, x, y, v))
                break
            marks += k == 12 or k == 10
            at += 1
        else:
            matched = False
            for alt in item[1]:
                if at + 2 * len(alt) > len(body):
                    continue
                ok = True
                for j, (x, y, tol) in enumerate(alt):
                    a, b = body[at + 2 * j], body[at + 2 * j + 1]
                    if (a[0], b[0]) != (11, 10) or abs(a[1] - x) > tol or abs(a[2] - y) > tol \
                            or a[1] != b[1] or a[2] != b[2] or a[3] != 0 or b[3] != 0:
                        ok = False
                        break
                if ok:
                    at += 2 * len(alt)
                    marks += len(alt)
                    matched = True
                    break
            if not matched:
                problems.append('dither cell at record %d: no alternative of %s fits' %
                                (at, [len(a) for a in item[1]]))
                break
        if problems:
            break
    if not problems and at != len(body):
        problems.append('%d records more than expected' % (len(body) - at))
    if problems:
        print('; '.join(problems[:5]))
        return 1
    deepest = max([r[3] for r in body if r[0] == 12] + [0.0])
    print('ok marks %d records %d deepest %.6f' % (marks, len(body), deepest))
    return 0


def check_cases(argv):
    """Cases separated by '--', each PICTURE VEC NAME=VALUE ...; one line
    per case, 'case K ' and what check printed."""
    cases, cur = [], []
    for a in argv:
        if a == '--':
            cases.append(cur)
            cur = []
        else:
            cur.append(a)
    if cur:
        cases.append(cur)
    failed = 0
    for k, c in enumerate(cases):
        sys.stdout.write('case %d ' % k)
        failed |= check(c[0], c[1], c[2:])
    return failed


def write_pictures(folder):
    for kind, w, h in (('gradient', 120, 90), ('text', 160, 80), ('photo', 120, 90)):
        write_picture(kind, w, h, '%s/%s.BMP' % (folder, kind))


if __name__ == '__main__':
    if sys.argv[1] == 'pictures':
        write_pictures(sys.argv[2])
        sys.exit(0)
    sys.exit(check_cases(sys.argv[2:]))
