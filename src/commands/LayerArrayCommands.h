// The row and the grid of the whole drawing (or of a tool-path layer
// family), with the text lines and their serial numbers: the list the
// layout functions and the stamp workspace open, and the command itself.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// The list of the two layouts at the cursor; flags as LayerArray's.
void LayerArrayList(u8 flags);
// Mode 0 a row, 1 a grid; flags bits 0-1 the family, 4 with the text lines.
void LayerArray(u8 mode, u8 flags);

}  // namespace quor
