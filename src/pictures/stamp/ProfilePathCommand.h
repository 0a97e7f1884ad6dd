// Command 2011 of the stamp workspace: the profile path dialog, then the
// stamp contours turned into a 3D path along the depth profile, written
// into WLayer11.TMP.
#pragma once

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kProfilePathCommand = 2011;

void ProfilePathCommand();

}  // namespace quor
