// External programs without a shell: a command line is split by the Windows
// quoting rules (double quotes group, nothing else is special) into an
// argument vector, and the program is started directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

std::vector<std::string> SplitCommandLine(std::string_view line);

// Starts argv[0] (looked up on PATH when it has no slash; backslashes in it
// become slashes) with the arguments. The strings are Windows-1252 and are
// passed on as UTF-8. Returns the process id, or 0 with a reason in error.
i32 StartProcess(const std::vector<std::string>& argv, std::string* error = nullptr);
// The same in a working folder (system form; empty: the program's own).
i32 StartProcessIn(const std::vector<std::string>& argv, const std::string& workDir, std::string* error = nullptr);
// Blocks until the process ends; the exit code (128 + signal for a signal).
bool WaitProcess(i32 pid, i32& exitCode);
// True once the process has ended (then with its exit code); never blocks.
bool ProcessEnded(i32 pid, i32& exitCode);
// Collects the ends of processes started without waiting.
void ReapProcesses();

}  // namespace quor
