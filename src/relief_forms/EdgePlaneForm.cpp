/*
 * Fills a relief layer with a flat plane inside closed contours and can then stamp a profile along
 * their edges. FillEdgePlaneLayer loads the selection, adds a surrounding rectangle if asked,
 * fills the spans and sweeps last, so the edge is worked into a plane that already exists.
 * ComputeEdgePlane wraps this in opening and closing a layer, and CamError decides whether the
 * later steps run.
 */
#include "relief_forms/EdgePlaneForm.h"

#include <algorithm>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ProfileSweep.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"

namespace quor {

namespace {

// The closed rectangle around the contours' extent (widened by 0.01) and
// the relief's grid (its top one row step higher), appended as a contour.
void EpAppendFrame(std::vector<TVectorRecord>& records, const TExtent2D& extent, const TReliefRaster& layer) {
    const TReliefHeader& h = layer.header;
    f64 x1 = h.x0, y1 = h.y0;
    // The last grid line lies at count - 1 steps: with y0 = 0, dy = 0.1 and 101 rows it is 10.0,
    // and the extra step makes the top 10.1.
    f64 x2 = h.x0 + f64(h.dx) * (f64(h.columns) - 1), y2 = h.y0 + f64(h.dy) * (f64(h.rows) - 1) + h.dy;
    // With fewer than two records there is no contour to enclose, so the grid alone sets the
    // rectangle.
    if (records.size() >= 2) {
        x1 = std::min(x1, f64(extent.min.x) - 0.01);
        y1 = std::min(y1, f64(extent.min.y) - 0.01);
        x2 = std::max(x2, f64(extent.max.x) + 0.01);
        y2 = std::max(y2, f64(extent.max.y) + 0.01);
    }
    // Record 11 starts the contour and the 10s draw its sides; the fifth point repeats the first
    // to close it.
    records.push_back(MakeRecord(11, f32(x1), f32(y2)));
    records.push_back(MakeRecord(10, f32(x2), f32(y2)));
    records.push_back(MakeRecord(10, f32(x2), f32(y1)));
    records.push_back(MakeRecord(10, f32(x1), f32(y1)));
    records.push_back(MakeRecord(10, f32(x1), f32(y2)));
}

}  // namespace

void FillEdgePlaneLayer(TReliefRaster& layer, i32& rowIndex, u8 edge, u8 surround, f32 zp) {
    std::vector<TVectorRecord> records;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    records.resize(std::size_t(std::clamp<i32>(count, 0, i32(records.size()))));
    // Copied before the frame is appended, so that the sweep follows the contours and not the
    // rectangle.
    const std::vector<TVectorRecord> contours = records;
    if (surround != 0) EpAppendFrame(records, extent, layer);
    if (records.size() >= 4)
        WalkContourSpans(std::move(records), layer, rowIndex, [zp](f64, f64) { return f64(zp); }, false);
    ReliefProgressShow(0);
    // Also stops after an error in the span walk, so no edge is stamped on an incomplete plane.
    if (edge != 1 || CamError != 0 || contours.size() < 2) return;
    std::vector<TVectorRecord> along = contours;
    SweepStampRecords(along, i32(along.size()), extent, layer, rowIndex, 1, 0.0f, 1, 0);
}

void ComputeEdgePlane(u8 edge, TCombineMode mode, u8 surround, u8 option, f32 option2, f32 zp) {
    (void)option;
    (void)option2;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) FillEdgePlaneLayer(layer, rowIndex, edge, surround, zp);
    // Called even when opening or filling set CamError, so every opened layer is also closed.
    CloseLayer(layer, 0, mode);
}

void RunPlaneToolLayer(u8 edge, TCombineMode mode, u8 surround, u8 option, f32 option2, f32 zp) {
    ComputeEdgePlane(edge, mode, surround, option, option2, zp);
}

}  // namespace quor
