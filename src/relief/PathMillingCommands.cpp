/*
 * Replaces the working relief with a new one that a path file has cut. MillPathFile works out the
 * extent, the z offset and the starting tool, and MillPathIntoRelief then backs up the old relief,
 * makes a zero grid, mills into a separate layer and combines the two. The backup has to come
 * before the new grid, as the failure paths restore from it. Steps report through CamError, and
 * aborted tells the caller the outcome.
 */
#include "relief/PathMillingCommands.h"

#include <string>

#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/CombineMode.h"
#include "relief/GreyReliefWindow.h"
#include "relief/PathMilling.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayers.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

constexpr f32 kPathMillMinSpan = 0.1f;  // mm, in x and in y
// One byte more than a single 13-byte vector record, so a file with just one record mills nothing.
constexpr i64 kPathMillMinFileBytes = 14;

}  // namespace

f32 PathMillResolutionFactor(u8 resolutionType) {
    switch (resolutionType) {
        case 0: return 0.25f;
        case 1: return 0.5f;
        case 3: return 2.0f;
        case 4: return 3.0f;
        case 5: return 4.0f;
        default: return 1.0f;
    }
}

void MillPathIntoRelief(u8 resolutionType, const TExtent3D& extent, const TToolRecord& tool,
                        std::string_view pathFile, f32 zOffset, i32 draw, bool& aborted) {
    aborted = false;
    MoveWorkReliefToBak();
    // Cleared after the backup, so that the tests below see only errors from making the grid and
    // opening the layer.
    CamError = 0;
    NewReliefFromExtent(extent, PathMillResolutionFactor(resolutionType));
    if (CamError != 0) {
        // No grid fits the extent: the old relief comes back untouched.
        aborted = true;
        RestoreReliefFromBak();
        return;
    }
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError != 0) {
        aborted = true;
        FreeLayer(layer);
        RestoreReliefFromBak();
        return;
    }
    MillPathFileIntoLayer(layer, tool, pathFile, rowIndex, extent, zOffset, true, aborted);
    if (!aborted) {
        // The layer holds cut depths as positive heights, so subtracting it from the zero relief
        // sinks the cuts below 0.
        CloseLayer(layer, -1, cmSub);
        ZoomToBox(ExtentTo2D(extent));
        if (draw > 0) DrawGreyRelief();
        return;
    }
    FreeLayer(layer);
    // After an Esc the user's relief comes back as it was: its header gets
    // nothing of the job (no z origin from the job's depth).
    if (CamError == 1) RestoreReliefFromBak();
}

void MillPathFile(std::string_view pathFile, bool keepExtent, u8 resolutionType, i32 draw, bool& aborted) {
    aborted = false;
    if (FileSizeOf(pathFile) < kPathMillMinFileBytes) return;
    TExtent3D extent{};
    FileExtent3D(std::string(pathFile), true, extent);
    // A lowest z of -3 gives an offset of 3: a point at -3 is milled at 0 and one at 2 at 5.
    const f32 zOffset = extent.min.value < 0 ? -extent.min.value : 0.0f;
    TToolRecord tool{};
    GetTool(tool, CurrentLayer);
    // Line-to records are cut at FEt, a depth the z values in the file need not reach.
    if (extent.max.value < tool.FEt) extent.max.value = tool.FEt;
    if (!keepExtent) {
        TExtent3D layout{};
        layout.min = MakeRecord(1, LayoutLimits.min.x, LayoutLimits.min.y, 0.0f);
        layout.max = MakeRecord(5, LayoutLimits.max.x, LayoutLimits.max.y, 0.0f);
        UnionExtent3D(extent, layout, extent);
    }
    const f64 width = f64(extent.max.x) - extent.min.x, height = f64(extent.max.y) - extent.min.y;
    // The negated tests also refuse NaN. They stand before MillPathIntoRelief, so the old relief
    // has not been moved yet.
    if (!(width >= kPathMillMinSpan) || !(height >= kPathMillMinSpan)) {
        aborted = true;
        return;
    }
    MillPathIntoRelief(resolutionType, extent, tool, pathFile, zOffset, draw, aborted);
}

}  // namespace quor
