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
// CutLength and the cut length of the tool in the spindle += length (an arc).
void AddCutLength(double length, TNcExportContext& ctx);

// The move text of the target: incremental W, H, U words for the lathe
// with rotary output, the axis words (and the angle words of angles in the
// dialects that write them) otherwise; dialect 100 keeps the depth. Then
// the move line with feed (m/min).
void WriteLinearMove(TVectorRecord& target, const TVectorRecord& angles, f32 feed, TNcExportContext& ctx);

// The spindle, feed and coolant steps and the move line of the dialect.
// An empty move text writes nothing and changes nothing.
void WriteLinearMoveLine(std::string_view moveText, f32 feed, TNcExportContext& ctx);

// Message text of the sister-tool note.
constexpr i16 kMsgNcSisterTool = 3213;

// After a cutting move: when the tool is down, its cut length has reached
// ToolLife and ReplacementToolOffset is above 0, the tool goes up where it
// stands (the next positioning and plunge return there), the sister tool
// (RequestedTool + offset) replaces it for the rest of the export, the
// info line names it and the view marks the point.
void CheckToolLife(TNcExportContext& ctx);

// The tool a path header asking for tool gets: its sister tool when it
// was worn out in this export (the sister's own sister, and so on).
i32 NcToolForHeader(i32 tool, const TNcExportContext& ctx);

}  // namespace quor
