/*
 * Hands out the work, program and current directories as path strings, adding a closing backslash
 * only to the current one, even when its name comes back empty.
 */
#include "foundation/files/ParamPaths.h"

#include "foundation/base/ProgramDirs.h"
#include "platform/PascalFile.h"

namespace quor {

std::string CurrentDirWithSlash() {
    std::string d = sys::GetCurrentDir();
    if (d.empty() || d.back() != '\\') d += '\\';
    return d;
}

std::string WorkDirPath() { return WorkDir; }
std::string ProgramDirPath() { return ProgramDir; }
std::string DrivePrefix() { return "\\"; }

bool SystemFileExists(const std::string& name) { return sys::FileExists(name); }

}  // namespace quor
