#!/usr/bin/env python3
"""Reads 13-byte vector record files with numpy, independently of the
program's file code, and answers questions about them.

usage: records.py OUT QUERY...
  dump:FILE          one line per record: kind x y value (%.4f)
  lift:R:S1,S2,...   r / cos(arctan(s)) - r for each slope (%.7f), one line
OUT gets one answer per query, queries separated by a line "--".
"""
import sys

import numpy as np

RECORD = np.dtype([("kind", "u1"), ("x", "<f4"), ("y", "<f4"), ("value", "<f4")])


def dump(path):
    data = open(path, "rb").read()
    whole = len(data) // 13 * 13
    recs = np.frombuffer(data[:whole], dtype=RECORD)
    return ["%d %.4f %.4f %.4f" % (r["kind"], r["x"], r["y"], r["value"]) for r in recs]


def lift(r, slopes):
    r = np.float64(r)
    s = np.array([float(v) for v in slopes.split(",")], dtype=np.float64)
    return [" ".join("%.7f" % v for v in r / np.cos(np.arctan(s)) - r)]


def main():
    out = []
    for q in sys.argv[2:]:
        word = q.split(":")
        if word[0] == "dump":
            out += dump(":".join(word[1:]))
        elif word[0] == "lift":
            out += lift(word[1], word[2])
        out.append("--")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


main()
