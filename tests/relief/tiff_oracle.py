# Reads a picture with PIL and prints its mode, width and height on the
# first line, then one line of sample values per row, top row first.
import sys

from PIL import Image

im = Image.open(sys.argv[1])
w, h = im.size
data = list(im.getdata())
out = ["%s %d %d" % (im.mode, w, h)]
for y in range(h):
    out.append(" ".join(str(v) for v in data[y * w:(y + 1) * w]))
sys.stdout.write("\n".join(out) + "\n")
