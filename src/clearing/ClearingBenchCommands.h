// Command 665: the list of the 18 clearing strategies; the chosen one runs
// on the selection or the current layer (ClearingBench).
#pragma once

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// The list window of the 18 captions, titled, ready to run.
void BuildClearingStrategyList(TMenuList& list);
// The list: 1..18, -2 after Esc or the close button, -1 when nothing else
// was chosen.
i32 ChooseClearingStrategy();
// Command 665.
void RunClearingStrategies();

}  // namespace quor
