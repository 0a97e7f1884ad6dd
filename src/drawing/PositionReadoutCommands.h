// The position readout on a path file: the user clicks near a path, the
// point on the nearest segment is marked and its coordinates are shown.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgReadoutPrompt = 631;

void PathPositionReadout(const std::string& file);

}  // namespace quor
