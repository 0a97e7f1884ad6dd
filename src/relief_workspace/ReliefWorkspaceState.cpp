/*
 * Defines two session-wide globals and an init routine that restores their starting values.
 */
#include "relief_workspace/ReliefWorkspaceState.h"

namespace quor {

u8 ReliefWorkspaceActive = 0;
std::string CurrentReliefFile = "RELAR0.TMR";

void InitReliefWorkspaceState() {
    ReliefWorkspaceActive = 0;
    CurrentReliefFile = "RELAR0.TMR";
}

}  // namespace quor
