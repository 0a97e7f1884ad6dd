/*
 * Shapes a relief layer from a series of growing offsets of the selected contours, each drawn at
 * the height the profile has at that distance. PrepareCourseContours rewrites the selection file
 * in the wanted direction, and FillContourCourseLayer reads that file, so the preparation has to
 * come first. Offsets pass through a work file that is emptied for each distance and rasterised by
 * CcoDrawOffsets. Cells left between neighbouring offsets are closed at the end by FillRowGaps.
 */
#include "relief_forms/ContourCourseForm.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "cycles/ContourDirection.h"
#include "cycles/ContourThinning.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "relief/HeightProfiles.h"
#include "relief/LayerGaps.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/CharProjectionForm.h"
#include "relief_forms/ReliefFormFrame.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrectionInterface.h"

namespace quor {

namespace {

constexpr f64 kCcoSharpDegrees = 170, kCcoRoundDegrees = 10;
constexpr i32 kCcoFileErrFirst = 1001, kCcoFileErrLast = 1011;

// Draws the offset contours of VekAR10.TMP into the layer with the value of
// height h (mm), each segment walked cell by cell along its longer axis.
void CcoDrawOffsets(TReliefRaster& layer, f64 h) {
    std::vector<TVectorRecord> records;
    if (!ReadRecordFile(kCourseOffsetFile, records)) return;
    const TReliefHeader& hd = layer.header;
    const f64 dx = hd.dx, dy = hd.dy, dz = hd.dz, x0 = hd.x0, y0 = hd.y0;
    const i32 columns = layer.Columns(), rows = layer.Rows();
    const auto set = [&](f64 x, f64 y) {
        const f64 col = std::nearbyint((x - x0) / dx), row = std::nearbyint((y - y0) / dy);
        // Points beside the grid are normal, as offsets may run past it. The negated form also
        // rejects NaN before the conversion to an integer.
        if (!(col >= 0 && col < columns && row >= 0 && row < rows)) return;
        StoreFormHeight(layer.Row(i32(row)), i32(col), columns, h, dz, true);
    };
    for (std::size_t k = 1; k < records.size(); ++k) {
        const TVectorRecord &p = records[k - 1], &q = records[k];
        if (q.kind != 10 || (p.kind != 10 && p.kind != 11)) continue;
        const f64 px = std::nearbyint(p.x / dx) * dx, py = std::nearbyint(p.y / dy) * dy;
        const f64 qx = std::nearbyint(q.x / dx) * dx, qy = std::nearbyint(q.y / dy) * dy;
        if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(qx) || !std::isfinite(qy)) continue;
        // Only the first point of a contour is set here; every later segment starts where the
        // previous one ended, and that cell is already drawn.
        if (p.kind == 11) set(px, py);
        const f64 ex = qx - px, ey = qy - py;
        const bool alongX = std::fabs(ex) > std::fabs(ey);
        const f64 span = alongX ? std::fabs(ex) / dx : std::fabs(ey) / dy;
        if (!(span > 0)) continue;
        // The limit keeps the loop finite for absurdly long segments.
        const f64 n = std::trunc(std::min(span, 1e7));
        // Dividing into n + 1 parts keeps each step at or below one cell along the longer axis. A
        // span of 5 cells gives six steps of 5/6 cell, so no cell along that axis is skipped.
        for (f64 i = 1; i <= n + 1; i += 1) set(px + i / (n + 1) * ex, py + i / (n + 1) * ey);
    }
}

}  // namespace

void PrepareCourseContours(u8 side) {
    CopyThinnedVectorFile(kObjectSelectionFile, kCourseThinFile, 0, 0.01f, 12.0f, 1.0f, 0.0001f);
    // The selection is emptied only after its thinned copy exists, because the next call appends
    // the oriented contours to it.
    CreateEmptyFile(kObjectSelectionFile);
    AppendContoursOriented(kCourseThinFile, kObjectSelectionFile, 0, 0, 0);
    if (side == 0) ReverseContours(kObjectSelectionFile, -1);
}

