// Whether the relief workspace's command loop is running (set by its loop,
// read by the shell's icon panel and the exit clean-up).
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

extern u8 ReliefWorkspaceActive;
// The working relief file of the session, "RELAR0.TMR".
extern std::string CurrentReliefFile;

void InitReliefWorkspaceState();

}  // namespace quor
