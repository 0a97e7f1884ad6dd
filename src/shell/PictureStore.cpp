/*
 * Packs the folder of whatever file the user picks; the file itself just tells which folder is
 * meant, and an empty choice leaves everything untouched.
 */
#include "shell/PictureStore.h"

#include "foundation/base/ProgramDirs.h"
#include "foundation/base/StandIns.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/PictureArchive.h"

namespace quor {

QUOR_SEAM(Toolkit, SelectFileHook, SelectFileProc);

void BuildPictureArchive() {
    std::string chosen;
    SelectFileHook(WorkDir, ".*", 0, 0, chosen);
    if (chosen.empty()) return;
    const std::string folder = FileDirOf(chosen);
    PackPictureFolder(folder, folder + kUserPictureArchive);
}

}  // namespace quor
