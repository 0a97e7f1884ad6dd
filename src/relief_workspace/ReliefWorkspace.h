// The relief workspace: the loop in which every relief command runs, entered
// from the Relief tabs of the icon panel and from the pattern library.
#pragma once

#include "foundation/base/CommandState.h"
#include "shell/MainLoop.h"

namespace quor {

// Handlers of the workspace's command table. Each subsystem registers its own
// codes from its wiring file; a later registration of the same range
// replaces the earlier one. A code of the table with no handler registered
// shows the shell's not-available line.
void RegisterReliefWorkspaceCommand(TCommandCode first, TCommandCode last, TCommandHandler handler);
// Forgets every registration (the wiring starts from none).
void ClearReliefWorkspaceCommands();
// The handler registered for a code, or null.
TCommandHandler ReliefWorkspaceHandlerOf(TCommandCode code);

}  // namespace quor
