// The scan raster on screen: read from a 1-bit TIFF picture while its rows
// are shown, and shown in the graphic view in whole zoom steps (n screen
// pixels per scan pixel, or every n-th scan pixel): the whole scan, a
// dragged rectangle, zoomed out, again in the current window.
#pragma once

#include <string>

#include "drawing/ScanRaster.h"
#include "foundation/files/VectorRecords.h"

namespace quor {

// The view's workspace mode: 4 while the scanner workspace shows the scan,
// 0 otherwise. It is the view context the command reader goes by (no
// drawing selection, no zoom at the cursor while it is 4).
extern u16& ViewWorkspaceMode;

// Reads the first picture of a 1-bit TIFF file into Scan0.TMP, showing each
// row as it comes (placeAtBottom: the picture ends at the view's bottom).
// Returns the new ScanWidth (bytes per row x 8); result as above, or 3, 4,
// 5 for a CCITT group 3, group 4 or LZW file this build cannot decode. A
// picture wider or higher than kScanMaxSide gives kTiffTooLarge before
// anything is read or written, its size in named.
i32 ReadTiffToScan(const std::string& fileName, bool placeAtBottom, i16& result, TScanPictureSize* named = nullptr);

// The zoom step for s wanted screen pixels per scan pixel; sets the view's
// scale and returns the factor text of the coordinate panel ("6", "1/4").
std::string SetScanZoom(f64 s);
// Clears the view and shows the world window (x0, y0)-(x1, y1) of the scan.
void ShowScanWindow(f32 x0, f32 y0, f32 x1, f32 y1);
// The whole scan fitted into the view (the view cleared when there is none).
void ShowFullScan();
// flag 1: a rectangle the user drags; flag 0: three times the window around
// its centre.
void ZoomScan(u8 flag);
// A box the user drags in the scan view, its corners snapped to whole scan
// pixels inside the raster; ok when it has width and height, and it then
// stays drawn in XOR for the caller.
void PickScanBox(TExtent2D& box, bool& ok);
// The box's outline in XOR: drawn again, it is gone.
void DrawScanBoxXor(const TExtent2D& box);
// The view zoomed to the union of the scan's extent and the present window,
// its background and the work area drawn (what the traced contours are
// shown over).
void ZoomToScan();
// The scan again in the current window.
void RedrawScan();
// The scan of width x height pixels from its first row, fitted.
void RedrawScanRows(i32 width, i32 height);

}  // namespace quor
