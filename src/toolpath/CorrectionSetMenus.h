// The two menus of the correction dialog: tool blocks (the page of ten
// consecutive slots the rows are filled from) and correction sets.
#pragma once

#include <functional>

#include "platform/Pascal.h"
#include "toolpath/CorrectionSets.h"
#include "ui/MenuLists.h"

namespace quor {

// The page a tool block menu starts on: the first row's slot rounded down
// to ten, within 50..190.
i16 ToolBlockPage(const TCorrectionSettings& s);
// All rows emptied, then the slots p..p+9 with a tool-change station fill
// the rows in slot order; without any, row 1 takes slot p.
void FillRowsFromPage(TCorrectionWork& work, i16 p);

// The menu lists as they are shown (for the layout of scripted runs).
TMenuList ToolBlockMenuList(i16 p);
TMenuList CorrectionSetMenuList();

// Both act on the open dialog's working state; redraw shows its rows and
// profile again after a change. CorrectionSetMenu is true when a set was
// loaded.
void ToolBlockMenu(TCorrectionWork& work, const std::function<void()>& redraw);
bool CorrectionSetMenu(TCorrectionWork& work, const std::function<void()>& redraw);

}  // namespace quor
