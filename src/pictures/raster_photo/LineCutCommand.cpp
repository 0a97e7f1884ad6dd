/*
 * Runs the line cut from the dialog to the finished layer file. RunLineCut checks the working
 * relief and shows the dialog, which stores the settings; LineCutRun reads them back, copies or
 * inverts the relief, writes the layer header and the flat pattern, and leaves sampling, grading
 * and levelling to SampleAndLevelPattern.
 */
#include "pictures/raster_photo/LineCutCommand.h"

#include <algorithm>
#include <string>

#include "clearing/PathSampling.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "pictures/raster_photo/LineCutDialog.h"
#include "pictures/raster_photo/LinePatternDisplay.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefRotateMirror.h"
#include "shell/PLayerFiles.h"
#include "toolpath/ToolTable.h"

namespace quor {

bool RunLineCut(f32& depth) {
    depth = kLineCutDepthMin;
    std::string work;
    WorkReliefName(work);
    if (!ReliefFileUsable(work)) {
        ShowErrorNumber(kMsgHatchNoData);
        return false;
    }
    u8 result = kLineCutDialogOpen;
    bool invert = false;
    LineCutDialog(result, invert);
    if (result != kLineCutDialogConfirmed) return false;
    LineCutRun(depth, invert);
    // A relief range of 3.2 is raised to 20, while 25 stays as it is.
    depth = std::max(depth, kLineCutDepthMin);
    return true;
}

void LineCutRun(f32& depth, bool invert) {
    depth = kLineCutDepthMin;
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    TToolRecord tool{};
    // Slots outside 0..199, the built-in hatch tool's 1001 among them, fall back to slot 0.
    GetTool(tool, p.ToolSlot >= 0 && p.ToolSlot <= 199 ? p.ToolSlot : 0);
    if (!CheckLineCutTool(tool)) return;
    ReliefIoState = 0;
    std::string work;
    WorkReliefName(work);
    // The negative, when asked for, is the sampled copy itself.
    if (invert) {
        TransformReliefRows(work, kLineCutRelief, kInvertHeights);
        // Inverting changes the heights, so the stored range is rescanned before the header is
        // read for the depth.
        if (ReliefIoState == 0) RescanReliefRange(kLineCutRelief);
    } else {
        CopyReliefFile(work, kLineCutRelief);
    }
    PathZSignMode = ZSignMode;
    // The header must come first, because the paths are appended behind it.
    WriteLayerHeader(tool, 0, WLayerTmpName(0));
    TReliefHeader header{};
    if (ReliefIoState == 0) ReadReliefFileHeader(kLineCutRelief, header);
    if (ReliefIoState == 0) {
        depth = ReliefHeightRange(header);
        WriteLinePattern(false, p, kLineCutPattern, f32(header.columns) * header.dx, f32(header.rows) * header.dy);
        THatchBuild b;
        b.tolerance = PathTolerance();
        b.levels = LineCutLevelCount(depth, p.ZStep);
        b.rampAngle = kLineCutRampAngle;
        b.gradation = p.Gradation;
        b.variant = 0;
        b.tool = tool;
        // Passing the full range as the scale grades against the whole relief, not just the
        // deepest point the lines met.
        SampleAndLevelPattern(kLineCutRelief, header, WLayerTmpName(0), b, depth);
    }
    // The larger state is kept, so the delete cannot hide an earlier error.
    const i16 keep = ReliefIoState;
    GuardedDeleteFile(kLineCutRelief);
    ReliefIoState = std::max(keep, ReliefIoState);
    ReportReliefResult(TakeReliefResult());
}

}  // namespace quor
