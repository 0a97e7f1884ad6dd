// The paths of the dental milling stages: the stage outline of a side. The
// 180 degree side is the blank turned about the rotary axis, which runs
// along x through the job's rotation centre, so a point's y goes to
// 2 * centreY - y (the rule the side's relief is turned by).
#pragma once

#include <string_view>

#include "platform/Pascal.h"

namespace quor {

// Copies a file of 13-byte records; when the angle is exactly 180 every y
// is mirrored about centreY (the rotation centre's y).
void CopyOutlineForSide(std::string_view source, std::string_view target, f32 angle, f32 centreY);

}  // namespace quor
