// What a serial-sign run draws: the layout area, each sign box with its
// dashed data frame, the generated lines and the border records, and the
// count of signs made in the top strip.
#pragma once

#include <vector>

#include "fonts/TextLineLayout.h"
#include "fonts/TextStore.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "text/SerialSigns.h"

namespace quor {

// Zooms to the limits, fills the layout area and outlines it.
void DrawSerialLayoutArea(const TExtent2D& limits);
// One sign: its rectangle filled and outlined, the data frame dashed.
void DrawSignBox(const TSerialBox& sign, const TSerialBox& frame);
// A generated line: its frame and glyphs in its layer's colour.
void DrawSerialLine(const TTextBlockHeader& header, const TTextLine& line, const TTextFrame& frame);
// Border records (move-to 11, line-to 10) in a colour.
void DrawSerialBorder(const std::vector<TVectorRecord>& records, i16 colour);
// "made / wanted" and the closing text in the top strip.
void ShowSerialProgress(int made, int wanted);
// All of the above for a generation run.
TSerialSignDrawer SerialSignScreenDrawer();

}  // namespace quor
