// The scan raster's work files and settings: Scan0.TMP (the current
// 1-bit raster) and Scan1.TMP (the result of a raster operation, or the
// visited-pixel marks while tracing), parameter record 8, and the readers
// that fill Scan0.TMP from 1-bit PCX and BMP pictures. TIFF pictures are
// read by drawing/ScanViewCommands (ReadTiffToScan).
//
// Raster layout: no header; row 0 is the top row; rows of ScanWidth / 8
// bytes (ScanWidth a multiple of 8); pixel x is bit 7 - x mod 8 of byte
// x div 8; 1 black, 0 white; pad bits beyond the picture's width are 0.
#pragma once

#include <cstddef>
#include <string>

#include "drawing/ScanRaster.h"
#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
// Parameter record 8.
struct TScanSettings {
    i32 Width = 1;          // pixels, a multiple of 8
    i32 Height = 1;         // rows
    i32 Dpi = 300;          // dots per inch
    u8 Quality = 1;         // tracing quality 0..4
    u8 Method = 0;          // vectorising method 0..4
    char FitArcs = 'N';     // 'J' fit arcs after tracing
    i32 Smoothing = 100;    // 1..200
    i32 SmoothLength = 6;   // index 1..10
    i32 CornerLevel = 6;    // index 1..10
    i32 Accuracy = 6;       // index 1..10
};
#pragma pack(pop)
static_assert(sizeof(TScanSettings) == 31);
static_assert(offsetof(TScanSettings, Height) == 4);
static_assert(offsetof(TScanSettings, Dpi) == 8);
static_assert(offsetof(TScanSettings, Quality) == 12);
static_assert(offsetof(TScanSettings, Method) == 13);
static_assert(offsetof(TScanSettings, FitArcs) == 14);
static_assert(offsetof(TScanSettings, Smoothing) == 15);
static_assert(offsetof(TScanSettings, SmoothLength) == 19);
static_assert(offsetof(TScanSettings, CornerLevel) == 23);
static_assert(offsetof(TScanSettings, Accuracy) == 27);

constexpr const char* kScanRasterName = "Scan0.TMP";
constexpr const char* kScanResultName = "Scan1.TMP";
// Parameter record 10: the picture folder (a short string).
constexpr i16 kScanFolderRecord = 10;
constexpr i32 kScanFolderRecordBytes = 256;

// The widest raster the tracers' blocks hold (one row in a block).
constexpr i32 kScanMaxTraceWidth = 524280;

// Reader results: 0 done (a file shorter than a header leaves everything
// as it was and also gives 0), 1 not a picture this reader takes or a
// damaged header (message 26), 2 wider or higher than 65535 pixels (the
// information box with the size the header names; the raster is left as
// it was; the TIFF reader's kTiffTooLarge).
enum : i16 { kScanReadDone = 0, kScanReadRefused = 1, kScanReadTooLarge = kTiffTooLarge };

// Message texts.
constexpr u16 kMsgScanUnsupported = 26;
constexpr u16 kMsgScanTooLarge1 = 65;
constexpr u16 kMsgScanTooLarge2 = 3277;

// Work-directory paths of the two raster files.
std::string ScanRasterPath();
std::string ScanResultPath();

// Reads record 8 whole (defaults where the store has none); the resolution
// is kept to 50..9600 dpi and the three smoothing indices to 1..10.
TScanSettings ReadScanSettings();
// Writes ScanWidth, ScanHeight, ScanDpi, ScanQuality and ScanMethod into
// bytes 0..13 of record 8; bytes 14..30 stay.
void PutScanSettings();

// 1-bit, one-plane, run-length coded PCX into Scan0.TMP; sets ScanWidth
// (8 x bytes per line) and ScanHeight. Runs past a row's end are cut;
// data missing at the end read as white, and the cut-file notice shown; a
// header cut short is refused. Both readers give kScanReadTooLarge (the
// size in named) before anything is read or written.
i16 ReadScanPcx(const std::string& fileName, TScanPictureSize* named = nullptr);
// 1-bit uncompressed BMP into Scan0.TMP (bottom-up or top-down); rows
// that cannot be read whole are white (the cut-file notice shown), a header
// cut short is refused; dark pixels are 1 whatever palette entry 0 holds.
i16 ReadScanBmp(const std::string& fileName, TScanPictureSize* named = nullptr);

// The raster operation protocol's last step: Scan1.TMP replaces
// Scan0.TMP. False (CamError set) when it failed; Scan0.TMP then stays.
bool ReplaceScanRasterByResult();

// Whether a raster of this size can be traced: width 8..524280 and a
// multiple of 8, height 0 or more, the file below 2 GiB.
bool ScanTraceSizeOk(i32 width, i32 height);

}  // namespace quor
