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

}  // namespace quor
