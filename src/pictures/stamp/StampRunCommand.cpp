/*
 * Runs the stamp job from two entry points that differ in where the settings come from, the
 * correction dialog or the stored correction settings. Both collect the tools, the angle and the
 * source extent, then meet in one helper that times the run and does the finishing steps only
 * while CamError is not positive. The command expects the source file to be on disk already,
 * whereas the auto step loads it first.
 */
#include "pictures/stamp/StampRunCommand.h"

#include "drawing/ClosedAreas.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/view/ViewFurniture.h"
#include "pictures/stamp/StampEngraving.h"
#include "pictures/stamp/StampPaths.h"
#include "pictures/stamp/StampSource.h"
#include "shell/ShellToolServices.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrectionDialog.h"
#include "toolpath/WorkLayerCommands.h"
#include "ui/NumberFormat.h"

namespace quor {

namespace {

constexpr i16 kStampRedrawKind = 3;

void StampRunOver(const TStampTools& tools, f32 angle, const TExtent2D& extent, char raised, char vMode, char method,
                  f32 allowance, f32 band) {
    StartStopwatch();
    StampRun(tools, angle, extent, raised, vMode, method, allowance, band, FrameFileName(ViewOptions));
    if (CamError <= 0) FinishStampPaths();
}

}  // namespace

void FinishStampPaths() {
    CheckShortPieces();
    ShellToolServices.redrawFile(kStampSourceFile, kStampRedrawKind);
}

void StampRunCommand() {
    if (!StampSourcePresent()) {
        ShowErrorNumber(kMsgStampNoSource);
        return;
    }
    TCorrectionRows rows{};
    f32 angle = 0, widthLimit = 0, band = 0, allowance = 0;
    char method = 'Z', vMode = 'S', raised = 'E';
    if (!EditCorrectionSettings(rows, angle, widthLimit, band, allowance, method, vMode, raised, false)) {
        CamError = ceCancelled;
        return;
    }
    TStampTools tools;
    for (int i = 0; i < kStampTools; ++i) tools[i] = rows[std::size_t(i)];
    TExtent2D extent;
    FileExtentBusy(kStampSourceFile, true, extent);
    StampRunOver(tools, angle, extent, raised, vMode, method, allowance, band);
}

bool StampRunAuto() {
    CamError = 0;
    TExtent2D extent;
    LoadStampSource(extent);
    // A failed or refused load ends the step here with CamError left set; the result stays true
    // because it tells only that the step exists.
    if (CamError != 0) return true;
    const TCorrectionSettings s = ReadCorrectionSettings();
    TStampTools tools;
    BuildStampTools(s, tools);
    // The stored angle is in degrees and is turned into radians here, so 45 goes on as about
    // 0.785; the dialog's angle is passed on as it comes.
    StampRunOver(tools, f32(s.clearingAngle * kDegToRad), extent, s.direction, s.groundMode, s.method, s.tipOffset,
                 s.clearingWidth);
    return true;
}

}  // namespace quor
