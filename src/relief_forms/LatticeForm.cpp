/*
 * Fills a lattice layer from the selected contours: their records and extent are loaded, strands
 * covering that extent are generated into the pattern lines file, and the profile is swept along
 * them into the layer. ComputeLattice opens a layer, has it filled this way and closes it with the
 * combine mode.
 */
#include "relief_forms/LatticeForm.h"

#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/PatternLines.h"

namespace quor {

void FillLatticeLayer(TReliefRaster& layer, i32& rowIndex, u8 smoothing, const std::string& profile, u8 ends,
                      f32 zb, f32 width, f32 strandHeight, f32 angle, f32 pitch) {
    std::vector<TVectorRecord> records;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    // With fewer than two records there is no line to clip against, so the layer stays as opened.
    if (!PreparePatternProfile(profile, kLatticeStandardProfile) || count < 2) return;
    if (!GenerateLatticeStrands(kPatternLinesFile, extent, smoothing, width, strandHeight, angle, pitch)) return;
    SweepPatternIntoContours(layer, rowIndex, records, count, extent, ends, zb);
}

void ComputeLattice(u8 smoothing, const std::string& profile, u8 ends, u8 progress, TCombineMode mode, f32 zb,
                    f32 width, f32 strandHeight, f32 angle, f32 pitch) {
    (void)progress;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    // A failed open skips only the filling; CloseLayer still runs.
    if (CamError == 0)
        FillLatticeLayer(layer, rowIndex, smoothing, profile, ends, zb, width, strandHeight, angle, pitch);
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
