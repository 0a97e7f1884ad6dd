// The polar array of the selection: copies placed around a picked centre,
// turned with the circle or not, appended to the current layer; the
// selection is used up (the first copy lies where it was).
#pragma once

#include <string>

#include "commands/SelectionCopies.h"
#include "platform/Pascal.h"

namespace quor {

// Command 78.
void PolarArraySelection();
// Edits the geometry and parameter record 31; 2 confirmed, 3 cancelled.
u8 PolarArrayDialog(TPolarGeometry& g);
// Appends the copies of the source to the target; the copies written.
i32 WritePolarCopies(const std::string& source, const std::string& target, const TPolarGeometry& g);

}  // namespace quor
