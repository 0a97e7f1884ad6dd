// The backend of a program run: the SDL window, or with --headless the
// headless backend fed by the --script file, whose end is the quit message.
#pragma once

#include <memory>
#include <string>

#include "platform/Backend.h"

namespace quor {

// Exit code of a scripted run that waits for input its script can never give.
constexpr int kExitScriptStuck = 6;

// Null with a one-line reason (no display, unreadable or bad script).
std::unique_ptr<Backend> MakeProgramBackend(bool headless, const std::string& scriptPath, std::string* error);

}  // namespace quor
