#!/usr/bin/env python3
"""Writes tests/group-seconds.txt from the last ctest run of a build: the
seconds each test executable's shards took together, which orders the
entries and sizes the shards of a run on a fresh build (tests/CMakeLists.txt).

Usage: group-seconds.py [BUILD_DIR]   (default build/asan; run ctest there first)
"""
import re
import sys
from collections import defaultdict
from pathlib import Path

HEADER = """\
# Seconds each test executable's shards took together in a run of the
# sanitizer build (written by scripts/group-seconds.py from ctest's record of
# the run). A fresh build orders its test entries by these figures, longest
# first, and gives a group more shards than its files ask for where it takes
# long. Groups missing here count two seconds per source file.
"""


def main():
    root = Path(__file__).resolve().parent.parent
    build = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "build" / "asan"
    costs = build / "Testing" / "Temporary" / "CTestCostData.txt"
    if not costs.exists():
        sys.exit(f"{costs}: no record of a ctest run in that build")
    seconds = defaultdict(float)
    for line in costs.read_text().splitlines():
        if line.startswith("---"):
            break
        parts = line.split()
        m = re.fullmatch(r"(test_\w+)\.\d+of\d+", parts[0]) if len(parts) == 3 else None
        if m:
            seconds[m.group(1)] += float(parts[2])
    if not seconds:
        sys.exit(f"{costs}: no test shard recorded")
    lines = [f"{g} {round(s)}" for g, s in sorted(seconds.items(), key=lambda kv: -kv[1])]
    (root / "tests" / "group-seconds.txt").write_text(HEADER + "\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
