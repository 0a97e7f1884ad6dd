// Clearing the work data when a new drawing, document or project begins:
// each flag names a part of the work data (the TClearParts of the save
// question); callers of a fresh start pass 0xFFFF.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// Bit set of the work-data kinds to clear.
using TClearParts = u16;
constexpr TClearParts kClearCrossingMarks = 0x0001, kClearLayers = 0x0002, kClearProperties = 0x0004,
                      kClearSelection = 0x0008, kClearTexts = 0x0010, kClearUndo = 0x0020,
                      kClearHelpLines = 0x0040, kClearFrame = 0x0080, kClearWLayers = 0x0100,
                      kClearPLayers = 0x0200, kClearPathData = 0x0400, kClearRelief = 0x0800,
                      kClearScanData = 0x1000, kClearToolTable = 0x2000;
// The drawing kinds are chosen together.
constexpr TClearParts kClearDrawing = 0x002E;

constexpr TClearParts kClearEverything = 0xFFFF;

// Record 0 byte 118, bit 0: a fresh start may reset the layer tools.
constexpr int kToolResetSettingByte = 118;

// The data side of ClearWorkData: the files and parameter records of the
// flags, then in every case (flags not 0) record 80's defaults, the
// document name cleared, the default text line loaded, the parameter store
// saved and a pending I/O result reported. The redraw and the window title
// are the caller's (ClearWorkData, with the layer commands).
void ClearWorkFiles(TClearParts flags);

}  // namespace quor
