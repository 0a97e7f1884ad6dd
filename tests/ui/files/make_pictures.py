# Writes picture fixtures with PIL and PIL's own decoding of each written
# file as raw grey bytes (name.raw: width and height as two u16, then rows).
import struct
import sys

from PIL import Image

out = sys.argv[1]
w, h = 304, 200  # a multiple of 8: 1-bit PCX lines are padded to it


def pattern(x, y):
    return (x * 7 + y * 3 + (x * y) % 17) % 256


grey = Image.new("L", (w, h))
grey.putdata([pattern(x, y) for y in range(h) for x in range(w)])
bits = grey.point(lambda v: 255 if v >= 128 else 0).convert("1", dither=Image.NONE)

files = {
    "grey8.pcx": grey,
    "mono.pcx": bits,
    "pic.bmp": grey.convert("RGB"),
    "pic.gif": grey,
    "pic.jpg": grey,
}
for name, img in files.items():
    path = out + "/" + name
    if name.endswith(".jpg"):
        img.save(path, quality=90)
    else:
        img.save(path)
    decoded = Image.open(path).convert("L")
    with open(path + ".raw", "wb") as f:
        f.write(struct.pack("<HH", decoded.width, decoded.height))
        f.write(decoded.tobytes())
