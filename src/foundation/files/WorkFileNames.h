// Names of the session's work files that several subsystems share.
#pragma once

#include <string>

namespace quor {

// The working relief file of the session, "RELAR0.TMR".
extern std::string CurrentReliefFile;

void InitWorkFileNames();

}  // namespace quor
