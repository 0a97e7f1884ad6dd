// The scan raster's commands: load a picture (PCX, BMP, TIFF) into the
// raster, save it as PCX, the neighbourhood operations with their
// questions and the hand tools. The scanner workspace dispatches them by
// code through ScanCommandFor.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr u16 kMsgScanAskOperation = 41;
constexpr u16 kMsgScanPassesPrompt = 290;
constexpr u16 kMsgScanPassShown = 291;
constexpr u16 kMsgScanSmoothCorners = 2513;
constexpr u16 kMsgScanDouble = 2514;
constexpr u16 kMsgScanDoubleSmooth = 2515;

// Loads a PCX, TIFF or BMP file (by the extension, any case) into Scan0.TMP,
// fits it into the view and stores the settings. Nothing for an empty name,
// a file of 9 bytes or fewer, or another extension. An unsupported picture
// shows message 26; one wider or higher than 65535 pixels the information
// box (texts 65 and 3277); both leave the raster as it was.
void LoadScanPicture(const std::string& fileName);
void PickScanPicture();         // 8201
void ExportScanPcx();           // 8203
void ThinScanBitmap();          // 8205: black shrinks by one pixel
void SkeletonPassCommand();     // 8206: one thinning pass
void OutlineRasterPixels();     // 8207: the outline pixels only
void ThickenScan();             // 8215: black grows by one pixel
void ScanSmoothMenu();          // 8217: smooth, double, double and smooth
void SkeletonPassesCommand();   // 8221: 1..10 thinning passes

// The list menu of 8217 as it opens at the mouse (entries 1 smooth, 2
// double, 3 double and smooth).
struct TMenuList;
void BuildScanSmoothMenu(TMenuList& m);

// The routine of a scan command code, or null.
using TScanCommandRoutine = void (*)();
TScanCommandRoutine ScanCommandFor(i16 code);

}  // namespace quor
