/*
 * Fills a relief layer with the joints of a brick wall and merges it with the chosen mode.
 * ComputeWall opens the layer, lets FillWallLayer generate and sweep the joints, and closes it.
 */
#include "relief_forms/WallForm.h"

#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/PatternLines.h"

namespace quor {

void FillWallLayer(TReliefRaster& layer, i32& rowIndex, const std::string& profile, u8 ends, f32 zb, f32 angle,
                   f32 rowHeight, f32 brickLength) {
    std::vector<TVectorRecord> records;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    // Profile first, then joints, then the sweep: SweepPatternIntoContours receives neither of
    // them as an argument, so both must be ready before it. Fewer than two records make no
    // contour, and a failed step leaves the layer as opened.
    if (!PreparePatternProfile(profile, kWallStandardProfile) || count < 2) return;
    if (!GenerateWallJoints(kPatternLinesFile, extent, angle, rowHeight, brickLength)) return;
    SweepPatternIntoContours(layer, rowIndex, records, count, extent, ends, zb);
}

void ComputeWall(const std::string& profile, u8 ends, TCombineMode mode, u8 progress, f32 zb, f32 angle,
                 f32 rowHeight, f32 brickLength) {
    (void)progress;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) FillWallLayer(layer, rowIndex, profile, ends, zb, angle, rowHeight, brickLength);
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
