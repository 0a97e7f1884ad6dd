// Script pieces for the layer clip menu of the special-functions list: the
// menu opened from its entry and one of its five functions tapped. Call them while the
// program runs (the menu file and the screen layout are needed).
#pragma once

#include <string>

#include "exchange/ClipCommands.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "shell/MenuFile.h"
#include "support/MenuScript.h"
#include "support/SpecialMenuScript.h"
#include "ui/MenuLists.h"

namespace quor::test {

// Entry 7 of the special-functions list, then entry 1..5 of the clip menu,
// which opens above the point entry 7 was tapped at.
inline std::string ClipMenuEntry(int entry) {
    const TButtonRec e = SpecialEntryRect(7);
    const i16 x = i16((e.left + e.right) / 2), y = i16((e.top + e.bottom) / 2);
    const i16 savedX = CursorPosX, savedY = CursorPosY;
    CursorPosX = x;
    CursorPosY = y;
    TMenuList m;
    BuildClipMenu(m);
    CursorPosX = savedX;
    CursorPosY = savedY;
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    return SpecialFunctionsEntry(7) + TapCentre(lay.entries[std::size_t(entry - 1)]) + "wait 300\n";
}

}  // namespace quor::test
