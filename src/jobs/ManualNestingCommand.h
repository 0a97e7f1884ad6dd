// Command 648: nesting by hand. Entry 1 splits the current layer into
// contour groups (path blocks split per group) that are picked, dragged and
// turned with F3/F4 one at a time until the right button writes the layer
// back; entry 2 drags and turns the whole content of a chosen layer.
#pragma once

#include <array>

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// The small menu at (x, y - 32); lines receives its explanation lines.
TMenuList ManualNestingMenu(i16 x, i16 y, std::array<ShortString<39>, 11>& lines);
void ManualNestingCommand();
void NestGroupsByDragging();
void DragChosenLayer();
// Drags the whole content of the current layer (F3/F4 turn it by 30
// degrees) until the left button is released; the right button ends without
// a change. The layer file is rewritten once the drop is made.
void DragTransformLayer();

}  // namespace quor
