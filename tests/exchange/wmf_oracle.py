# The outlines wmf2svg (libwmf) reads from a metafile: runs it by argument
# vector on the file (the argument) and prints every polyline, polygon and
# path of its SVG in document order, one point a line: "M x y" starts a
# contour, "D x y" continues it (SVG units, y downwards). A polygon, and a
# path part closed by "Z", ends on its first point; a line that starts where
# the line before it ended continues its contour. Exit code 2 when wmf2svg
# fails.
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

NUMBER = r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?"


def points(text):
    values = [float(v) for v in re.findall(NUMBER, text)]
    return list(zip(values[0::2], values[1::2]))


def main():
    with tempfile.TemporaryDirectory() as folder:
        svg = folder + "/out.svg"
        run = subprocess.run(["wmf2svg", "--maxwidth=100000", "--maxheight=100000", "-o", svg, sys.argv[1]],
                             capture_output=True, text=True)
        if run.returncode != 0:
            sys.stderr.write(run.stderr)
            sys.exit(2)
        text = open(svg, encoding="latin-1").read()
    text = re.sub(r"<!DOCTYPE[^>]*>", "", text)
    out = []
    line_end = None
    for e in ET.fromstring(text).iter():
        tag = e.tag.split("}")[-1]
        if tag == "line":
            a = (float(e.get("x1")), float(e.get("y1")))
            b = (float(e.get("x2")), float(e.get("y2")))
            if line_end is None or abs(line_end[0] - a[0]) > 1e-6 or abs(line_end[1] - a[1]) > 1e-6:
                out.append("M %.6f %.6f" % a)
            out.append("D %.6f %.6f" % b)
            line_end = b
            continue
        line_end = None
        if tag in ("polyline", "polygon"):
            contours = [points(e.get("points", ""))]
            if tag == "polygon" and contours[0]:
                contours[0].append(contours[0][0])
        elif tag == "path":
            contours = []
            for part in re.split(r"[Mm]", e.get("d", "")):
                if not part.strip():
                    continue
                c = points(part)
                if re.search(r"[Zz]\s*$", part) and c:
                    c.append(c[0])
                contours.append(c)
        else:
            continue
        for c in contours:
            for k, (x, y) in enumerate(c):
                out.append("%s %.6f %.6f" % ("M" if k == 0 else "D", x, y))
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))


main()
