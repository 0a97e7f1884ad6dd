/*
 * Cuts a record list into items, finds the available item starting nearest to a point and copies
 * item records to an output list. BuildOrderItems must run first; the other steps rely on its item
 * list, where an item ends just before the next entry's first record. The available flag marks
 * what is still to be placed, and searching doesn't clear it.
 */
#include "jobs/ClickOrder.h"

#include <algorithm>
#include <cmath>

namespace quor {

// Grouped records of kinds 1, 11, 10, 128, 11, 10 give two items with first 0 and 3, and a closing
// entry with first 6. A begin with no move-to after it adds no item.
i32 BuildOrderItems(const std::vector<TVectorRecord>& recs, bool grouped, std::vector<TOrderItem>& items) {
    items.clear();
    i32 count = 0;
    bool waiting = false;  // grouped: an item begun, its move-to not met yet
    TOrderItem pending;
    TVectorRecord lastPath{};
    bool haveLastPath = false;
    auto countItem = [&](const TOrderItem& item) -> bool {
        if (count >= kOrderItemMax) return false;
        // The previous item's end is filled in only now; lastPath must still hold its last path
        // record, which is why the loop updates lastPath after this call.
        if (count > 0 && haveLastPath) items.back().end = lastPath;
        items.push_back(item);
        ++count;
        return true;
    };
    for (std::size_t k = 0; k < recs.size(); ++k) {
        const TVectorRecord& r = recs[k];
        if (grouped) {
            if (r.kind == 1 || r.kind == 128) {
                // A second begin before any move-to moves the same entry on.
                pending = TOrderItem{};
                pending.first = i32(k);
                pending.available = 1;
                waiting = true;
            } else if (r.kind == 11 && waiting) {
                pending.start = r;
                if (!countItem(pending)) {
                    items.clear();
                    return -1;
                }
                waiting = false;
            }
        } else if (r.kind == 11) {
            TOrderItem item;
            item.first = i32(k);
            item.available = 1;
            item.start = r;
            if (!countItem(item)) {
                items.clear();
                return -1;
            }
        }
        if (r.kind == 10 || r.kind == 11 || r.kind == 12) {
            lastPath = r;
            haveLastPath = true;
        }
    }
    if (count > 0 && haveLastPath) items.back().end = lastPath;
    // Its available stays 0, so it is never placed; it gives the last item an upper bound.
    TOrderItem tail;
    tail.first = i32(recs.size());
    items.push_back(tail);
    return count;
}

i32 NearestOrderItem(const std::vector<TOrderItem>& items, i32 count, f32 x, f32 y) {
    i32 best = -1;
    f64 bestDistance = kOrderSearchRange;
    for (i32 k = 0; k < count && k < i32(items.size()); ++k) {
        const TOrderItem& it = items[std::size_t(k)];
        if (it.available != 1) continue;
        const f64 d = std::hypot(f64(it.start.x) - x, f64(it.start.y) - y);
        // The strict comparison keeps the first of equal distances and leaves out a start at
        // exactly the search range.
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

void CopyRecordRange(const std::vector<TVectorRecord>& in, i32 first, i32 last, std::vector<TVectorRecord>& out) {
    first = std::max(first, 0);
    last = std::min(last, i32(in.size()) - 1);
    for (i32 k = first; k <= last; ++k) {
        TVectorRecord r = in[std::size_t(k)];
        if (r.kind == 128) continue;
        if (r.kind == 11) r.value = 0.0f;
        out.push_back(r);
    }
}

void CopyRemainingItems(const std::vector<TVectorRecord>& in, std::vector<TOrderItem>& items, i32 count,
                        std::vector<TVectorRecord>& out) {
    for (i32 k = 0; k < count; ++k) {
        TOrderItem& it = items[std::size_t(k)];
        if (it.available != 1) continue;
        // Reads entry k + 1, so items must hold the closing entry behind the last item.
        CopyRecordRange(in, it.first, items[std::size_t(k) + 1].first - 1, out);
        // Cleared so that a second call appends nothing twice.
        it.available = 0;
    }
}

}  // namespace quor
