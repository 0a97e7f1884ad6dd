#include "pictures/stamp/ProfilePathCommand.h"

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "pictures/stamp/ProfilePath.h"
#include "pictures/stamp/StampPaths.h"
#include "pictures/stamp/StampSource.h"
#include "relief/FlankProfileEditor.h"
#include "shell/ShellToolServices.h"
#include "toolpath/CamInput.h"
#include "ui/NumberFormat.h"

namespace quor {

void ProfilePathCommand() {
    if (!StampSourcePresent()) {
        ShowErrorNumber(kMsgStampNoSource);
        return;
    }
    CamError = 0;
    i16 result = 0;
    f64 shape = 1.0;
    FlankProfileEditor(result, shape, 0);
    if (result == 3) return;
    StartStopwatch();
    CamInputServices.drawViewBackground();
    ProfilePathRun(f32(shape));
    ShellToolServices.redrawFile(kStampSourceFile, 3);
}

}  // namespace quor
