"""Peers of the gradient and levelling benchmarks.

correlate N K      scipy.ndimage.correlate of an N x N float grid with a
                   (2K-1) x (2K-1) kernel, twice (values and set marks: the
                   normalised correlation); prints the seconds.
edt N              scipy.ndimage.distance_transform_edt of an N x N disc
                   mask; prints the seconds.
"""
import sys
import time

import numpy as np
from scipy import ndimage


def correlate(n, k):
    rng = np.random.default_rng(1)
    values = rng.integers(0, 3000, (n, n)).astype(np.float64)
    marks = np.ones((n, n))
    u = np.hypot(*np.mgrid[-(k - 1):k, -(k - 1):k]) / k
    w = np.clip(1 - u, 0, None)
    t = time.perf_counter()
    s = ndimage.correlate(values * marks, w, mode='constant')
    c = ndimage.correlate(marks, w, mode='constant')
    np.rint(s / np.maximum(c, 1e-12))
    print('%.6f' % (time.perf_counter() - t))


def edt(n):
    y, x = np.mgrid[0:n, 0:n]
    mask = (x - n / 2) ** 2 + (y - n / 2) ** 2 < (0.45 * n) ** 2
    t = time.perf_counter()
    ndimage.distance_transform_edt(mask)
    print('%.6f' % (time.perf_counter() - t))


def main():
    verb, args = sys.argv[1], sys.argv[2:]
    if verb == 'correlate':
        correlate(int(args[0]), int(args[1]))
    elif verb == 'edt':
        edt(int(args[0]))
    else:
        raise SystemExit(__doc__)


main()
