// The special deep cut's dialog (a menu list over the deep-cut block of
// record 7, with its clearing-method menu), command 2023 of the stamp
// workspace and the auto-sequence step that runs the cut from the stored
// settings.
#pragma once

#include "pictures/stamp/DeepCut.h"
#include "platform/Pascal.h"
#include "toolpath/PathParams.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kDeepCutCommand = 2023;
constexpr u16 kMsgDeepCutTitle = 3229;
constexpr u16 kMsgDeepCutMethodTitle = 16902;  // "Abräumverfahren"

// The dialog's menu list for the settings (at the right edge, 32 pixels
// above the mouse).
void BuildDeepCutMenu(TMenuList& list, const TDeepCutSettings& s);

// Edits the deep-cut block of the record (read from the store first); on
// OK the record is stored and the result is true.
bool DeepCutDialog(TPathParams& record);
// The method menu: toggles the clearing levels, sets 'Z', 'Y', 'C', 'D' or
// 'K'; the record's bytes 103 and 104 change.
void DeepCutMethodMenu(TPathParams& record);

// Command 2023: the dialog on a copy of record 7, then the run.
void DeepCutCommand();
// The auto-sequence step "AUTOTIEFESCHNEIDE": loads the source, reads
// record 7, runs; true (the step exists).
bool DeepCutAuto();

}  // namespace quor
