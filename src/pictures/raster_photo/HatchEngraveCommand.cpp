#include "pictures/raster_photo/HatchEngraveCommand.h"

#include <algorithm>
#include <string>

#include "clearing/PathSampling.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "pictures/raster_photo/HatchEngraveDialog.h"
#include "pictures/raster_photo/HatchEngraving.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "drawing/RedrawCommands.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefRotateMirror.h"
#include "relief/ToolEnvelope.h"
#include "shell/PLayerFiles.h"

namespace quor {

bool HatchEngraveCommand(f32& depth, i16 variant) {
    depth = 20;
    std::string work;
    WorkReliefName(work);
    if (!ReliefFileUsable(work)) {
        ShowErrorNumber(kMsgHatchNoData);
        return false;
    }
    RedrawDefault();
    u8 result = kHatchDialogOpen;
    HatchEngraveDialog(variant, result);
    if (result != kHatchDialogConfirmed) return false;
    HatchEngraveRun(depth, variant);
    depth = std::max(depth, 20.0f);
    return true;
}

void HatchEngraveRun(f32& depth, i16 variant) {
    depth = 20;
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    TToolRecord tool{};
    HatchToolFor(tool, p.ToolSlot);
    if (variant == 1) tool.VXY = p.HatchFeed;
    if (variant == 2) tool.FWi = 10.0f;
    if (!CheckHatchTool(tool)) return;
    ReliefIoState = 0;
    std::string work;
    WorkReliefName(work);
    const bool inverted = p.InvertPicture != 0;
    if (inverted) TransformRelief(work, kInvertHeights);
    if (ReliefIoState == 0) ToolEnvelopeRelief(work, kHatchEnvelopeFile, kEnvelopeDisk, tool.FrS, 0.0f, tool.FrK, tool.SnR);
    // The inverted picture goes back whatever the envelope did.
    if (inverted) {
        const i16 keep = ReliefIoState;
        RestoreReliefFromBak();
        if (keep > ReliefIoState) ReliefIoState = keep;
    }
    PathZSignMode = ZSignMode;
    TReliefHeader envelope{};
    if (ReliefIoState == 0) ReadReliefFileHeader(kHatchEnvelopeFile, envelope);
    if (ReliefIoState == 0) {
        // A tool without width at the picture's depth would flood the
        // strategies with lines: nothing is written then.
        TExtent3D extent{};
        ReliefExtentRecords(envelope, extent);
        if (!(HatchLineSpacing(tool, p.WidthPercent, extent.max.value - extent.min.value) >= kHatchSpacingMin)) {
            ShowErrorNumber(kMsgHatchNoData);
            GuardedDeleteFile(kHatchEnvelopeFile);
            TakeReliefResult();
            return;
        }
        WriteLayerHeader(tool, 0, WLayerTmpName(0));
    }
    THatchBuild b;
    b.letter = HatchMethodInfo(p.HatchMethod).letter;
    b.tolerance = HatchPathTolerance();
    b.lineAngle = p.LineAngle;
    b.levels = HatchLevelCount(ReliefIoState == 0 ? ReliefHeightRange(envelope) : 0.0f, p.ZStep);
    b.rampAngle = 90;
    b.widthPercent = p.WidthPercent;
    b.gradation = p.Gradation;
    b.variant = variant;
    b.lowerCutoff = p.LowerCutoff;
    b.upperCutoff = p.UpperCutoff;
    b.tool = tool;
    HatchEngraveBuildPaths(kHatchEnvelopeFile, WLayerTmpName(0), b);
    const i16 keep = ReliefIoState;
    GuardedDeleteFile(kHatchEnvelopeFile);
    ReliefIoState = std::max(keep, ReliefIoState);
    ReportReliefResult(TakeReliefResult());
}

}  // namespace quor
