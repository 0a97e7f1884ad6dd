// The largest circle inside an area: the pole-of-inaccessibility search
// over square cells (a cell is split while the best distance any of its
// points could reach beats the best found by more than the precision).
// The area is the even-odd union of the closed contours of a record list
// (a move-to opens a contour, line-to and point records follow it; the
// contour closes back to its move-to); points that are not finite numbers
// are passed over.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"

namespace quor {

struct TInscribedCircle {
    f64 x = 0, y = 0;
    // Distance from the centre to the nearest edge; negative (or 0) when no
    // point of the area was found (an empty or degenerate area).
    f64 radius = -1;
};

// The centre found lies within the precision of the largest circle's
// radius. The search starts at (startX, startY) and only moves away from it
// for a point farther from the edges by more than a millionth of a
// millimetre, so a symmetric area keeps the start its caller gave (the
// middle of its extent).
TInscribedCircle LargestInscribedCircle(const std::vector<TVectorRecord>& contours, f64 precision, f64 startX,
                                        f64 startY);

// Signed distance of a point from the edges of the area: positive inside.
f64 SignedAreaDistance(const std::vector<TVectorRecord>& contours, f64 x, f64 y);

}  // namespace quor
