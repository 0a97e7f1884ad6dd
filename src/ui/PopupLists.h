// Pop-up lists: the small drop-down field of the own dialogs, up to 11 short
// texts at a character cell, run closed (only the selected text) or open
// (the whole list).
#pragma once

#include <array>

#include "platform/Pascal.h"

namespace quor {

constexpr int kPopupEntries = 11;

struct TPopupList {
    i16 Column = 0;    // character column of the field
    i16 Row = 0;       // character row
    i16 Width = 1;     // field width in characters
    i16 Selected = 1;  // selected entry 1..11
    u8 Result = 0;
    std::array<ShortString<20>, kPopupEntries> Entries;  // the list ends at the first empty entry
};

// Results: 1 entry clicked; 2 left click (or Enter) elsewhere; 3 cancel;
// 4 leave upwards; 5 leave downwards or to the next field; 6 PgDn; 7 PgUp;
// 8..15 F1..F8; 17 F10; 0 the view was redrawn.
void NewPopupList(TPopupList*& list);
void DisposePopupList(TPopupList*& list);
void RunPopupList(TPopupList& list, bool open);

}  // namespace quor
