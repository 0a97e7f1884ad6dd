// The position readout on a path file: the user clicks near a path, the
// point on the nearest segment is marked and its coordinates are shown.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgReadoutPrompt = 631;

void PathPositionReadout(const std::string& file);
// The readout on the W-layers in use (fromSelection 0) or on the selection
// (1): gathered into VekAR2.TMP, every point inside the visible window
// marked with a pixel in colour 12, then PathPositionReadout on it.
void WLayerPositionReadout(u8 fromSelection);

}  // namespace quor
