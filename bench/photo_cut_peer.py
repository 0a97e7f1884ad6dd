"""Peer of the photo cut benchmark: potrace over the same grey picture cut
into N levels.

peer W H N   reads grey.raw (H x W little-endian i16, 0..255, as
             hatch_engrave_peer.py writes it), thresholds it at the photo
             cut's N level heights (the pixels at or below (N - i + 1/2) /
             N of the grey range, grown by one pixel as the erosion of the
             white background grows them), writes each as a PBM and traces
             it with potrace into polygons (GeoJSON, no curves); prints the
             seconds potrace took for all N levels.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np


def grow(mask):
    g = mask.copy()
    p = np.pad(mask, 1)
    for dr in (-1, 0, 1):
        for dc in (-1, 0, 1):
            g |= p[1 + dr:1 + dr + mask.shape[0], 1 + dc:1 + dc + mask.shape[1]]
    return g


def peer(w, h, n):
    a = np.fromfile('grey.raw', '<i2').reshape(h, w).astype(np.int64)
    lo, hi = int(a.min()), int(a.max())
    total = 0.0
    with tempfile.TemporaryDirectory() as d:
        for i in range(1, n + 1):
            t = hi - (i - 0.5) * (hi - lo) / n
            mask = grow(a <= t)
            pbm = os.path.join(d, 'l%02d.pbm' % i)
            with open(pbm, 'wb') as f:
                f.write(b'P4\n%d %d\n' % (w, h))
                f.write(np.packbits(mask.astype(np.uint8), axis=1).tobytes())
            start = time.perf_counter()
            subprocess.run(['potrace', '-b', 'geojson', '-a', '0', '-n', '-o', os.devnull, pbm], check=True)
            total += time.perf_counter() - start
    print('%.6f' % total)


if __name__ == '__main__':
    peer(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]))
