// The positioning block: the rapid to the next contour start, and the
// dialect's tool-change block first when the path block needs another tool.
#pragma once

#include <string_view>

#include "nc/NcContext.h"

namespace quor {

// Raises the rapid numbering flag; then, when CurrentTool differs from
// RequestedTool, writes the tool-change block of ctx.Dialect, otherwise
// the dialect's positioning line for the position text (the move words to
// MoveTarget, perhaps with a prefix such as " G41"). An empty text with no
// tool change writes nothing.
void WritePositioningBlock(std::string_view position, TNcExportContext& ctx);

}  // namespace quor
