#!/usr/bin/env python3
"""Independent reading of a tab-separated export and of its numbered copy.

usage: spreadsheet_oracle.py EXPORT NUMBERED ROW...
Prints "numbering ok" or "numbering differs at N", then for each ROW the
cells of that row of the export, joined by the unit separator (0x1f).
"""
import csv
import re
import sys


def export_lines(data):
    text = data.replace(b"\0", b" ").decode("latin-1")
    lines = re.split(r"\r\n|\r|\n", text)
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def cells(line):
    row = next(csv.reader([line], delimiter="\t", quoting=csv.QUOTE_NONE), [])
    if row and row[-1] == "":
        row.pop()  # an empty rest after the last tab is no cell
    return row[:41]


def main():
    with open(sys.argv[1], "rb") as f:
        lines = export_lines(f.read())
    with open(sys.argv[2], "rb") as f:
        numbered = f.read().decode("latin-1").split("\r\n")
    if numbered and numbered[-1] == "":
        numbered.pop()
    verdict = "numbering ok"
    if len(numbered) != len(lines):
        verdict = "numbering differs in count %d %d" % (len(numbered), len(lines))
    else:
        for n, (a, b) in enumerate(zip(numbered, lines), start=1):
            if a != "%04d: %s" % (n, b):
                verdict = "numbering differs at %d" % n
                break
    print(verdict)
    for r in sys.argv[3:]:
        n = int(r)
        print("\x1f".join(cells(lines[n - 1])) if 1 <= n <= len(lines) else "")


if __name__ == "__main__":
    main()