void FillContourCourseLayer(const std::string& profileName, u8 corner, f32 baseHeight, TReliefRaster& layer,
                            i32& rowIndex) {
    (void)rowIndex;
    if (!CharProfilePresent(profileName)) {
        CamError = kCourseNothing;
        return;
    }
    auto profile = std::make_unique<TProfileCurve>();
    TProfileCurve& p = *profile;
    LoadProfileCurveParts(profileName, p.samples, p.length, p.endHeight, p.step);
    // Offsets are half of the smaller cell size apart. With dx 0.1 and dy 0.2 the distances are
    // 0.0125, 0.0625, 0.1125 and so on, and a profile of length 0.1 ends after the second.
    const f64 inc = std::min(f64(layer.header.dx), f64(layer.header.dy)) / 2;
    f64 d = inc / 4;
    const f64 length = std::isfinite(p.length) ? f64(p.length) : 0.0;
    if (FileSizeOf(kObjectSelectionFile) >= 40 && inc >= 0.0001 && std::isfinite(inc)) {
        // Corner 1 selects the angle of 170 degrees, any other value the one of 10 degrees; the
        // correction takes it in radians.
        const f64 angle = (corner == 1 ? kCcoSharpDegrees : kCcoRoundDegrees) * std::numbers::pi / 180;
        TExtent2D extent{};
        FileExtentBusy(kObjectSelectionFile, true, extent);
        // Offsets further out than this lie wholly beside the grid: a
        // profile longer than that draws nothing more, and the correction
        // is asked for no more than that.
        const TReliefHeader& h = layer.header;
        const f64 reach = std::hypot(f64(h.columns) * h.dx + std::fabs(f64(extent.max.x) - extent.min.x),
                                     f64(h.rows) * h.dy + std::fabs(f64(extent.max.y) - extent.min.y)) +
                          std::fabs(f64(extent.min.x) - h.x0) + std::fabs(f64(extent.min.y) - h.y0);
        const f32 tolerance = CorrectionTolerance(extent, f32(std::min(length, reach)));
        RadiusCorrectFile(kObjectSelectionFile, 1, tolerance, f32(angle), f32(std::numbers::pi));
        // Zero and negative codes let the loop go on and are reset before each offset. A positive
        // code from the call above prevents even the first one.
        while (CamError <= 0) {
            CamError = 0;
            CreateEmptyFile(kCourseOffsetFile);
            RadiusCorrectToFile("VekAR9", kCourseOffsetFile, 1, tolerance, f32(d), 0.0f, 1, -1, 1);
            // No offset contour at this distance: the area is used up.
            if (FileSizeOf(kCourseOffsetFile) < 26 && !(CamError >= kCcoFileErrFirst && CamError <= kCcoFileErrLast)) {
                CamError = 0;
                break;
            }
            if (CamError > 0) break;
            CcoDrawOffsets(layer, CharProfileHeight(p, d) + baseHeight);
            if (ReliefEscPressed()) CamError = 1;
            d += inc;
            // The second test is negated so that a NaN reach ends the loop as well.
            if (d > length || !(d <= reach)) break;
        }
    }
    if (CamError > 0) {
        ReportCamError();
        // Reported and cleared here, so an interrupted run still closes its gaps and
        // ComputeContourCourse merges the offsets drawn so far.
        CamError = 0;
    }
    FillRowGaps(layer, 3);
}

void ComputeContourCourse(const std::string& profileName, u8 corner, bool, f32 baseHeight, TCombineMode mode) {
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) FillContourCourseLayer(profileName, corner, baseHeight, layer, rowIndex);
    CloseLayer(layer, 0, mode);
    // This code comes from a profile that was already reported, so it must not reach the caller as
    // a further error.
    if (CamError == kCourseNothing) CamError = 0;
}

}  // namespace quor
