// Commands 607, 619, 630 and 612: a new start of a closed contour, one
// segment deleted, picked corners rounded, bevelled or cut round about
// their point, and clicked points moved perpendicularly onto a line (record
// work in CornerEdits).
#pragma once

#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

void SetContourStartCommand();    // 607
void DeleteSegmentCommand();      // 619
void RoundCornerCommand();        // 630
void AlignPointsToLineCommand();  // 612

// The size and shape of command 630 (parameter record 0 bytes 124 and
// 128); false when cancelled. The shape comes back rounded to 1..3.
bool RoundCornerDialog();

// What was typed for the direction of command 612: one number is an angle in
// degrees (at most 360 either way; b becomes the point 10 mm from the anchor
// that way), two numbers are the point b itself. Refused: an angle beyond
// 360 (it would silently give way to the cursor) or any other count.
enum class TAlignTyped : u8 { kNothing, kDirection, kRefused };
TAlignTyped TypedAlignDirection(std::string_view text, const TVectorRecord& anchor, TVectorRecord& b);

}  // namespace quor
