#!/usr/bin/env python3
"""Reference codec of packed relief files (.QRP), written from the format
description alone: a tagged header, then rows coded with 0 (row start),
63 (literal), 0x40+ (difference runs), 0x80+ (repeat runs), 10 (raw row) and
11 (same row as before).

  qrp_codec.py pack   relief.QRL packed.QRP
  qrp_codec.py unpack packed.QRP relief.QRL
"""
import struct
import sys


def read_relief(path):
    data = open(path, 'rb').read()
    head = data[:128]
    rows, cols = struct.unpack_from('<HH', head, 2)
    vals = struct.unpack_from('<%dh' % (rows * cols), data, 128)
    return head, rows, cols, [list(vals[r * cols:(r + 1) * cols]) for r in range(rows)]


def code_row(row):
    out = bytearray(b'\x00') + struct.pack('<h', row[0])
    k, n = 1, len(row)
    while k < n:
        # longest repeat run, else longest difference run, else a literal
        rep = 0
        while k + rep < n and rep < 64 and row[k + rep] == row[k + rep - 1]:
            rep += 1
        if rep:
            out.append(0x80 + rep - 1)
            k += rep
            continue
        dif = 0
        while k + dif < n and dif < 64:
            d = row[k + dif] - row[k + dif - 1]
            if abs(d) > 127:
                break
            if d == 0 and k + dif + 1 < n and row[k + dif + 1] == row[k + dif]:
                break  # two zero differences start a repeat run
            dif += 1
        if dif:
            out.append(0x40 + dif - 1)
            for i in range(k, k + dif):
                out += struct.pack('<b', row[i] - row[i - 1])
            k += dif
            continue
        out.append(63)
        out += struct.pack('<h', row[k])
        k += 1
    return bytes(out)


def pack(src, dst):
    head, rows, cols, grid = read_relief(src)
    kind, sub = head[0], head[1]
    zmin, zmax = struct.unpack_from('<hh', head, 6)
    dx, dy, dz, x0, y0, z0 = struct.unpack_from('<6f', head, 10)
    label = head[56:56 + min(head[55], 8)]
    name = head[65:65 + min(head[64], 63)]
    out = bytearray(b'\x01' + struct.pack('<H', 2))
    if sub:
        out += b'\x02' + struct.pack('<H', sub)
    out += b'\x03' + struct.pack('<H', rows) + b'\x04' + struct.pack('<H', cols)
    if zmin:
        out += b'\x05' + struct.pack('<h', zmin)
    out += b'\x06' + struct.pack('<h', zmax)
    for tag, v, always in ((7, dx, 1), (8, dy, 1), (9, dz, 1), (10, x0, 0), (11, y0, 0), (12, z0, 0)):
        if always or v != 0.0:
            out += bytes([tag]) + struct.pack('<f', v)
    if label:
        out += bytes([13, len(label)]) + label
    if name:
        out += bytes([14, len(name)]) + name
    out.append(60)
    prev = None
    for row in grid:
        if prev is not None and row == prev:
            out.append(11)
        else:
            c = code_row(row)
            if len(c) > 2 * cols:
                out += b'\x0a' + struct.pack('<%dh' % cols, *row)
            else:
                out += c
        prev = row
    open(dst, 'wb').write(out)


def unpack(src, dst):
    data = open(src, 'rb').read()
    h = dict(kind=0, sub=0, rows=0, cols=0, zmin=0, zmax=0, dx=0.0, dy=0.0, dz=0.0, x0=0.0, y0=0.0, z0=0.0,
             label=b'', name=b'')
    p = 0
    fmt = {1: ('kind', '<H'), 2: ('sub', '<H'), 3: ('rows', '<H'), 4: ('cols', '<H'), 5: ('zmin', '<h'),
           6: ('zmax', '<h'), 7: ('dx', '<f'), 8: ('dy', '<f'), 9: ('dz', '<f'), 10: ('x0', '<f'),
           11: ('y0', '<f'), 12: ('z0', '<f')}
    while True:
        t = data[p]
        if t == 60:
            p += 1
            break
        if t in fmt:
            key, f = fmt[t]
            h[key] = struct.unpack_from(f, data, p + 1)[0]
            p += 1 + struct.calcsize(f)
        elif t in (13, 14):
            n = data[p + 1]
            h['label' if t == 13 else 'name'] = data[p + 2:p + 2 + n]
            p += 2 + n
        else:
            break
    cols = h['cols']
    rows_out, row, k, acc = [], None, 0, 0
    while p < len(data) and len(rows_out) < h['rows']:
        c = data[p]
        p += 1
        if c in (0, 10, 11) and row is not None and k == cols:
            rows_out.append(list(row))
        if c == 0:
            acc = struct.unpack_from('<h', data, p)[0]
            p += 2
            row, k = [acc] + [0] * (cols - 1), 1
        elif c == 10:
            row = list(struct.unpack_from('<%dh' % cols, data, p))
            p += 2 * cols
            acc, k = row[-1], cols
        elif c == 11:
            k = cols
        elif c < 64:
            acc = struct.unpack_from('<h', data, p)[0]
            p += 2
            row[k] = acc
            k += 1
        elif c < 128:
            for _ in range(c - 63):
                acc += struct.unpack_from('<b', data, p)[0]
                p += 1
                row[k] = acc
                k += 1
        elif c < 192:
            for _ in range(c - 127):
                row[k] = acc
                k += 1
    if len(rows_out) < h['rows'] and row is not None and k == cols:
        rows_out.append(list(row))
    assert len(rows_out) == h['rows'], 'short data'
    head = bytearray(128)
    struct.pack_into('<BBHHhh', head, 0, h['kind'] & 0xFF, h['sub'] & 0xFF, h['rows'], cols, h['zmin'], h['zmax'])
    f32 = lambda v: struct.unpack('<f', struct.pack('<f', v))[0]
    struct.pack_into('<8f', head, 10, h['dx'], h['dy'], h['dz'], h['x0'], h['y0'], h['z0'],
                     f32(f32(h['zmin']) * f32(h['dz'])), f32(f32(h['zmax']) * f32(h['dz'])))
    head[55] = len(h['label'])
    head[56:56 + len(h['label'])] = h['label']
    head[64] = len(h['name'])
    head[65:65 + len(h['name'])] = h['name']
    body = b''.join(struct.pack('<%dh' % cols, *r) for r in rows_out)
    open(dst, 'wb').write(bytes(head) + body)


if __name__ == '__main__':
    {'pack': pack, 'unpack': unpack}[sys.argv[1]](sys.argv[2], sys.argv[3])
