"""Whether two screenshots show the same top strip.

  same A.png B.png WIDTH
    Compares the glyphs (dark pixels) of the strip's second text row
    (pixel rows 32..47) over the columns 8..WIDTH and prints the number of
    pixels dark in one picture only and the number of dark pixels of A
    there (the text drawn). Box colours are left out: they follow the
    palette of the moment.
"""
import sys

from PIL import Image


def main():
    a = Image.open(sys.argv[2]).convert("RGB")
    b = Image.open(sys.argv[3]).convert("RGB")
    width = int(sys.argv[4])
    diff = dark = 0
    for y in range(32, 48):
        for x in range(8, width):
            da = sum(a.getpixel((x, y))) < 150
            db = sum(b.getpixel((x, y))) < 150
            if da != db:
                diff += 1
            if da:
                dark += 1
    print(diff, dark)


if __name__ == "__main__":
    main()
