// The drawing workspace's pop-up edit menu (command 45) and the marking
// commands that run single rows of it: 410 unmark all, 412 mark in any
// layer, 413 path information of the selection.
#pragma once

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kMsgEditMenuTitle = 1555;
constexpr int kEditMenuRows = 13;

// The menu as RunEditMenu shows it: all rows with code 3, else rows 1 and 2;
// at the mouse, 32 pixels higher, row 1 preset.
TMenuList EditMenuList(i16 rows);
// Runs the menu; the row chosen (1..13) or the menu's result.
i16 RunEditMenu(i16 rows);
// 45: carries out the chosen row; true only for row 3 (mark at the
// cursor), after which the caller hands the click to the text line under
// the cursor.
bool EditMenuCommand();
void UnmarkAllCommand();    // 410
void MarkInLayerCommand();  // 412
void PathInfoCommand();     // 413

}  // namespace quor
