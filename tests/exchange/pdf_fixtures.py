#!/usr/bin/python3
"""Writes the PDF import's fixtures into a folder: hand-made content streams
in small PDF files (each checked by qpdf --check), variants made by qpdf and
a file made by ps2pdf from PostScript, and the hostile files.

Usage: pdf_fixtures.py FOLDER
"""
import os
import subprocess
import sys
import zlib


def make_pdf(pages, info=None, forms=None, version="1.4"):
    """pages: dicts of content (bytes), mediabox, cropbox, rotate, resources.
    forms: {objnum: (dict text, content bytes)} extra stream objects."""
    objs = {}
    n = 3
    kids = []
    for p in pages:
        cid, pid = n, n + 1
        n += 2
        c = p["content"]
        if p.get("flate"):
            c = zlib.compress(c)
            objs[cid] = b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(c) + c + b"\nendstream"
        else:
            objs[cid] = b"<< /Length %d >>\nstream\n" % len(c) + c + b"\nendstream"
        d = "<< /Type /Page /Parent 2 0 R /MediaBox [%s] /Contents %d 0 R" % (p.get("mediabox", "0 0 595 842"), cid)
        if p.get("cropbox"):
            d += " /CropBox [%s]" % p["cropbox"]
        if p.get("rotate") is not None:
            d += " /Rotate %d" % p["rotate"]
        d += " /Resources %s >>" % p.get("resources", "<< >>")
        objs[pid] = d.encode()
        kids.append(pid)
    for k, (d, c) in (forms or {}).items():
        objs[k] = ("<< %s /Length %d >>\nstream\n" % (d, len(c))).encode() + c + b"\nendstream"
    objs[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objs[2] = ("<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join("%d 0 R" % k for k in kids), len(kids))).encode()
    info_ref = b""
    if info:
        k = max(objs) + 1
        objs[k] = info
        info_ref = b" /Info %d 0 R" % k
    out = bytearray(b"%%PDF-%s\n%%\xe2\xe3\xcf\xd3\n" % version.encode())
    offs = {}
    for k in sorted(objs):
        offs[k] = len(out)
        out += b"%d 0 obj\n" % k + objs[k] + b"\nendobj\n"
    xref = len(out)
    m = max(objs)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (m + 1)
    for k in range(1, m + 1):
        out += b"%010d 00000 n \n" % offs[k] if k in offs else b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root 1 0 R%s >>\nstartxref\n%d\n%%%%EOF\n" % (m + 1, info_ref, xref)
    return bytes(out)


# Every operator of paths, painting, clipping and the matrix stack. Numbers
# are exact in binary, so that the oracle's printed matrices are exact too.
PATHS = b"""q 1 0 0 1 20 30 cm
10 10 m 100 10 l 100 50 l h S
200 200 50 30 re f
0 0 m 10 20 30 40 50 0 c 60 10 70 20 v 80 0 90 30 y S
300 300 m 350 300 l 350 350 l s
Q
400 400 m 450 400 l 450 450 l f
q 0.5 0 0 0.5 10 400 cm
10 300 m 60 300 l 60 340 l 10 340 l 10 300 l F
50 500 m 80 500 l 80 530 l 150 500 m 180 500 l 180 530 l b
50 600 m 80 600 l 80 630 l 150 600 m 180 600 l 180 630 l B*
250 600 m 280 600 l 280 630 l 250 600 m 270 610 l f*
500 100 m 520 100 l 520 120 l h 540 100 l 540 90 l S
Q
0 0 600 800 re W n
5 5 m 15 5 l S 0 0 5 5 re W n
100 100 m 120 100 l 120 120 l W S
10 10 m 20 20 l n
q 0 1 -1 0 500 100 cm 0 0 m 30 0 l 30 20 l b* Q
"""

INFO = (b"<< /Author (M\xfcller) /Creator (fixture writer) /Producer (hand made) /Subject (paths) "
        b"/Title <FEFF0050006C0061007400650020004100B2> /Company (Schilder & Co) >>")

ROTATED = b"10 10 m 100 10 l 100 50 l S 200 200 50 30 re f"

TEXT_RES = b"<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>".decode()


def nested(depth):
    c = b"q 1 0 0 1 1 1 cm\n" * depth + b"0 0 m 10 0 l S\n" + b"Q\n" * depth + b"0 0 m 0 10 l S\n"
    return c


def forms_pdf():
    # F1 (/Matrix scales by 2) draws a line and F2 (its own resources,
    # moved by 5, 5); F3 draws itself through its own resources.
    forms = {
        10: ("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [2 0 0 2 10 10] "
             "/Resources << /XObject << /F2 11 0 R >> >>", b"0 0 m 10 0 l 10 10 l S /F2 Do"),
        11: ("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [1 0 0 1 5 5]", b"0 0 20 10 re S"),
        12: ("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /F3 12 0 R >> >>",
             b"300 300 m 305 305 l S /F3 Do"),
        13: ("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
             b"\x00\xff"),
    }
    # An image XObject and an inline image between the paths: no vectors.
    res = "<< /XObject << /F1 10 0 R /F3 12 0 R /Im1 13 0 R >> >>"
    content = (b"q 1 0 0 1 100 100 cm /F1 Do Q /F3 Do q 50 0 0 50 400 400 cm /Im1 Do Q "
               b"q 20 0 0 20 450 450 cm BI /W 2 /H 1 /BPC 8 /CS /G ID \x10\xf0 EI Q 0 0 m 1 1 l S")
    return make_pdf([dict(content=content, resources=res)], forms=forms)


def main(folder):
    os.makedirs(folder, exist_ok=True)

    def put(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    put("paths.pdf", make_pdf([dict(content=PATHS)], info=INFO))
    put("paths.ai", make_pdf([dict(content=PATHS)], info=INFO))
    put("forms.pdf", forms_pdf())
    put("nest31.pdf", make_pdf([dict(content=nested(31))]))
    put("nest1001.pdf", make_pdf([dict(content=nested(1001))]))
    put("text.pdf", make_pdf([dict(content=b"BT /F1 24 Tf 100 700 Td (Hello) Tj ET", resources=TEXT_RES)]))
    put("empty.pdf", make_pdf([dict(content=b"q Q")]))
    put("cropbox.pdf", make_pdf([dict(content=PATHS, cropbox="50 60 400 500")]))
    put("three.pdf", make_pdf([dict(content=b"10 10 m 100 100 l S"),
                              dict(content=b"20 20 200 100 re S", mediabox="0 0 300 400"),
                              dict(content=b"0 0 m 10 50 90 50 100 0 c S", flate=True)]))
    put("twelve.pdf", make_pdf([dict(content=b"%d 10 m %d 50 l S" % (10 * k, 10 * k)) for k in range(1, 13)]))
    put("rotate.pdf", make_pdf([dict(content=ROTATED, rotate=90, cropbox="10 20 500 700")]))
    put("version20.pdf", make_pdf([dict(content=b"1 1 m 2 2 l S")], version="2.0"))
    src = os.path.join(folder, "paths.pdf")
    subprocess.run(["qpdf", "--object-streams=generate", src, os.path.join(folder, "objstm.pdf")], check=True)
    subprocess.run(["qpdf", "--encrypt", "", "owner", "256", "--", src, os.path.join(folder, "aes.pdf")], check=True)
    ps = os.path.join(folder, "shape.ps")
    with open(ps, "w") as f:
        f.write("%!PS\nnewpath 100 100 moveto 200 100 lineto 250 150 300 250 200 300 curveto closepath stroke\n"
                "newpath 300 400 moveto 400 400 lineto 400 500 lineto closepath fill\nshowpage\n")
    subprocess.run(["ps2pdf", ps, os.path.join(folder, "ps2pdf.pdf")], check=True)

    # Hostile files.
    good = make_pdf([dict(content=PATHS)], info=INFO)
    put("hostile-truncated.pdf", good[: len(good) // 2])
    put("hostile-badxref.pdf", good.replace(b"xref\n0 ", b"xref\n7 ").replace(b" 00000 n", b" 00099 n"))
    put("hostile-badlength.pdf", good.replace(b"<< /Length %d >>" % len(PATHS), b"<< /Length 99999 >>"))
    put("hostile-operands.pdf", make_pdf([dict(content=b"10 m /x 10 l (s) 5 7 re 1 2 3 cm c Do\n"
                                                       b"0 0 m 10 10 l S\n")]))
    huge = b"1" + b"0" * 400 + b".0"
    put("hostile-cm.pdf", make_pdf([dict(content=b"10 10 m 20 20 l S q " + huge + b" 0 0 " + huge +
                                             b" 0 0 cm 0 0 m 10 10 l S Q 30 30 m 40 40 l S")]))
    put("hostile-bomb.pdf", make_pdf([dict(content=b" " * (100 << 20) + b"0 0 m 1 1 l S", flate=True)]))
    put("hostile-big.pdf", make_pdf([dict(content=b"% filler line of a large content stream\n" * (50 << 20 >> 6) +
                                              b"0 0 m 1 1 l S", flate=True)]))
    put("hostile-unbalanced.pdf", make_pdf([dict(content=b"Q Q 0 0 m 5 5 l S q q")]))
    subprocess.run(["qpdf", "--encrypt", "user", "owner", "256", "--", src, os.path.join(folder, "hostile-password.pdf")],
                   check=True)
    for name in sorted(os.listdir(folder)):
        if name.endswith((".pdf", ".ai")) and not name.startswith("hostile"):
            r = subprocess.run(["qpdf", "--check", "--password=", os.path.join(folder, name)],
                               capture_output=True, text=True)
            if r.returncode != 0:
                sys.exit("qpdf --check fails on %s: %s" % (name, r.stdout + r.stderr))


if __name__ == "__main__":
    main(sys.argv[1])
