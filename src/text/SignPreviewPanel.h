// The view side of automatic sign sets: the sign with its line boxes (single
// and table sign), the four margin dimensions, and the frames of the lines
// the text store holds, each box labelled with its line number.
#pragma once

#include "platform/Pascal.h"
#include "text/SignSetRecords.h"
#include "text/SignSets.h"

namespace quor {

// A box (world mm) filled, outlined in colour code 3 and labelled: its
// number, the anchor mark of its alignment letter and, where it fits, its
// size.
void DrawSignBox(f32 x1, f32 y1, f32 x2, f32 y2, int number, char alignment, i32 fillRgb, bool withSize);

void PreviewSignS(const TSignSetParams& p, const TSignLineTable& cells);
void PreviewSignK(const TSignSetParams& p, const TSignColumnTable& cells, f32 h, f32 g);
// The frame of every stored line, until one is invalid or on a layer above 50.
void DrawSignLineFrames();

}  // namespace quor
