#!/usr/bin/python3
# Rasterises a screen polygon with PIL: argv[1] a file "width height" then
# "x y" per point; prints one line of 0/1 per pixel row.
import sys
from PIL import Image, ImageDraw

with open(sys.argv[1]) as f:
    w, h = map(int, f.readline().split())
    pts = [tuple(map(int, line.split())) for line in f if line.strip()]
img = Image.new("1", (w, h), 0)
ImageDraw.Draw(img).polygon(pts, fill=1, outline=1)
px = img.load()
for y in range(h):
    print("".join("1" if px[x, y] else "0" for x in range(w)))
