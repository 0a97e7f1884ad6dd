// The program and work directories in system form (backslashes, trailing
// backslash). Both are the run directory, the current directory at start.
#pragma once

#include <string>

namespace quor {

extern std::string ProgramDir;
extern std::string WorkDir;

void InitProgramDirs();

}  // namespace quor
