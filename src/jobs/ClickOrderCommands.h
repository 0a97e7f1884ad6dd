// Command 647: the machining order of the current layer's contours or path
// blocks fixed by clicking them one after another in the view.
#pragma once

#include <array>

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// The menu of the two ways, its top left corner at (x, y); lines holds the
// three explanation lines (owned by the caller).
TMenuList PathOrderMenu(i16 x, i16 y, std::array<ShortString<39>, 11>& lines);

// Command 647: the small menu of the two ways.
void PathOrderCommand();
// The interactive ordering; grouped gathers contour groups (or splits path
// blocks per group) first.
void OrderByClicking(bool grouped);

}  // namespace quor
