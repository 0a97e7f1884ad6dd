# Writes the metafile fixtures of the WMF import tests into a folder (the
# argument): placeable headers with their units per inch, metafiles of type
# 1 and 2 with and without one, polylines, polygons (closed: one point more
# than they list), a poly-polygon, MoveTo and LineTo lines, and
# text, pen, brush and mapping records between them. With a second argument
# "list" it prints the fixtures' names, units per inch and contour sizes.
import os
import struct
import sys


def record(function, *words):
    body = b"".join(struct.pack("<h" if w < 0 else "<H", w) for w in words)
    return struct.pack("<IH", 3 + len(words), function) + body


def poly(function, points):
    words = [len(points)]
    for x, y in points:
        words += [x, y]
    return record(function, *words)


def polypolygon(contours):
    words = [len(contours)] + [len(c) for c in contours]
    for c in contours:
        for x, y in c:
            words += [x, y]
    return record(0x0538, *words)


def mapping(left, top, right, bottom):
    # SetMapMode(MM_ANISOTROPIC), SetWindowOrg, SetWindowExt (y before x).
    return record(0x0103, 8) + record(0x020B, top, left) + record(0x020C, bottom - top, right - left)


def pen_brush_text():
    pen = record(0x02FA, 0, 1, 0, 0, 0)        # CreatePenIndirect: solid, width 1, black
    brush = record(0x02FC, 1, 0, 0, 0)        # CreateBrushIndirect: hollow
    select = record(0x012D, 0) + record(0x012D, 1)
    text = record(0x0521, 4, *struct.unpack("<2H", b"Test"), 10, 20)  # TextOut
    return pen + brush + select + text


def metafile(kind, records, box=None, inch=1440):
    end = record(0x0000)
    body = b"".join(records) + end
    words = (18 + len(body)) // 2
    largest = max((struct.unpack_from("<I", r)[0] for r in records), default=3)
    header = struct.pack("<HHHIHIH", kind, 9, 0x0300, words, 8, largest, 0)
    if box is None:
        return header + body
    left, top, right, bottom = box
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, left, top, right, bottom, inch, 0)
    check = 0
    for (w,) in struct.iter_unpack("<H", head):
        check ^= w
    return head + struct.pack("<H", check) + header + body


TRIANGLE = [(100, 100), (1540, 300), (700, 1300)]
SQUARE = [(200, 200), (2740, 200), (2740, 1600), (200, 1600)]
HOLE = [(400, 400), (900, 400), (650, 1000)]
STEP = [(1200, 300), (2000, 300), (2000, 1100), (1200, 900)]

# name: (type, records, placeable box or None, units per inch, contour sizes)
FIXTURES = {
    "PLINE.WMF": (1, [mapping(0, 0, 1700, 1400), pen_brush_text(), poly(0x0325, TRIANGLE)], (0, 0, 1700, 1400), 1440, [3]),
    "POLY4.WMF": (1, [mapping(0, 0, 3000, 1800), poly(0x0324, SQUARE)], (0, 0, 3000, 1800), 2540, [5]),
    "PPOLY.WMF": (2, [mapping(0, 0, 2200, 1200), polypolygon([HOLE, STEP])], (0, 0, 2200, 1200), 1440, [4, 5]),
    "TYPE1.WMF": (1, [mapping(0, 0, 1700, 1400), poly(0x0325, TRIANGLE)], None, 600, [3]),
    "TYPE2.WMF": (2, [mapping(0, 0, 3000, 1800), poly(0x0324, SQUARE)], None, 600, [5]),
    "TYPE2P.WMF": (2, [mapping(0, 0, 1700, 1400), poly(0x0325, TRIANGLE)], (0, 0, 1700, 1400), 1000, [3]),
    "MIXED.WMF": (1, [mapping(0, 0, 3000, 1800), pen_brush_text(), poly(0x0325, TRIANGLE), pen_brush_text(),
                      record(0x001E), poly(0x0324, SQUARE), record(0x0209, 0x00FF, 0)], (0, 0, 3000, 1800), 0,
                  [3, 5]),
    # MoveTo and LineTo (y before x): two lines in a row, then one alone.
    "LINES.WMF": (1, [mapping(0, 0, 1700, 1400), record(0x0214, 100, 100), record(0x0213, 100, 1000),
                      record(0x0213, 800, 1000), pen_brush_text(), record(0x0214, 900, 200),
                      record(0x0213, 1200, 900)], (0, 0, 1700, 1400), 1440, [3, 2]),
}


def drawn_points(records):
    # The points of the poly records among the bytes, in file order.
    out, at = [], 0
    while at + 6 <= len(records):
        size, function = struct.unpack_from("<IH", records, at)
        words = struct.unpack_from("<%dh" % (size - 3), records, at + 6)
        if function in (0x0324, 0x0325):
            out += list(zip(words[1::2], words[2::2]))[: words[0]]
        elif function in (0x0213, 0x0214):
            out.append((words[1], words[0]))
        elif function == 0x0538:
            flat = words[1 + words[0]:]
            out += list(zip(flat[0::2], flat[1::2]))
        at += 2 * size
    return out


def main():
    folder = sys.argv[1]
    if len(sys.argv) > 2 and sys.argv[2] == "list":
        for name, (_, records, box, inch, sizes) in FIXTURES.items():
            per = inch if box is not None and inch != 0 else 600
            points = [p for r in records for p in drawn_points(r)]
            bottom = box[3] if box is not None else max(y for _, y in points)
            print(name, per, bottom, points[0][0], points[0][1], " ".join(str(s) for s in sizes))
        return
    os.makedirs(folder, exist_ok=True)
    for name, (kind, records, box, inch, _) in FIXTURES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(metafile(kind, records, box, inch))


main()
