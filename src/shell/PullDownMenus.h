// The pull-down menu of a menu-bar item: one menu set of the menu file shown
// as a list menu under the bar.
#pragma once

#include <array>

#include "shell/CommandTable.h"
#include "shell/MenuFile.h"
#include "ui/MenuLists.h"

namespace quor {

// The caption of a separator entry (the list draws it as a dividing line).
constexpr char kSeparatorCaption = '\x01';

// InitMenuList with the pull-down's own defaults: states 129, no dragging,
// frame style 20.
void InitPullDownList(TMenuList& list);
// Fills the list and the entries' command codes from menu set `record` and
// places it at (x, 20). Codes are taken as the file gives them: a selection
// command keeps its positive code.
void BuildPullDownList(i16 x, i16 record, TMenuList& list, std::array<TCommandCode, kMenuRecordLines>& codes);
// Turns the list's result into CurrentCommand and CommandChosen.
void TakePullDownResult(i16 result, const std::array<TCommandCode, kMenuRecordLines>& codes);
// Shows menu set `record` as a pull-down list at x under the bar and leaves
// the chosen command in CurrentCommand (0 for none).
void PullDownMenu(i16 x, i16 record);
// Whether the last pull-down was closed by a key (Esc, N or Enter on no
// entry) rather than by the pointer.
extern bool PullDownClosedByKey;

}  // namespace quor
