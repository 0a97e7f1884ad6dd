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

// Appends a vector file to another, drawn in the colour while copying. True
// when every record arrived (a missing source counts as arrived); otherwise
// the target is cut back to its length before the append, so nothing
// arrives twice when the append is tried again later.
bool AppendVectorFileInto(const std::string& source, const std::string& target, i16 colour);
// AppendVectorFileInto with the selection file as the source.
bool AppendSelectionInto(const std::string& file, i16 colour);

// The file a command works on: the selection when it is present and holds
// a record, else the current layer when it holds two records or more;
// otherwise message 42 and an empty name.
void CommandWorkFile(std::string& name);

void InitSelectionState();

}  // namespace quor
