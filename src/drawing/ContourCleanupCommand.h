// Command 8805 ("Remove doubles"): collinear overlapping segments of the
// selection, or of the current layer when nothing is selected, trimmed or
// deleted; the rest written back as polylines. One undo level first.
#pragma once

#include "foundation/base/CommandState.h"

namespace quor {

constexpr TCommandCode kContourCleanupCommand = 8805;

void ContourCleanupCommand();

}  // namespace quor
