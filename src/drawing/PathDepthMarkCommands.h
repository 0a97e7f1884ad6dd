// Depth aids for path files on the drawing: the deepest parts of a path or
// the parts at a chosen level marked, and the positions of the selection
// shown with their depths.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Mode 0 marks the parts of the path file lying deeper than its largest
// depth minus 0.001; mode 1 asks for a level (cancel: nothing) and marks
// the parts at it. Returns the number of segments marked.
int MarkPathDepth(const std::string& file, u8 mode);
// With flag 1 the positions of the selection (VekAR1.TMP) are marked and
// labelled with their depths; returns the number of positions shown.
int ShowPositions3D(u8 flag);

}  // namespace quor
