// Commands 607, 619, 630 and 612: a new start of a closed contour, one
// segment deleted, picked corners rounded, bevelled or cut round about
// their point, and clicked points moved perpendicularly onto a line (record
// work in CornerEdits).
#pragma once

#include "platform/Pascal.h"

namespace quor {

void SetContourStartCommand();    // 607
void DeleteSegmentCommand();      // 619
void RoundCornerCommand();        // 630
void AlignPointsToLineCommand();  // 612

// The size and shape of command 630 (parameter record 0 bytes 124 and
// 128); false when cancelled. The shape comes back rounded to 1..3.
bool RoundCornerDialog();

}  // namespace quor
