// Command 10: the user chooses an SVG file (import folder of parameter
// record 50); a readable drawing replaces the current layer after an undo
// level of it was saved, a refused one leaves the layer as it was.
#pragma once

#include "platform/Pascal.h"

namespace quor {

void ImportSvg();

}  // namespace quor
