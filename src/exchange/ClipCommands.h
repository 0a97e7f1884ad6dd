// The clip commands of the special-functions menu: the current layer or all
// layers cut to a rectangle the user draws, with or without moving the
// rectangle's lower left corner to the origin, and the cut of the current
// layer to another layer's contours followed by the removal of the path
// blocks it left empty.
#pragma once

#include "platform/Pascal.h"

namespace quor {

struct TMenuList;

// The Extra menu's entry of the clip menu.
constexpr i16 kClipMenuCommand = 8808;

void ClipCurrentLayer(bool moveToOrigin);
void ClipAllLayers(bool moveToOrigin);
// The list of the five clip functions; Esc or no choice does nothing.
void ClipMenu();
// The list as ClipMenu shows it, 32 pixels above the cursor.
void BuildClipMenu(TMenuList& m);

}  // namespace quor
