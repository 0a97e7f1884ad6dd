// Telling a click from a drag right after the left button went down at the
// window's first corner: while the button is held a rubber rectangle
// follows the cursor.
#pragma once

#include "foundation/files/VectorRecords.h"

namespace quor {

// True for a window of more than 6 pixels each way; the corners come back
// sorted (minimum first). False for a click (the button already up).
bool DragWindowFromPoint(TExtent2D& window);

}  // namespace quor
