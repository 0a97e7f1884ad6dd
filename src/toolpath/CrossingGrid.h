// The cells of the crossing searches: the extent of a record list cut into
// c by c cells (about 80 segments a cell below 10000 records, 100 above),
// visited row by row from the top, and the segments of the list that reach
// each cell, as chains of cell entries. Shared by the crossing marks of the
// path check and the split at crossings.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

struct TCellEntry {
    i32 index;  // the record that ends the segment (its own index for a chain start)
    u8 kind;    // 11 chain start, 10 segment end
    f32 x, y;
};

struct TCrossingCell {
    f64 x0, y0, x1, y1;
    std::vector<TCellEntry> entries;
};

// Cells per side for n records (halves round to even), at least 1.
i32 CrossingCellsPerSide(i64 n);

// Cuts the records into cells. Consecutive points within 0.001 in x and y
// merge (the later takes the earlier's kind in recs, so it starts no
// segment); records other than 10, 11 and 12 are passed over. A move starts
// a chain. With one cell per side the cell covers at least -10000..10000
// and always the whole extent.
void BuildCrossingCells(std::vector<TVectorRecord>& recs, std::vector<TCrossingCell>& cells);

// Where the segments a-b and c-d meet (t along a-b, u along c-d); false
// when they are parallel.
bool SegmentParameters(f64 ax, f64 ay, f64 bx, f64 by, f64 cx, f64 cy, f64 dx, f64 dy, f64& t, f64& u);

// Visits the pairs of segments a-b, c-d of a cell that are not neighbours in
// its chains and whose lines meet: pair(a, b, c, d, t, u) with the
// parameters of SegmentParameters, returning false to stop. After the pairs
// of each first segment afterRow() says whether to go on (the Esc test). A
// cell of fewer than 4 entries holds no such pair. False when stopped.
template <class Pair, class Row>
bool ForEachSegmentPair(const TCrossingCell& cell, Pair&& pair, Row&& afterRow) {
    const std::vector<TCellEntry>& e = cell.entries;
    const std::size_t n = e.size();
    if (n < 4) return true;
    for (std::size_t i = 1; i < n; ++i) {
        if (e[i].kind != 10) continue;
        const TCellEntry& a = e[i - 1];
        const TCellEntry& b = e[i];
        for (std::size_t j = i + 2; j < n; ++j) {
            if (e[j].kind != 10) continue;
            const TCellEntry& c = e[j - 1];
            const TCellEntry& d = e[j];
            f64 t, u;
            if (!SegmentParameters(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, t, u)) continue;
            if (!pair(a, b, c, d, t, u)) return false;
        }
        if (!afterRow()) return false;
    }
    return true;
}

}  // namespace quor
