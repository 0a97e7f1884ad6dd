#!/usr/bin/python3
"""Reads a profile contour file of 9-byte records (kind byte, x and y as
little-endian 32-bit floats) on its own.

  pli_reader.py IN OUT
writes one line "kind x y" per record; fails on a file whose size is no
multiple of 9.
"""
import struct
import sys

data = open(sys.argv[1], "rb").read()
if len(data) % 9:
    sys.exit("size %d is no multiple of 9" % len(data))
with open(sys.argv[2], "w") as out:
    for kind, x, y in struct.iter_unpack("<Bff", data):
        out.write("%d %.9g %.9g\n" % (kind, x, y))
