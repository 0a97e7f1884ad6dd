// The tool dialog: one window to look through a table of tools, edit every
// field, give a tool a ready-made type, copy fields between tools and apply
// a field to many tools. It runs on the stored tool table (EditToolTable)
// and on tables other commands build (ChooseToolFrom).
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr int kDiameterRecord = 81;
constexpr i16 kToolTableHelp = 944;

// True when the user accepted. The table is edited in place either way; on
// a cancel index gets back its start value. Bit 7 of mode starts in the
// plunge depth. Rows past highest are empty.
bool RunToolDialog(const std::string& title, TToolTable& table, i16& index, int highest, u8 mode, bool storedTable);
// On a copy of the stored table; parameter record 15 changes only on OK.
bool EditToolTable(i16& index, int highest, u8 mode);
bool ToolTableCommand(int n, u8 mode);
bool ChooseToolFrom(const std::string& title, TToolTable& table, i16& index, int highest, u8 mode);
// The tool field of the generic parameter dialog.
void ToolTableHook(i16& tool, u8 mode);

// The copy/insert menu of a field (0: the whole tool) at the mouse
// position x, y: copy, paste (grey while the clipboard is empty), apply to
// all tools, apply to a range.
TMenuList ToolCopyMenuList(i32 x, i32 y, int field, u8 mode, int toolNumber, bool clipboardEmpty);

// The diameter display (parameter record 81 holding 1).
bool ToolDiametersShown();

}  // namespace quor
