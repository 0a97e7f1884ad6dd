// The work-frame command: the data frame's size, the margins or frame
// sizes, the reference point and whole millimetres in one menu; OK fits the
// layout limits around the data.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kWorkFramesCommand = 27;

// allLayers: the layout functions' layer mode.
void WorkFramesCommand(bool allLayers);

}  // namespace quor
