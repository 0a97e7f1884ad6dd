// Command 800: drilling positions on the work area. A small list menu
// chooses a mark in the centre of the layout limits, marks in its four
// corners inset by the edge distances, or the corners with the edge
// middles; the marks are zero-length contours in the current layer, which
// a drill pattern or any other cycle then drills.
#pragma once

#include <array>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr TCommandCode kDrillingPositionCommand = 800;

// The menu at (x, y - 32): title, two explanation lines (in lines) and the
// three entries, entry 1 preselected.
TMenuList DrillingPositionMenu(i16 x, i16 y, std::array<ShortString<39>, 11>& lines);
// Command 800.
void DrillingPositionCommand();

}  // namespace quor
