// The selection as the edit frame sees it: a flag that says whether the
// selection file VekAR1.TMP holds picked objects, the append of the
// selection back into a layer, and the work file of a command.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kSelectionFile = "VekAR1.TMP";
// Empty layer, no data to work on.
constexpr u16 kMsgNoData = 42;

// 1 while VekAR1.TMP holds objects moved out of their layer. Set by picking
// and by undo, cleared when the selection is merged back.
extern u8 SelectionPresent;

// Appends the selection file to a vector file, drawn in the colour while
// copying. True when the whole selection arrived; otherwise the file is cut
// back to its length before the append, so nothing arrives twice when the
// selection is merged again later.
bool AppendSelectionInto(const std::string& file, i16 colour);

// The file a command works on: the selection when it is present and holds
// a record, else the current layer when it holds two records or more;
// otherwise message 42 and an empty name.
void CommandWorkFile(std::string& name);

void InitSelectionState();

}  // namespace quor
