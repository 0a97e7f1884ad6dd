// The program and work directories in system form (backslashes, trailing
// backslash). Both are the run directory, the current directory at start.
#pragma once

#include <string>

namespace quor {

extern std::string ProgramDir;
extern std::string WorkDir;

void InitProgramDirs();

// The folder a user's own files start in (system form, trailing
// backslash): the XDG documents folder when it exists, else $HOME; empty
// when neither exists. The program directory is not the user's.
std::string UserDocumentsFolder();
// Whether folder (system form, with or without its trailing separator) is
// the program or the work directory.
bool IsProgramFolder(const std::string& folder);

}  // namespace quor
