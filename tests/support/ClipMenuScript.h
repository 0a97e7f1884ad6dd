// Script pieces for the layer clip menu of the Extra menu: the menu opened
// from its entry and one of its five functions tapped. Call them while the
// program runs (the menu file and the screen layout are needed).
#pragma once

#include <string>

#include "exchange/ClipCommands.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "shell/MenuFile.h"
#include "support/MenuScript.h"
#include "ui/MenuLists.h"

namespace quor::test {

constexpr TCommandCode kClipMenuCode = kClipMenuCommand;

// The Extra menu's clip entry, then entry 1..5 of the clip menu, which opens
// above the point the entry was tapped at.
inline std::string ClipMenuEntry(int entry) {
    const auto lines = ReadMenuRecord(10);
    int row = -1;
    for (int i = 0; i < kMenuRecordLines; ++i)
        if (lines[std::size_t(i)].Number() == kClipMenuCode) row = i;
    if (row < 0) {
        ADD_FAILURE() << "no clip entry in the Extra menu";
        return std::string();
    }
    const i16 x = i16(RightColumnLeft + 40), y = i16(MenuListRect.top + 17 * (row + 1) + 8);
    const i16 savedX = CursorPosX, savedY = CursorPosY;
    CursorPosX = x;
    CursorPosY = y;
    TMenuList m;
    BuildClipMenu(m);
    CursorPosX = savedX;
    CursorPosY = savedY;
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    return BarMenuEntry('A', 10, kClipMenuCode) + "wait 300\n" + TapCentre(lay.entries[std::size_t(entry - 1)]) +
           "wait 300\n";
}

}  // namespace quor::test
