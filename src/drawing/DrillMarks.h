// Drill position marks on the work area: one in its centre, or one in each
// corner (optionally also in the middle of each edge), inset from the edges
// by the stored drill insets. A mark is a point contour of the current
// layer: a move-to and a line-to at the same point, both with value 0.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The mark records for a work area (no check against the area: insets
// beyond half its size put marks outside the opposite edges).
std::vector<TVectorRecord> CentreMarkRecords(const TExtent2D& area);
std::vector<TVectorRecord> CornerMarkRecords(const TExtent2D& area, f32 dx, f32 dy, bool withEdgeMiddles);

}  // namespace quor
