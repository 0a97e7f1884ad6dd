// The main command loop of the drawing workspace: a one-time prologue, then
// report the pending error, check the current layer, read the next command
// and run it, until the quit command. Commands reach their handlers through
// one dispatch table; other subsystems register their handlers there.
#pragma once

#include <string>
#include <vector>

#include "foundation/base/CommandState.h"
#include "foundation/files/LayerFiles.h"
#include "platform/Pascal.h"

namespace quor {

// Workspace bits of the main loop's argument.
constexpr u8 kEnableProjection31 = 0x02;
constexpr u8 kEnableRelief = 0x04;
constexpr u8 kEnableProjection15 = 0x08;

constexpr TCommandCode kLeaveWorkspace = 9998;
constexpr TCommandCode kQuitCommand = 9999;

// One byte per layer, non-zero when the layer is shown.
extern u8 LayerVisible[kMaxLayers];
extern std::string AuxLayerFile;
// The cursor mode the loop restores at every pass.
extern u8 RememberedCursorMode;

// A command handler reads CurrentCommand, the current layer and the work
// files; it takes no arguments.
using TCommandHandler = void (*)();
// Registers the handler of codes first..last (other subsystems, by the
// program's wiring).
void RegisterCommandHandler(TCommandCode first, TCommandCode last, TCommandHandler handler);
// Forgets every registered handler (the wiring starts from none).
void ClearCommandHandlers();
// Codes registered again since the last clear: the later handler replaced
// the earlier one, which the program's wiring never means to do.
const std::vector<TCommandCode>& CommandsRegisteredTwice();
// The handler the table holds for a code: a registered one, the shell's
// own, CommandNotAvailable for a command without a handler of its own,
// or null for a code without an entry.
TCommandHandler CommandHandlerOf(TCommandCode code);

// The one stand-in for handlers that do not exist yet: logs the command and
// says so in the prompt strip.
void CommandNotAvailable();
// The text it shows.
std::string NotAvailableText(TCommandCode code);
// The same line for a part of a command (an entry of its menu) that is not
// built yet: logged under the command's code with the caption given.
void ShowNotAvailable(TCommandCode code, const std::string& caption);

// After a layer change: the layer button, the layer column and the window
// title show the current layer.
void ShowLayerStatus();

void MainCommandLoop(u8 enabled);
// One dispatch of CurrentCommand with the steps the loop runs after it.
void DispatchCommand(u8 enabled);
// Low disk space: the current layer's bytes and a margin do not fit into
// the free bytes of the drive.
bool DiskSpaceLow();
// The command-line document (loaded by the open command of the drawing
// core when that is built in).
void OpenCommandLineDocument();

void InitMainLoop();

}  // namespace quor
