// Rows and grids of copies of the selection, appended to the current layer,
// and the list of the three array kinds.
#pragma once

#include "commands/SelectionCopies.h"
#include "platform/Pascal.h"

namespace quor {

// Counts and steps of a row (mode 0) or grid (mode 1). Steps come in with
// their proposals; result 3 when cancelled or refused.
void AskArrayLayout(u8 mode, f32& stepX, f32& stepY, u8& result, f32& rows, f32& columns);
// Commands 57 (row) and 58 (grid).
void ArraySelection(u8 mode);
// Command 706.
void ArrayList();

}  // namespace quor
