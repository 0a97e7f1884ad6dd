"""Packs a dental project file (.QPR) from a JSON description, with the
layout written out field by field: the oracle of the C++ records.

usage: qpr_pack.py spec.json out.QPR

spec: {"header": {...}, "objects": [...], "meshes": [[kind, x, y, z], ...]}
Header keys: allowance, count (default: the number of objects), blank,
matskar, matskax, matskay, matskaz, matz, variant, blform, matx, maty,
matz2, version. Object keys: first, records (default: the sum of the
parts), number, position [x, y, z], orientation [x, y, z], extent
[[x, y, z], [x, y, z]], parts [crown, connectors, margin, outline],
names [crown, connectors, margin].
"""
import json
import struct
import sys


def point(kind, xyz):
    return struct.pack('<Bfff', kind, *xyz)


def name(text):
    raw = text.encode('latin-1')
    return bytes([len(raw)]) + raw[:60].ljust(60, b'\0')


def header(h, count):
    b = struct.pack('<ifi', 0, h.get('allowance', 0.0), h.get('count', count))
    b += struct.pack('<hh', h.get('blank', 1), h.get('matskar', 1))
    b += struct.pack('<ffff', h.get('matskax', 1.0), h.get('matskay', 1.0), h.get('matskaz', 1.0), h.get('matz', 16.0))
    b += struct.pack('<hh', h.get('variant', 3), h.get('blform', 1))
    b += struct.pack('<fff', h.get('matx', 40.0), h.get('maty', 30.0), h.get('matz2', h.get('matz', 16.0)))
    b += bytes(212) + bytes([h.get('version', 2)])
    assert len(b) == 261
    return b


def obj(o):
    parts = o['parts']
    b = struct.pack('<iii', o['first'], o.get('records', sum(parts)), o['number'])
    b += point(88, o.get('position', [0, 0, 0]))
    b += point(87, o.get('orientation', [0, 0, 0]))
    ext = o.get('extent', [[0, 0, 0], [0, 0, 0]])
    b += point(1, ext[0]) + point(5, ext[1])
    b += struct.pack('<iiii', *parts)
    for n in o.get('names', ['', '', '']):
        b += name(n)
    assert len(b) == 263
    return b


def main():
    spec = json.load(open(sys.argv[1]))
    objects = spec.get('objects', [])
    out = header(spec.get('header', {}), len(objects))
    for o in objects:
        out += obj(o)
    for m in spec.get('meshes', []):
        out += point(m[0], m[1:4])
    out += bytes(spec.get('tail', 0))
    open(sys.argv[2], 'wb').write(out)


main()
