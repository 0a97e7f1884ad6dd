#include "foundation/base/ProgramDirs.h"

#include "platform/PascalFile.h"

namespace quor {

std::string ProgramDir;
std::string WorkDir;

void InitProgramDirs() {
    std::string cur = sys::GetCurrentDir();
    if (cur.empty() || cur.back() != '\\') cur += '\\';
    ProgramDir = cur;
    WorkDir = cur;
}

}  // namespace quor
