// Starting external programs. A command line is split by the Windows quoting
// rules and started without a shell; the argument-vector overloads serve
// callers that build lines from file names. A program that cannot start is
// reported in a box.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

void RunProgram(const std::string& commandLine);
void RunProgram(const std::vector<std::string>& argv);
void RunProgramAndWait(const std::string& commandLine, i16 wait);
void RunProgramAndWait(const std::vector<std::string>& argv, i16 wait);
bool RunProcessAndWait(const std::string& commandLine, bool hidden);
// With the exit code of the ended process (-1 when it did not start).
bool RunProcessAndWait(const std::vector<std::string>& argv, bool hidden, i32* exitCode = nullptr);

// Message text of the report of a program that could not be started.
constexpr i16 kMsgProgramNotStarted = 9950;

}  // namespace quor
