// The screen side of closed contours: the area command (8802), the split
// of a layer into closed and open contours (row 7 of the contour sort
// menu), the direction display and the filled display of the current layer.
#pragma once

#include "drawing/ClosedAreas.h"

namespace quor {

constexpr i16 kCmdArea = 8802;

// Message numbers used here.
constexpr u16 kMsgAreaNoData = 42;
constexpr u16 kMsgCleanupRefused = 3214;
constexpr u16 kMsgNoClosedContours = 1812;
constexpr u16 kMsgStepTitle = 1093;
constexpr u16 kMsgStepLabel = 1094;
constexpr u16 kMsgAreaResult = 2427;
constexpr u16 kMsgSplitTitle = 195;
constexpr u16 kMsgSplitClosedLayer = 196;
constexpr u16 kMsgSplitOpenLayer = 197;

// Bit 0x10 of byte 114 of parameter record 0: the current layer is shown
// filled.
constexpr i32 kFilledOptionByte = 114;
constexpr u8 kFilledOptionBit = 0x10;

// Command 8802: the area of the current layer's closed contours.
void AreaCommand();
// Row 7 of the contour sort menu: closed and open contours of the current
// layer copied into two chosen layers.
void SplitContoursCommand();
// The closed contours of a ram file drawn in colour 10 (counter-clockwise)
// or 9, after the legend in the top strip.
void DrawContoursByDirection(TRamFile& ram);
// The current layer's closed contours filled in its colour, when the view
// option is on and the layer holds neither point nor path-header records.
// The redraw calls it after the layers are drawn.
void FilledLayerDisplay();
// Whether the filled display option is on.
bool FilledDisplayOn();

}  // namespace quor
