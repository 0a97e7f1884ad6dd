"""Peer of the pattern line benchmark: the lattice strands of the same box
by the Python transcription the tests compare with
(tests/relief_forms/oracles/pattern_lines.py), written as records.

lattice SIDE PITCH   a smoothed lattice (w 0.5, zh 1, angle 30) over a
                     SIDE x SIDE mm box; prints the seconds.
"""
import os
import struct
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'relief_forms', 'oracles'))
import pattern_lines  # noqa: E402


def main():
    side, pitch = float(sys.argv[2]), float(sys.argv[3])
    t = time.perf_counter()
    recs = pattern_lines.lattice([0.0, 0.0, side, side], 1, 0.5, 1.0, 30.0, pitch)
    with tempfile.TemporaryFile() as f:
        f.write(b''.join(struct.pack('<Bfff', k, x, y, z) for k, x, y, z in recs))
    print('%.6f' % (time.perf_counter() - t))


if __name__ == '__main__':
    main()
