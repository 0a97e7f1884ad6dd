// The command being chosen and run: what the menus, the icon panel and the
// tool bar leave for the command loops.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// A command code; negative only as the selection mark of a table entry.
using TCommandCode = i16;

// The command to run next; 0 none. 9998 and 9999 end command loops.
extern TCommandCode CurrentCommand;
// Set when a command was chosen; the menu loop runs until it is set.
extern u8 CommandChosen;

// The relief workspace's automatic marking: F4 sets it, F3 clears it (menu
// loop); the strip shows it and the relief tools read it.
extern i16 VazAutomark;

void InitCommandState();

}  // namespace quor
