// The pending CAM error code. It stays set until the main loop reports it;
// 1 means cancelled by the user, the file wrappers set 1001..1011.
#pragma once

#include "platform/Pascal.h"

namespace quor {

extern i32 CamError;

}  // namespace quor
