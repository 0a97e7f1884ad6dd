// Script pieces for the special-functions list of the Tidy menu: the list
// opened from its entry and one of its fourteen entries tapped. The list
// opens at the point the menu entry was tapped at. Call them while the
// program runs (the menu file and the screen layout are needed).
#pragma once

#include <string>

#include "drawing/SpecialFunctionsMenu.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "shell/MenuFile.h"
#include "support/MenuScript.h"
#include "ui/MenuLists.h"

namespace quor::test {

// Where the tap on the list's entry lands (the point the next list opened
// from there starts at).
inline TButtonRec SpecialEntryRect(int entry) {
    const auto lines = ReadMenuRecord(22);
    int row = -1;
    for (int i = 0; i < kMenuRecordLines; ++i)
        if (lines[std::size_t(i)].Number() == kCmdSpecialFunctions) row = i;
    if (row < 0) {
        ADD_FAILURE() << "no special-functions entry in the Tidy menu";
        return TButtonRec{};
    }
    const i16 savedX = CursorPosX, savedY = CursorPosY;
    CursorPosX = i16(RightColumnLeft + 40);
    CursorPosY = i16(MenuListRect.top + 17 * (row + 1) + 8);
    TMenuList m;
    FillSpecialFunctionsMenu(m);
    CursorPosX = savedX;
    CursorPosY = savedY;
    return LayoutMenuList(m, 21, 2, 0).entries[std::size_t(entry - 1)];
}

inline std::string SpecialFunctionsEntry(int entry) {
    const TButtonRec e = SpecialEntryRect(entry);
    return TidyEntry(kCmdSpecialFunctions) + "wait 300\n" + MoveTap((e.left + e.right) / 2, (e.top + e.bottom) / 2) +
           "wait 300\n";
}

}  // namespace quor::test
