// Command 698: new geometry from segments picked in the current layer: a
// parallel at a distance, the corner through the crossing of two segments'
// lines, and a contour joined from picked segments. The picked segments
// stay in the layer; the result becomes the selection.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The segment of the current layer nearest to a picked point, as a start
// (kind 11) and an end (kind 10) in its stored direction, drawn in colour
// 12; false when the input was not accepted or no segment lies there.
bool PickSegment(TVectorRecord& start, TVectorRecord& end);

// The list of the three constructions at a screen position (its top 32
// pixels above the given y).
struct TMenuList;
void FillConstructionMenu(TMenuList& list, i16 x, i16 y);
void ConstructionLineMenu();
void ParallelToSegment();
void CornerFromTwoSegments();
void ContourFromSegments();

}  // namespace quor
