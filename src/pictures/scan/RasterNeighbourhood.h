// Neighbourhood operations on the scan raster (Scan0.TMP): thin or thicken
// the black areas by one pixel, keep their outline, thin towards a
// one-pixel skeleton, smooth single-pixel corners, double the raster. Each
// reads Scan0.TMP row by row (rows missing at its end read white), writes
// Scan1.TMP and puts it in the place of Scan0.TMP; they ask nothing and draw
// nothing (the scanner commands of ScanPictureCommands ask and redraw).
// False when the raster could not be read or written (CamError set,
// Scan0.TMP as it was) or when there is no raster.
//
// The one-pass operations write the first and the last row white; a pixel
// whose window reaches beyond the raster sees white there.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// A pixel stays black only where its whole 3 x 3 neighbourhood is black
// (black shrinks by one pixel); first and last pixel of a row white.
bool ShrinkScanRaster();
// A pixel becomes white only where its whole 3 x 3 neighbourhood is white:
// the white background is eroded, every black area grows by one pixel in
// all eight directions; first and last pixel of a row white.
bool ErodeScanBitmap();
// A black pixel whose four direct neighbours are black becomes white;
// every other pixel (the first and last of a row too) keeps its value.
bool OutlineScanRaster();
// One thinning pass towards the skeleton: every black pixel of the inner
// rows and columns is deleted or kept by its neighbourhood (and a few
// pixels further out) in the source raster.
bool SkeletonScanPass();
// One sweep in reading order that fills notches in corners and removes
// protruding corner pixels, each decision seeing those already made.
bool SmoothRasterCorners();
// Every pixel becomes 2 x 2 pixels; ScanWidth and ScanHeight double (the
// resolution stays) and the settings are stored.
bool DoubleRasterBitmap();

// The skeleton pass's decision for a neighbourhood: bits 7..5 the row
// above (left to right), 4 left, 3 right, 2..0 the row below; far: the
// further pixels (SkeletonFar bits). True: delete.
enum : u8 {
    kSkelCm2 = 1,   // two to the left in the pixel's row
    kSkelCp2 = 2,   // two to the right
    kSkelAm2 = 4,   // two to the left in the row above
    kSkelBm2 = 8,   // two to the left in the row below
    kSkelUm1 = 16,  // two rows up, one to the left
    kSkelU0 = 32,   // two rows up
    kSkelUp1 = 64,  // two rows up, one to the right
};
bool SkeletonDeletes(u8 neighbours, u8 far);

}  // namespace quor
