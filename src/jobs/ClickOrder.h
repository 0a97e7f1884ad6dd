// The click order of contours and path blocks: the list of items of a work
// file (an item from its first move-to, or from a group's separator or path
// header, up to the next item), the nearest item to a point, and the copy
// of an item's records back into a layer file.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TOrderItem {
    u8 available = 0;      // 1 not yet placed
    TVectorRecord start{};  // the item's first move-to (kind 11)
    TVectorRecord end{};    // its last record of kind 10, 11 or 12
    i32 first = 0;         // index of the record the item begins at
};
#pragma pack(pop)

// The list holds this many entries; the one behind the last item keeps the
// record count, so one item fewer fits.
constexpr i32 kOrderItemCapacity = 65536;
constexpr i32 kOrderItemMax = kOrderItemCapacity - 1;
// Only starts nearer than this (mm) are found.
constexpr f32 kOrderSearchRange = 10000.0f;

// The items of the records (grouped: a kind-1 or kind-128 record begins an
// item, counted at its first move-to; else every move-to). items gets
// count + 1 entries, the last holding the record count in first. Returns
// the item count, or -1 (items empty) when more than kOrderItemMax items
// would be needed.
i32 BuildOrderItems(const std::vector<TVectorRecord>& recs, bool grouped, std::vector<TOrderItem>& items);
// The available item whose start is nearest to (x, y) within the search
// range, the first of equal distances; -1 when none.
i32 NearestOrderItem(const std::vector<TOrderItem>& items, i32 count, f32 x, f32 y);
// Appends records first..last: move-to records with value 0, kind-128
// records dropped, others as they stand.
void CopyRecordRange(const std::vector<TVectorRecord>& in, i32 first, i32 last, std::vector<TVectorRecord>& out);
// Appends every item still available, in list order.
void CopyRemainingItems(const std::vector<TVectorRecord>& in, std::vector<TOrderItem>& items, i32 count,
                        std::vector<TVectorRecord>& out);

}  // namespace quor
