/*
 * Does the computations on a help-line table without drawing or user input: reading and storing
 * it, changing its lists and finding near lines. The searches go through NearestEntry, which stops
 * at the first end mark, so adding and deleting must keep each list free of gaps. Callers change a
 * table in memory and store it themselves with WriteHelpLineTable.
 */
#include "cycles/HelpLineRecord.h"

#include <cmath>
#include <cstring>

namespace quor {

namespace {

const f32* List(const THelpLineTable& t, bool vertical) { return vertical ? t.vertical : t.horizontal; }
f32* List(THelpLineTable& t, bool vertical) { return vertical ? t.vertical : t.horizontal; }

// Compares with <= rather than for equality, so any value at or below the mark ends the list.
bool Ends(f32 v) { return v <= kNoHelpLine; }

// The entry of the list nearest to v, strictly closer than limit (the
// earlier one on equal distances); the slot index or -1. best is the
// distance found, limit when none.
int NearestEntry(const f32* list, int slots, f32 v, f32 limit, f32& best) {
    // Starting at limit makes one comparison serve both rules. With lines at 10 and 20, v 15 and
    // limit 8, the first gives distance 5 and the second does not beat it, so index 0 is returned;
    // with limit 5 the result is -1.
    best = limit;
    int at = -1;
    for (int i = 0; i < slots && !Ends(list[i]); ++i) {
        const f32 d = std::fabs(list[i] - v);
        if (d < best) {
            best = d;
            at = i;
        }
    }
    return at;
}

// The shift in one axis: the candidates in the order maximum edge, middle,
// minimum edge; the first of the smallest distances below r wins.
f32 ExtentShift(const f32* list, f32 lo, f32 hi, f32 r) {
    // For edges 0 and 100, lines at 51 and 98 and r 5, the maximum edge offers -2 at distance 2,
    // then the middle at 50 offers +1 at distance 1 and wins. With no line in reach the shift
    // stays 0.
    const f32 values[3] = {hi, (lo + hi) / 2, lo};
    f32 bestDistance = r, shift = 0;
    for (f32 v : values) {
        f32 d = r;
        const int at = NearestEntry(list, kHelpLineSlots, v, r, d);
        if (at >= 0 && d < bestDistance) {
            bestDistance = d;
            shift = list[at] - v;
        }
    }
    return shift;
}

}  // namespace

// Exactly 443 bytes are transferred, which leaves out the padding at the end of the struct.
void ReadHelpLineTable(THelpLineTable& table) { ReadParamRecord(kHelpLineRecord, &table, kHelpLineRecordBytes); }

void WriteHelpLineTable(const THelpLineTable& table) {
    WriteParamRecord(kHelpLineRecord, &table, kHelpLineRecordBytes);
}

int HelpLineCount(const THelpLineTable& table, bool vertical) {
    const f32* list = List(table, vertical);
    int n = 0;
    while (n < kHelpLineSlots && !Ends(list[n])) ++n;
    return n;
}

void SnapToHelpLineTable(const THelpLineTable& table, TQ2RRecord& point, f32& bestDx, f32& bestDy, f32 r) {
    const int vx = NearestEntry(table.vertical, kHelpLineSlots, point.x, r, bestDx);
    if (vx >= 0) {
        point.x = table.vertical[vx];
        point.kind = 10;
    }
    // Near a crossing both axes snap and the point lands on the intersection. Without a snap the
    // kind keeps the caller's value.
    const int hy = NearestEntry(table.horizontal, kHelpLineSlots, point.y, r, bestDy);
    if (hy >= 0) {
        point.y = table.horizontal[hy];
        point.kind = 10;
    }
}

void DeleteAllHelpLines(THelpLineTable& table) {
    for (int i = 0; i < kHelpLineSlots; ++i) table.vertical[i] = table.horizontal[i] = kNoHelpLine;
    table.shown = 0;
    table.snap = 0;
}

int AddHelpLine(THelpLineTable& table, bool vertical, f32 position) {
    f32* list = List(table, vertical);
    // Stops at slot 50, so the end marks behind it survive even in a full list.
    for (int i = 0; i < kHelpLinesMax; ++i)
        if (Ends(list[i])) {
            list[i] = position;
            return i + 1;
        }
    return 0;
}

void DeleteHelpLine(THelpLineTable& table, bool vertical, int slot) {
    if (slot < 1 || slot > kHelpLinesMax) return;
    f32* list = List(table, vertical);
    // Closing the gap keeps the later lines reachable: deleting slot 2 of 10, 20, 30 leaves 10,
    // 30. Slot numbers behind the deleted one drop by one.
    for (int i = slot - 1; i < kHelpLinesMax - 1; ++i) list[i] = list[i + 1];
    list[kHelpLinesMax - 1] = kNoHelpLine;
}

bool NearestHelpLine(const THelpLineTable& table, const TQ2RRecord& point, f32& position, bool& vertical, int& slot) {
    f32 dx = kHelpLineFar, dy = kHelpLineFar;
    const int vx = NearestEntry(table.vertical, kHelpLinesMax, point.x, kHelpLineFar, dx);
    const int hy = NearestEntry(table.horizontal, kHelpLinesMax, point.y, kHelpLineFar, dy);
    if (vx < 0 && hy < 0) return false;
    // A direction without a line loses outright; otherwise equal distances, such as 3 and 3, go to
    // the horizontal line. The chosen index is therefore never -1 below.
    vertical = hy < 0 || (vx >= 0 && dx < dy);
    slot = (vertical ? vx : hy) + 1;
    position = vertical ? table.vertical[vx] : table.horizontal[hy];
    return true;
}

void SnapExtentToHelpLineTable(const THelpLineTable& table, TExtent2D& extent, f32 r) {
    const f32 sx = ExtentShift(table.vertical, extent.min.x, extent.max.x, r);
    const f32 sy = ExtentShift(table.horizontal, extent.min.y, extent.max.y, r);
    // Both edges get the same shift, so the extent moves without being resized.
    extent.min.x = extent.min.x + sx;
    extent.max.x = extent.max.x + sx;
    extent.min.y = extent.min.y + sy;
    extent.max.y = extent.max.y + sy;
}

}  // namespace quor
