// The tool type window: the twenty ready-made tools as small cutter
// profiles; a click on one gives the tool all its values.
#pragma once

#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

// The tile of group g (1..4), size s (1..5) of a window opened at x, y.
TButtonRec ToolTypeTile(i32 x, i32 y, int group, int size);

// Opens the window with its top-left corner at x + 1, y + 1; a pick
// replaces the whole tool (colour code included). Cancel or a right click
// changes nothing. True when a template was taken.
bool ChooseToolType(i32 x, i32 y, TToolRecord& tool);

}  // namespace quor
