// Whether the relief workspace's command loop is running (set by its loop,
// read by the shell's icon panel and the exit clean-up).
#pragma once

#include "platform/Pascal.h"

namespace quor {

extern u8 ReliefWorkspaceActive;

void InitReliefWorkspaceState();

}  // namespace quor
