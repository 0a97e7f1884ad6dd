// The directories the parameter defaults name, as system paths (backslashes,
// no drive, trailing backslash).
#pragma once

#include <string>

namespace quor {

std::string WorkDirPath();
std::string ProgramDirPath();
std::string CurrentDirWithSlash();
// The drive prefix of a path: paths have no drive here, so the root.
std::string DrivePrefix();
// True when the file exists (a directory search, any attributes).
bool SystemFileExists(const std::string& name);

}  // namespace quor
