// The cutting move of every dialect: the path length of the current tool,
// the move text of a point, and the move line with the spindle, feed and
// coolant words brought up to date first (written only when they change).
#pragma once

#include <string_view>

#include "nc/NcContext.h"

namespace quor {

// Longest move text handed to the line, and longest queued word text.
constexpr int kNcMoveTextMax = 80;
constexpr int kNcQueuedTextMax = 19;

// CutLength += the XY distance from the position written last to p (z does
// not count). Called before the move is written.
void AddToolPathLength(const TVectorRecord& p, TNcExportContext& ctx);

// The move text of the target: incremental W, H, U words for the lathe
// with rotary output, the axis words (and the angle words of angles in the
// dialects that write them) otherwise; dialect 100 keeps the depth. Then
// the move line with feed (m/min).
void WriteLinearMove(TVectorRecord& target, const TVectorRecord& angles, f32 feed, TNcExportContext& ctx);

// The spindle, feed and coolant steps and the move line of the dialect.
// An empty move text writes nothing and changes nothing.
void WriteLinearMoveLine(std::string_view moveText, f32 feed, TNcExportContext& ctx);

}  // namespace quor
