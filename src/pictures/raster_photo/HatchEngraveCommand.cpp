#include "pictures/raster_photo/HatchEngraveCommand.h"

#include <algorithm>
#include <cmath>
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
#include "relief/ToolHeights.h"
#include "shell/PLayerFiles.h"

namespace quor {

namespace {

// The envelope's cutter reaches as far as the tool's profile does at the
// picture's depth. One narrower than half the grid's diagonal may stand
// between the grid points touching none: the pattern then follows the blend
// of the picture's nodes, the surface such a point-like cutter follows.
bool HatchExactCutterRadius(const std::string& picture, const TToolRecord& tool, f32& radius) {
    TReliefHeader h{};
    ReadReliefFileHeader(picture, h);
    if (ReliefIoState != 0) return false;
    const f32 depth = f32((f64(h.zmax) - f64(h.zmin)) * f64(h.dz));
    radius = ToolReachRadius(depth, tool.FrS, 0.0f, tool.FrK, tool.SnR);
    const f64 half = 0.5 * std::hypot(f64(h.dx), f64(h.dy));
    return std::isfinite(radius) && std::isfinite(half) && f64(radius) >= half;
}

}  // namespace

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
    // The paths take the exact tip heights of the envelope's cutter over
    // the picture (inverted as the envelope saw it).
    TToolHeights exact;
    f32 radius = 0;
    if (ReliefIoState == 0 && HatchExactCutterRadius(work, tool, radius))
        LoadToolHeights(work, tool.FrS, 0.0f, tool.FrK, radius, exact);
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
    if (exact.Loaded()) b.exact = &exact;
    HatchEngraveBuildPaths(kHatchEnvelopeFile, WLayerTmpName(0), b);
    const i16 keep = ReliefIoState;
    GuardedDeleteFile(kHatchEnvelopeFile);
    ReliefIoState = std::max(keep, ReliefIoState);
    ReportReliefResult(TakeReliefResult());
}

}  // namespace quor
