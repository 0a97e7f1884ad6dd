// Command 857: the cycle menu over the selected contours, the picture
// dialog of each cycle over record 35, and the run that writes the passes
// as one path block into the target layer.
#pragma once

#include <array>

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// One cycle of the menu (entries 1-10) on the current selection: the
// picture dialog, the passes and the path block. Entry 11 is the
// parameter dialog of record 35.
void RunPropertyCycle(int entry);
constexpr int kPropertyCycleEntries = 11;
// The cycle menu for the current selection, above the view cursor; entries
// that do not fit the selection are shown in their grey state.
void BuildPropertyCycleMenu(TMenuList& list, std::array<ShortString<39>, 11>& lines);
// Command 857.
void MachiningPropertyCycles();

}  // namespace quor
