// Commands 632 (undo) and 636 (redo) of the drawing workspace: a level is
// written back over the work files and the view is drawn again.
#pragma once

#include "foundation/base/CommandState.h"

namespace quor {

constexpr TCommandCode kUndoCommand = 632;
constexpr TCommandCode kRedoCommand = 636;

void UndoCommand();
void RedoCommand();

}  // namespace quor
