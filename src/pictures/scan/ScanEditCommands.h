// The hand tools of the scan raster: a pixel editor, a rectangle set or
// cleared, a polygon cleared, set or inverted, the raster cropped to a
// rectangle, and the whole raster inverted. They change Scan0.TMP directly;
// the picture lies in the view with its lower left corner at the origin and
// one raster pixel measures ScanMmPerPixel() mm. Each does nothing without a
// raster.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr u16 kMsgScanApplyPrompt = 56;  // the click that applies a box or a polygon
constexpr u16 kMsgScanCropAsk = 11620;   // keep only the box?
constexpr u16 kMsgScanInvertAsk = 63;    // invert the whole raster?

// FillScanBox modes.
enum : u8 { kScanBoxSet = 1, kScanBoxClear = 2 };
// FillScanPolygon modes.
enum : u8 { kScanPolyClear = 0, kScanPolySet = 1, kScanPolyInvert = 2 };

// A polygon on the raster grid: columns 0..Width and rows 0..Height counted
// from the top, on the lines between pixel rows; closed (its last point is
// its first) once the input has ended.
struct TScanPolygon {
    std::vector<i16> columns, rows;
    i32 firstRow = 0, lastRow = -1;  // the rows it covers, inside the raster
};
constexpr i32 kScanPolygonPoints = 1000;

void EditScanPixels();               // 8210
void FillScanBox(u8 mode);           // 8211 set, 8212 clear
void CropScan();                     // 8213
void InvertScanCommand();            // 8214
void FillScanPolygon(u8 mode);       // 8218 clear, 8219 set, 8220 invert

// Inverts every byte of Scan0.TMP row by row (rows of ceil(Width / 8) bytes)
// until a short read.
void InvertScanBitmap();
// The polygon the user clicks (left adds a point, right ends; right at the
// start cancels). False for fewer than three points; the outline then is
// gone. Otherwise closed, with its row range, and still drawn in XOR.
bool InputScanPolygon(TScanPolygon& polygon);
// The spans of the polygon on raster row `row` (its scan line lies 0.2 below
// the row's top line; even-odd rule), applied to the packed row of `width`
// pixels: cleared, set or inverted. Returns the spans as column pairs.
std::vector<std::pair<i32, i32>> FillPolygonRow(const TScanPolygon& polygon, i32 row, u8 mode, u8* bits, i32 width);

// The crop of a box given in raster pixels: columns c1..c2-1 widened to whole
// bytes, rows r1..r2-1 kept, then white rows up to a multiple of 16. Done
// into Scan1.TMP, which replaces Scan0.TMP only when every row was read;
// false (Width, Height and record 8 as they were) otherwise.
bool CropScanToPixels(i32 c1, i32 r1, i32 c2, i32 r2);
// Sets (mode 1) or clears (mode 2) exactly the pixels of columns c1..c2-1 on
// rows r1..r2-1 of Scan0.TMP.
void FillScanPixels(i32 c1, i32 r1, i32 c2, i32 r2, u8 mode);

}  // namespace quor
