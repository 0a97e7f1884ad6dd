// Command 9 of the main loop: where the lines through the first two
// segments of the current layer meet. The layer must open with a move, a
// line, a move and a line; the top strip shows the parameters of the
// intersection along both segments and whether it lies beyond the ends of
// both ("-SP") or not ("+SP").
#pragma once

#include <string>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"

namespace quor {

constexpr TCommandCode kSegmentIntersectionCommand = 9;

struct TSegmentIntersection {
    bool shown = false;  // false for parallel or identical lines
    f64 v = 0, w = 0;    // along segment 1 (0 at P0, 1 at P1) and segment 2
    f64 x = 0, y = 0;    // the intersection point
    i16 flag = 0;        // 1 "+SP", 0 "-SP" and parallel lines
    std::string text;    // as the top strip shows it
};
// The intersection of the lines P0-P1 and P2-P3; Show... writes its text
// into the top strip (nothing for parallel lines).
TSegmentIntersection SegmentIntersectionOf(f64 x0, f64 y0, f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3);
TSegmentIntersection ShowSegmentIntersection(f64 x0, f64 y0, f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3);
void SegmentIntersectionCommand();

}  // namespace quor
