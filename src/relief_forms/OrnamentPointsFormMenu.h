// The point pattern tool's side menu, its form list and the point input:
// the parameters are set first (the form chosen by its picture, the
// profile of its family, the size, the base height and the mode), then the
// points are entered one by one, each computed and stored at once as an
// object of its own. Pattern menu item 10, the re-edit of one stored point
// and the rebuild entry of op -978. The forms are OrnamentPointsForm.h.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief/CombineMode.h"

namespace quor {

// Side-menu entries: 1 form list, 2 profile, 3 size, 4 base height, 5 mode,
// 6 preview (a re-edit only), 7 apply.
constexpr i16 kPointEntryForm = 1, kPointEntryProfile = 2, kPointEntrySize = 3, kPointEntryBase = 4,
              kPointEntryMode = 5, kPointEntryPreview = 6, kPointEntryApply = 7;
// Texts: the title, the form list's caption, title and entries, the size,
// the point prompt.
constexpr i16 kMsgOrnamentTitle = 2141, kMsgOrnamentFormList = 19700, kMsgOrnamentChoice = 19701, kMsgOrnamentNext = 19702,
              kMsgOrnamentPrevious = 19703, kMsgOrnamentTake = 19704, kMsgOrnamentSize = 19705, kMsgOrnamentPrompt = 19706;

// The tool: flag 1 places new forms, 0 re-edits the point object in
// VekAR1.TMP.
void ReliefToolPointPattern(u8 flag);
// The form chooser: the form's picture in a window, next and previous
// form, take; only the take changes form.
void FormListMenu(i32& form);
// The point input loop of a new pattern: every accepted input (two typed
// numbers, else the cursor position) computes the form there and stores
// its point object; Esc at the prompt ends it, and so does a confirmed Esc
// during a stamping, whose point is then not stored.
void PlacePointForms(i32 form, const std::string& profile, TCombineMode mode, f32 baseHeight, f32 size);
// The rebuild entry of object n (its point in VekAR1.TMP).
void ReapplyPointPatternObject(i32 n);

}  // namespace quor
