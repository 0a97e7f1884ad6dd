#!/usr/bin/env python3
"""Oracle of the relief smoothing: scipy's correlate with the weight table;
with unset cells (-32767) a masked correlate whose divisor is the sum of the
weights of the set cells. The border of half the kernel and unset cells stay.

usage: smooth_correlate.py src.raw rows columns kernel out.raw
"""
import sys
import numpy as np
from scipy import ndimage

W5 = [[0.007, 0.07, 0.213, 0.07, 0.007],
      [0.07, 0.487, 0.7, 0.487, 0.07],
      [0.213, 0.7, 1, 0.7, 0.213],
      [0.07, 0.487, 0.7, 0.487, 0.07],
      [0.007, 0.07, 0.213, 0.07, 0.007]]
W7 = [[0, 0.017, 0.088, 0.123, 0.088, 0.017, 0],
      [0.017, 0.167, 0.282, 0.443, 0.282, 0.167, 0.017],
      [0.088, 0.282, 0.668, 0.815, 0.668, 0.282, 0.088],
      [0.123, 0.443, 0.815, 1, 0.815, 0.443, 0.123],
      [0.088, 0.282, 0.668, 0.815, 0.668, 0.282, 0.088],
      [0.017, 0.167, 0.282, 0.443, 0.282, 0.167, 0.017],
      [0, 0.017, 0.088, 0.123, 0.088, 0.017, 0]]


def main():
    src_path, rows, cols, kernel, out_path = sys.argv[1:6]
    rows, cols, kernel = int(rows), int(cols), int(kernel)
    src = np.fromfile(src_path, '<i2').reshape(rows, cols)
    w = np.array(W7 if kernel == 7 else W5)
    divisor = 12.96 if kernel == 7 else 7.188
    h = w.shape[0] // 2
    is_set = src >= -32766
    values = np.where(is_set, src, 0).astype(np.float64)
    num = ndimage.correlate(values, w, mode='constant')
    den = ndimage.correlate(is_set.astype(np.float64), w, mode='constant')
    holes = ndimage.correlate((~is_set).astype(np.float64), (w > 0).astype(np.float64), mode='constant')
    smooth = np.where(holes == 0, num / divisor, num / np.where(den > 0, den, 1))
    out = src.copy()
    inner = np.zeros_like(is_set)
    inner[h:rows - h, h:cols - h] = True
    take = inner & is_set
    out[take] = np.rint(smooth[take]).astype(np.int16)
    out.astype('<i2').tofile(out_path)


main()
