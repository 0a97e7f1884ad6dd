"""Independent side of the map-file tests: writes BMP pictures and reads
the .tkp and .tkq files back with PIL.

  bmp8 PATH W H [topdown]   an 8-bit BMP written byte by byte (runs, stretches)
  bmp24 PATH W H            a 24-bit BMP of a colour gradient, by PIL
  tkp BMP TKP               decodes every row of the .tkp with its own decoder
                            and compares with PIL's rows: "rows N ok" or a fault
  tkq BMP TKQ               header, table and every tile against the crop
"""
import io
import struct
import sys

from PIL import Image


def bmp8(path, w, h, topdown):
    s = (w + 3) // 4 * 4
    rows = []
    for y in range(h):
        row = bytearray()
        x = 0
        while len(row) < w:
            if (y + x) % 3 == 0:
                row += bytes([(y * 7) % 256]) * (1 + (x * 13 + y) % 140)
            else:
                row += bytes(((x + k) * 31 + y) % 256 for k in range(120 + y % 10))
            x += 1
        rows.append(bytes(row[:w]) + b"\0" * (s - w))
    palette = b"".join(struct.pack("<BBBB", i, (i * 3) % 256, 255 - i, 0) for i in range(256))
    data = b"".join(rows if topdown else rows[::-1])
    head = struct.pack("<2sIHHI", b"BM", 1078 + len(data), 0, 0, 1078)
    info = struct.pack("<IiiHHIIiiII", 40, w, -h if topdown else h, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    open(path, "wb").write(head + info + palette + data)


def bmp24(path, w, h):
    img = Image.new("RGB", (w, h))
    img.putdata([((x * 255) // max(w - 1, 1), (y * 255) // max(h - 1, 1), ((x + y) * 3) % 256)
                 for y in range(h) for x in range(w)])
    img.save(path)


def unpack(code):
    out = bytearray()
    p = 0
    while p < len(code):
        c = code[p]
        p += 1
        if c >= 128:
            out += bytes([code[p]]) * (c - 127)
            p += 1
        else:
            out += code[p:p + c]
            p += c
    return bytes(out)


def tkp(bmp, path):
    raw = open(bmp, "rb").read()
    data = open(path, "rb").read()
    if data[:1078] != raw[:1078]:
        return "head differs"
    img = Image.open(bmp)
    w, h = img.size
    height = struct.unpack_from("<i", raw, 22)[0]
    n = abs(height)
    table = struct.unpack_from("<%dI" % (n + 1), data, 1078)
    if table[-1] != len(data) or list(table) != sorted(table) or table[0] != 1078 + 4 * (n + 1):
        return "table"
    px = img.load()
    s = (w + 3) // 4 * 4
    for i in range(n):
        row = unpack(data[table[i]:table[i + 1]])
        if len(row) != s:
            return "row %d length %d" % (i, len(row))
        y = i if height < 0 else n - 1 - i
        if list(row[:w]) != [px[x, y] for x in range(w)]:
            return "row %d differs" % i
    return "rows %d ok" % n


def tkq(bmp, path):
    data = open(path, "rb").read()
    pw, ph, tw, th, tx, ty, zero, one = struct.unpack_from("<8i", data, 0)
    if zero != 0 or one != 1 or any(data[32:128]):
        return "header"
    table = struct.unpack_from("<%dI" % (tx * ty + 1), data, 128)
    if table[0] != 128 + 4 * len(table) or table[-1] != len(data) or any(b <= a for a, b in zip(table, table[1:])):
        return "table"
    pic = Image.open(bmp).convert("RGB")
    worst = 0.0
    for k in range(tx * ty):
        tile = Image.open(io.BytesIO(data[table[k]:table[k + 1]])).convert("RGB")
        if tile.size != (tw, th):
            return "tile %d size %s" % (k, tile.size)
        r, c = divmod(k, tx)
        want = Image.new("RGB", (tw, th), (255, 255, 255))
        want.paste(pic.crop((c * tw, r * th, min(pw, c * tw + tw), min(ph, r * th + th))), (0, 0))
        a, b = tile.tobytes(), want.tobytes()
        worst = max(worst, sum(abs(x - y) for x, y in zip(a, b)) / len(a))
    return "%d %d %d %d %d %d %s" % (pw, ph, tw, th, tx, ty, "ok" if worst < 3 else "mad %.2f" % worst)


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "bmp8":
        bmp8(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), len(sys.argv) > 5)
    elif cmd == "bmp24":
        bmp24(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif cmd == "tkp":
        print(tkp(sys.argv[2], sys.argv[3]))
    elif cmd == "tkq":
        print(tkq(sys.argv[2], sys.argv[3]))
