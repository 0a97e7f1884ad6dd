// The dialogs of automatic sign sets: the single sign with its line table
// (weights, heights and gaps, each fixed by the user or following the
// others) and the table sign with its columns and rows. Both edit a working
// copy of parameter record 68 beside the view's preview of the sign and, when
// accepted, lay the sign's lines out into the text store.
#pragma once

#include "platform/Pascal.h"

namespace quor {

constexpr i32 kSignDialogWidth = 332, kSignDialogHeight = 367;
constexpr i16 kMsgSignProblem = 3831, kMsgSignRepairQuestion = 3832, kMsgSignShareLimited = 3833;

// The top left corner of both dialogs' window: at the right screen edge, 16
// pixels below the top of the view (on the character grid). Their OK button
// lies at (right - 48, top + 4), Abbruch at (right - 26, top + 4).
void SignDialogCorner(i32& left, i32& top);

// Both return true unless cancelled.
bool SignDialogS();
bool SignDialogK();

}  // namespace quor
