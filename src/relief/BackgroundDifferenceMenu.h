// The background difference menu (command 1780): the working relief
// combined with the background relief (difference, sum, twice minus), or
// the background made a shifted copy of the working relief.
#pragma once

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kBackgroundDifferenceCommand = 1780;
// Title and the four entries.
constexpr i16 kMsgBackgroundDiffTitle = 12800, kMsgBackgroundDiffEntry1 = 12801;
constexpr i16 kMsgBackgroundDiffNothing = 42;
constexpr u8 kBackgroundRedrawMode = 7;

// The list at (mouseX, mouseY - 32), entry 1 preselected, no icons.
void BuildBackgroundDifferenceList(TMenuList& list, i16 mouseX, i16 mouseY);
void BackgroundDifferenceMenu();

}  // namespace quor
