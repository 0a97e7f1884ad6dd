// The layout-functions menu (command 26): the layer-mode switch and the
// whole-drawing transformations (mirror, size, distort, move, rotate, row of
// copies) of the current layer or of all layers, and the reference-point
// move. The menu comes back after each function until Esc or a right click.
#pragma once

#include <array>
#include <string>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kLayoutFunctionsCommand = 26;
constexpr int kLayoutFunctionEntries = 16;

// The explanatory lines of the menu.
std::array<ShortString<39>, 11> LayoutFunctionsTextLines();
// The menu as it shows in the present layer mode.
void FillLayoutFunctionsList(TMenuList& m, const ShortString<39>* lines);
// The caption of an entry (1..16) in the present layer mode.
std::string LayoutFunctionCaption(int entry);

void LayoutFunctionsMenu();
// One entry of the menu, with TransformLogText already set to its caption.
void RunLayoutFunction(int entry);
// The functions that are menu entries of their own (25, 28-35): the entry
// of this menu a command code runs, 0 for none; the command runs it on the
// current layer or all layers by the menu's mode and logs under its own
// code with the entry's caption.
int LayoutFunctionEntryOf(TCommandCode code);
void LayoutFunctionCommand();
// Command 22: the selection merged, one undo level of the layers and the
// text lines, the drawing centred in the layout limits.
void CentreInLayoutCommand();
// Entry 12: a chosen one of the nine points of the layout limits moves to
// the origin, with the drawing (all layers or the current one).
void ReferencePointMove();

}  // namespace quor
