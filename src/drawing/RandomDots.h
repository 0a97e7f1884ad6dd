// A sand-like random dot texture over the work area: the area is divided
// into cells of a typed size and one dot is placed at random in each cell,
// kept away from the cell border by a typed frame. With an angled tool each
// dot becomes a short ramp into the tool's depth.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

struct TDotTexture {
    f64 field = 0, frame = 0;  // F and R
    f64 depth = 0;             // D of the tool
    f64 startDepth = 0;        // Z0 (the tool's value at bytes 46-49)
    f64 angle = 0;             // flank angle A, degrees
};

// Columns and rows of the cells, 0 when the area does not take at least two
// cells each way with room inside the frame.
bool DotTextureGrid(const TExtent2D& area, const TDotTexture& t, i32& columns, i32& rows);
// The dot records of one row (t) of the grid, drawing u1, u2 from the
// program's random generator for each cell in turn.
void AppendDotRow(const TExtent2D& area, const TDotTexture& t, i32 columns, i32 rows, i32 row,
                  std::vector<TVectorRecord>& out);
// "F, R" (comma, blank or semicolon between them): false unless exactly two
// numbers were typed.
bool ParseFieldAndFrame(const std::string& text, f64& field, f64& frame);

}  // namespace quor
