#include "relief_workspace/ReliefWorkspaceState.h"

namespace quor {

u8 ReliefWorkspaceActive = 0;

void InitReliefWorkspaceState() { ReliefWorkspaceActive = 0; }

}  // namespace quor
