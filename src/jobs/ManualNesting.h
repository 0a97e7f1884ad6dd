// Manual nesting: the items of a grouped layer (a kind-1 or kind-128 record
// begins an item; it counts once it holds a drawn segment), found by their
// start, moved and turned in the loaded record buffer, and the buffer
// written back as the layer.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

struct TNestItem {
    i32 first = 0;          // the kind-1 or kind-128 record that begins it
    i32 last = 0;           // its last record
    TVectorRecord start{};  // the move-to before its first drawn segment: handle and centre of turning
    TVectorRecord end{};    // its last record of kind 10, 11 or 12
    TExtent2D box{};        // the box around its points of kinds 10, 11 and 12
    TToolRecord tool{};     // from its path-header records; zeros for plain contours
};

// Only starts nearer than this (mm) are picked.
constexpr f32 kNestPickRange = 10000.0f;
// Turning step of F3 (+) and F4 (-), degrees.
constexpr f64 kNestTurnStep = 30.0;

// The items of the records, in record order. Records before the first
// kind-1 or kind-128 record belong to none. The list grows as needed.
std::vector<TNestItem> BuildNestItems(const std::vector<TVectorRecord>& recs);
// The item whose start is nearest to (x, y) below the pick range, the first
// of equal distances; -1 when none.
i32 NearestNestItem(const std::vector<TNestItem>& items, f32 x, f32 y);
// Shifts the item: start, end, box and every position record (arc centres
// among them) from first to last.
void MoveNestItem(std::vector<TVectorRecord>& recs, TNestItem& item, f32 dx, f32 dy);
// Turns the item about its start by degrees: every position record, the
// start angle of its arc records and its end; the box is recomputed.
void TurnNestItem(std::vector<TVectorRecord>& recs, TNestItem& item, f64 degrees);
// The records as the layer keeps them: every record except the group
// separators (kind 128) the grouping added, in their order.
std::vector<TVectorRecord> NestRecordsForLayer(const std::vector<TVectorRecord>& recs);
// Whether records of the layer hold no position that cannot be nested (not
// finite or far outside any plate).
bool NestRecordsUsable(const std::vector<TVectorRecord>& recs);

}  // namespace quor
