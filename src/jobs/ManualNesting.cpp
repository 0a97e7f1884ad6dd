/*
 * Cuts a loaded record list into movable items and shifts or turns them in place. An item refers
 * to its records by index but keeps its own copies of start, end and box, so a move or turn has to
 * change both sides together. The indices hold only while no record is added to or taken from the
 * list, so the separators are left out in a separate copy made for writing.
 */
#include "jobs/ManualNesting.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/MathConstants.h"
#include "foundation/geometry/Geometry2D.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

// NestBoxGrow only widens a box, so a new or recomputed one has to start from these bounds or old
// limits would stay in it.
void NestBoxEmpty(TExtent2D& b) {
    b.min = TQ2RRecord{1, kEmptyExtentMin, kEmptyExtentMin};
    b.max = TQ2RRecord{5, kEmptyExtentMax, kEmptyExtentMax};
}

void NestBoxGrow(TExtent2D& b, f32 x, f32 y) {
    // The extent records are packed: compare copies, not references.
    const f32 minX = b.min.x, minY = b.min.y, maxX = b.max.x, maxY = b.max.y;
    b.min.x = x < minX ? x : minX;
    b.min.y = y < minY ? y : minY;
    b.max.x = x > maxX ? x : maxX;
    b.max.y = y > maxY ? y : maxY;
}

bool NestBoxPointKind(u8 kind) { return kind >= 10 && kind <= 12; }

}  // namespace

std::vector<TNestItem> BuildNestItems(const std::vector<TVectorRecord>& recs) {
    std::vector<TNestItem> items;
    TNestItem cur;
    bool open = false, drawn = false;
    // Closes the item at hand, or drops it when it holds no drawn segment. With items beginning at
    // records 0 and 6, the first gets last = 5.
    auto finish = [&](i32 last) {
        if (open && drawn) {
            cur.last = last;
            items.push_back(cur);
        }
    };
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const TVectorRecord& r = recs[i];
        const i32 index = i32(i);
        if (r.kind == 1 || r.kind == 128) {
            finish(index - 1);
            cur = TNestItem{};
            cur.first = index;
            NestBoxEmpty(cur.box);
            open = true;
            drawn = false;
            continue;
        }
        if (!open) continue;
        if (r.kind == 10 || r.kind == 12) {
            cur.end = r;
            NestBoxGrow(cur.box, r.x, r.y);
            drawn = true;
        } else if (r.kind == 11) {
            cur.end = r;
            // Each move-to before the first segment replaces the start: after move-tos to (0, 0)
            // and (5, 5) and a line to (9, 5) the start is (5, 5), while the box still reaches
            // back to (0, 0).
            if (!drawn) cur.start = r;
            NestBoxGrow(cur.box, r.x, r.y);
        } else if (r.kind >= 150 && r.kind <= 157) {
            DecodeToolHeaderRecord(r, cur.tool);
        }
    }
    finish(i32(recs.size()) - 1);
    return items;
}

i32 NearestNestItem(const std::vector<TNestItem>& items, f32 x, f32 y) {
    i32 best = -1;
    // Beginning at the pick range puts range test and search into one comparison; a start at
    // exactly 10000 fails it.
    f64 bestDistance = kNestPickRange;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const f64 d = std::hypot(f64(items[k].start.x) - x, f64(items[k].start.y) - y);
        if (d < bestDistance) {
            bestDistance = d;
            best = i32(k);
        }
    }
    return best;
}

void MoveNestItem(std::vector<TVectorRecord>& recs, TNestItem& item, f32 dx, f32 dy) {
    item.start.x += dx;
    item.start.y += dy;
    item.end.x += dx;
    item.end.y += dy;
    item.box.min.x += dx;
    item.box.min.y += dy;
    item.box.max.x += dx;
    item.box.max.y += dy;
    for (i32 i = item.first; i <= item.last; ++i) {
        TVectorRecord& r = recs[std::size_t(i)];
        if (!RecordHoldsPoint(r)) continue;
        r.x += dx;
        r.y += dy;
    }
}

void TurnNestItem(std::vector<TVectorRecord>& recs, TNestItem& item, f64 degrees) {
    const f64 angle = degrees * kPi / 180.0;
    NestBoxEmpty(item.box);
    for (i32 i = item.first; i <= item.last; ++i) {
        TVectorRecord& r = recs[std::size_t(i)];
        // Handled before the point test because its y is an angle in radians, not a position; a
        // step of 30 degrees adds about 0.5236.
        if (r.kind == 13) {
            // An arc keeps its radius and sweep; its start angle turns.
            r.y = f32(f64(r.y) + angle);
            continue;
        }
        if (!RecordHoldsPoint(r)) continue;
        f32 x = r.x, y = r.y;  // records are packed: turn copies
        RotateAbout(x, y, item.start, angle);
        r.x = x;
        r.y = y;
        // Arc centres turn as well but can lie off the outline, so they do not widen the box.
        if (NestBoxPointKind(r.kind)) NestBoxGrow(item.box, r.x, r.y);
    }
    f32 ex = item.end.x, ey = item.end.y;
    RotateAbout(ex, ey, item.start, angle);
    item.end.x = ex;
    item.end.y = ey;
}

std::vector<TVectorRecord> NestRecordsForLayer(const std::vector<TVectorRecord>& recs) {
    std::vector<TVectorRecord> out;
    out.reserve(recs.size());
    for (const TVectorRecord& r : recs)
        if (r.kind != 128) out.push_back(r);
    return out;
}

bool NestRecordsUsable(const std::vector<TVectorRecord>& recs) {
    // An empty list passes.
    return std::none_of(recs.begin(), recs.end(), [](const TVectorRecord& r) { return OutsideRecordBroken(r); });
}

}  // namespace quor
