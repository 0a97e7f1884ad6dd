// The automatic sign menu (command 1319): the sign size, the single and the
// table sign, the plate, the sign texts as a list, the sign-set files and
// the options; and the dialogs around the signs: size, options, the range
// of the text list.
#pragma once

#include "platform/Pascal.h"
#include "text/SignSetFiles.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kMsgAutoSignTitle = 3871, kMsgSignSizeTitle = 89, kMsgSignOptionsTitle = 1456,
              kMsgSignRangeTitle = 3797;

// Both true when confirmed.
bool SignSizeDialog();
bool SignSetOptionsDialog();
// All texts of the store as a text list in the editor, read back.
void EditSignTexts();
// A range of lines as a text list; plate: the plate's range.
void EditSignTextList(bool plate);
// The range dialog on first..last (1-based) of a store of count lines; true
// when confirmed.
bool AskLineRange(i32& first, i32& last, i32 count);
void RedrawSignSet();

// The menu's list for the set-up flags of the run.
TMenuList AutoSignMenuList(TSignLayoutFlags flags);
void AutoSignMenu();

}  // namespace quor
