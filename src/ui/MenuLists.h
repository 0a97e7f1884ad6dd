// List menus: the program's own modal menu window. A caller fills a
// TMenuList after InitMenuList, runs it and reads the chosen entry.
#pragma once

#include <array>

#include "platform/Pascal.h"

namespace quor {

constexpr int kMenuListEntries = 26;

struct TMenuList {
    i16 X = 0, Y = 0;
    ShortString<49> Title;
    std::array<ShortString<49>, kMenuListEntries> Captions;  // entries 1..26 at [0..25]
    std::array<ShortString<20>, kMenuListEntries> Keywords;
    std::array<i16, kMenuListEntries> States{};
    i16 Result = -1;
    u8 LeaveOnArrowKeys = 0;
    u16 Options = 1;
    i16 FrameStyle = 8;
    ShortString<255> PictureName;
    i16 PictureWidth = 0, PictureHeight = 0;
    const ShortString<39>* TextLines = nullptr;  // 11 lines owned by the caller, or none
    i16 IconSize = 16;
    u8 DimScreen = 1;
};

// The defaults: corner (0, 0), no title, empty entries in state 1, result -1,
// draggable, frame style 8, no picture, 16-pixel icons, dimmed screen.
void InitMenuList(TMenuList& list);
void SetMenuListStates(TMenuList& list, i16 state);

}  // namespace quor
