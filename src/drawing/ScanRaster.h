// The scan raster: one black-and-white picture in Scan0.TMP that the
// scanner workspace and the picture-to-path tools work on. Rows of
// ScanWidth / 8 bytes, top row first, bit 7 the leftmost pixel, a set bit
// black. Its settings live in parameter record 8; it is read from 1-bit
// TIFF pictures, written as PCX and shown in the graphic view in whole zoom
// steps (n screen pixels per scan pixel, or every n-th scan pixel).
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "foundation/files/ScanRasterSize.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kScanSettingsRecord = 8;

// The resolution in dots per inch, the tracing quality (0-4) and the
// vectorising method (0-4) of record 8 (bytes 8-11, 12 and 13). ScanWidth
// and ScanHeight (pixels, rows) are declared with the clipboard.
extern i32 ScanDpi;
extern u8 ScanQuality, ScanMethod;

// Display state: the zoom factor n (1..8 magnifying, 2..141 reducing) and
// whether it reduces.
extern i32 ScanZoomFactor;
extern bool ScanZoomReduces;

// Pixel values of the drawn rows (grey-table indices).
constexpr u8 kScanBlackPixel = 18, kScanWhitePixel = 25;

// ReadTiffToScan's result codes (drawing/ScanViewCommands).
enum : i16 {
    kTiffDone = 0,
    kTiffNotOneBit = -1,     // not a 1-bit picture, or no TIFF at all
    kTiffTooLarge = 2,       // wider or higher than a scan holds (kScanMaxSide)
    kTiffCodeWord = 11,      // undecodable code word in the compressed data
    kTiffWrongLength = 13,   // a row of the wrong length, or the data ends early
};

// Pictures larger than this in either direction are refused by every
// reader of the scan raster, by the size their header names.
constexpr i64 kScanMaxSide = 65535;
// The size a refused picture's header named.
struct TScanPictureSize {
    i64 width = 0, height = 0;
};

// Millimetres per scan pixel: 25.4 / ScanDpi on a grid of 1/16384
// mm (a resolution below 1 counts as the default 300 dpi).
f32 ScanMmPerPixel();

// Reads record 8; a width of 0 erases Scan0.TMP.
void LoadScanSettings();
// Writes the width, height, resolution and type codes back to record 8.
void StoreScanSettings();
// Scan0.TMP holds more than 3 bytes and the scan is wider and higher than 4.
bool ScanDataPresent();

// Writes Scan0.TMP as a run-length coded 1-bit PCX file (a black scan pixel
// is palette entry 0). False when a file could not be read or written.
bool ScanToPcxFile(const std::string& fileName, i32 width, i32 height);

// The same rule without touching the view.
void ScanZoomStep(f64 s, i32& n, bool& reduces);

// (0, 0) and the far corner (kind 10 records); unchanged without a scan.
void ScanExtent(TExtent2D& extent);
// One screen row of scan pixels: from pixel firstPixel of the packed row,
// each pixel n times (magnifying) or every n-th (reducing), set bits as
// kScanBlackPixel, clear as kScanWhitePixel; count pixels are written and
// the number written is returned (it stops at the row's end).
i32 ExpandScanRow(const u8* row, i32 rowPixels, i32 firstPixel, i32 n, bool reduces, u8* out, i32 count);

}  // namespace quor
