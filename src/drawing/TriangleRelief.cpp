/*
 * Turns a file of triangles into a relief grid and wraps that for previews. The preview path reads
 * the file once for its extent, widens that to a square, then builds a flat grid and rasterizes
 * the same file into it. Success or failure of a build travels through the global CamError, not a
 * return value. The layer calls take their file from the global CurrentReliefFile, which is
 * redirected for the length of a build.
 */
#include "drawing/TriangleRelief.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/WorkFileNames.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/TriangleRaster.h"

namespace quor {

namespace {

// The layer protocol works on the session's working relief file; for the
// build it is pointed at the target file and put back afterwards.
class TrelTargetRelief {
public:
    // saved_ is filled before the body overwrites the global, and the destructor restores it on
    // early returns too.
    explicit TrelTargetRelief(std::string_view target) : saved_(CurrentReliefFile) {
        CurrentReliefFile = std::string(target);
    }
    ~TrelTargetRelief() { CurrentReliefFile = saved_; }
    TrelTargetRelief(const TrelTargetRelief&) = delete;
    TrelTargetRelief& operator=(const TrelTargetRelief&) = delete;

private:
    std::string saved_;
};

bool TrelFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value); }

}  // namespace

void BuildReliefFromTriangles(std::string_view triangleFile, const TExtent3D& extent, i32 rows, i32 columns,
                              f32 angleX, f32 angleY, f32 angleZ, std::string_view reliefFile) {
    CamError = 0;
    const f32 width = extent.max.x - extent.min.x, height = extent.max.y - extent.min.y;
    const f32 depth = extent.max.value - extent.min.value;
    // Written as !(width > 0) so that a NaN, which compares false, is refused as well. A depth of
    // 0 passes: a flat model still has an area to grid.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height) || !(depth >= 0) ||
        !std::isfinite(depth) || rows < 1 || columns < 1) {
        CamError = 1;
        return;
    }
    const f32 step = HeightStepForRange(depth);
    // Heights are counted in steps from the middle of the depth. With a depth of 10 and a step of
    // 0.01, n is 500: the model spans -500 to 500, and the background at -(n + 1) = -501 lies one
    // step below it. Both limits are stored as i16, so the step must be coarse enough for n + 1 to
    // fit.
    const i32 n = Round(f64(depth) / 2.0 / step);
    TReliefHeader header{};
    InitReliefHeader(header, rows, columns, i16(-(n + 1)), i16(n), width / f32(columns), height / f32(rows), step,
                     extent.min.x, extent.min.y, extent.min.value + depth / 2, "STL");
    // Has to stand before CreateFlatRelief and outlive CloseLayer, since neither is given a file
    // name.
    TrelTargetRelief target(reliefFile);
    if (!CreateFlatRelief(header, i16(-(n + 1)))) CamError = 1;
    if (CamError == 1) return;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) {
        TVectorRecord centre = MakeRecord(0, extent.min.x + width / 2, extent.min.y + height / 2,
                                          extent.min.value + depth / 2);
        // The angles go over in the order z, x, y and in radians, unlike this function's own
        // parameters.
        RasterizeTriangleFile(triangleFile, layer, centre, f32(angleZ * kDegToRad), f32(angleX * kDegToRad),
                              f32(angleY * kDegToRad), false);
    }
    // Also reached when OpenLayer reported an error and the triangles were skipped.
    CloseLayer(layer, -1, cmCopy);
}

void StlPreviewRelief(const TExtent3D& modelExtent, std::string_view triangleFile, std::string_view reliefFile) {
    const f32 cx = (modelExtent.min.x + modelExtent.max.x) / 2, cy = (modelExtent.min.y + modelExtent.max.y) / 2;
    const f32 cz = (modelExtent.min.value + modelExtent.max.value) / 2;
    // The larger side sets both directions: a model of 100 by 40 gives half = 54, so a square of
    // 108 by 108. The depth gets no margin.
    const f32 half = std::max(modelExtent.max.x - modelExtent.min.x, modelExtent.max.y - modelExtent.min.y) / 2 *
                     kStlPreviewMargin;
    const f32 halfDepth = (modelExtent.max.value - modelExtent.min.value) / 2;
    TExtent3D e{};
    e.min = MakeRecord(1, cx - half, cy - half, cz - halfDepth);
    e.max = MakeRecord(5, cx + half, cy + half, cz + halfDepth);
    BuildReliefFromTriangles(triangleFile, e, kStlPreviewGrid, kStlPreviewGrid, 0, 0, 0, reliefFile);
}

// On false the caller's extent is left unwritten, because it is first set at a usable corner.
bool TriangleFileExtent(std::string_view triangleFile, TExtent3D& extent) {
    TFile f;
    GuardedReset(f, triangleFile, i32(sizeof(TTriangleRecord)), 0);
    if (!f.IsOpen()) return false;
    // Only the records read are looked at: the block is not cleared first.
    const auto block = std::make_unique_for_overwrite<TTriangleRecord[]>(std::size_t(kTriangleReadBlock));
    bool any = false;
    for (;;) {
        i32 got = 0;
        GuardedBlockRead(f, block.get(), kTriangleReadBlock, got);
        for (i32 k = 0; k < got; ++k) {
            const TTriangleRecord& t = block[std::size_t(k)];
            if (!TrelFinite(t.corners[0]) || !TrelFinite(t.corners[1]) || !TrelFinite(t.corners[2])) continue;
            for (const TVectorRecord& c : t.corners) {
                // The first corner seeds both ends. Starting from zeros would pull the origin into
                // the extent of a model that lies away from it.
                if (!any) {
                    extent.min = MakeRecord(1, c.x, c.y, c.value);
                    extent.max = MakeRecord(5, c.x, c.y, c.value);
                    any = true;
                }
                extent.min.x = std::min(f32(extent.min.x), f32(c.x));
                extent.min.y = std::min(f32(extent.min.y), f32(c.y));
                extent.min.value = std::min(f32(extent.min.value), f32(c.value));
                extent.max.x = std::max(f32(extent.max.x), f32(c.x));
                extent.max.y = std::max(f32(extent.max.y), f32(c.y));
                extent.max.value = std::max(f32(extent.max.value), f32(c.value));
            }
        }
        // A short read marks the end. A file that fills its last block exactly takes one more
        // pass, which gets 0 records and stops here.
        if (got < kTriangleReadBlock) break;
    }
    GuardedClose(f);
    return any;
}

bool TrianglesToPreviewRelief(const std::string& triangleFile, const std::string& reliefFile) {
    TExtent3D extent{};
    const i16 savedIo = ReliefIoState;
    const i32 savedError = CamError;
    ReliefIoState = 0;
    bool ok = TriangleFileExtent(triangleFile, extent);
    if (ok) {
        StlPreviewRelief(extent, triangleFile, reliefFile);
        // Has to be worked out before CamError is put back below, or the outcome of the build
        // would be lost.
        ok = CamError == 0 && CheckReliefFile(reliefFile) == TReliefCheck::Ok;
    }
    // A preview leaves the session's error states as it found them.
    ReliefIoState = savedIo;
    CamError = savedError;
    return ok;
}

}  // namespace quor
