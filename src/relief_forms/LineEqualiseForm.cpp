/*
 * Fills the spans of the selected contours with heights that rise from zero at the contour to a
 * given level at a guide point or guide line. A cell's height depends on its distances to both,
 * shaped by one of three profiles. ComputeLineEqualisation opens a layer, has it filled and closes
 * it with the combine mode; the fill collects the contour segments first and then walks the spans.
 * With a step above 1 some columns are skipped and filled in afterwards.
 */
#include "relief_forms/LineEqualiseForm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/LayerGaps.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"

namespace quor {

namespace {

// The squared distance of (x, y) to the segment a-b when the foot of the
// perpendicular falls within it, else to b (or, with toNearer, to the
// nearer end).
f64 LeqSegmentDistance2(f64 x, f64 y, f64 ax, f64 ay, f64 bx, f64 by, bool toNearer) {
    // Stays with squares, so a search for the nearest segment needs one root at the end. Point (3,
    // 4) against (0, 0)-(10, 0) has t 0.3, foot (3, 0) and result 16.
    const f64 ux = bx - ax, uy = by - ay, len2 = ux * ux + uy * uy;
    if (len2 > 0) {
        const f64 t = ((x - ax) * ux + (y - ay) * uy) / len2;
        if (t >= 0 && t <= 1) {
            const f64 fx = ax + t * ux - x, fy = ay + t * uy - y;
            return fx * fx + fy * fy;
        }
    }
    const f64 db = (bx - x) * (bx - x) + (by - y) * (by - y);
    if (!toNearer) return db;
    return std::min(db, (ax - x) * (ax - x) + (ay - y) * (ay - y));
}

}  // namespace

// Rounds and limits before the cast; an infinite value or one that is not a number gives 1.
u8 LineEqualStepOf(f64 s) {
    return u8(std::isfinite(s) ? std::clamp<f64>(std::nearbyint(s), 1, kLineEqualStepMax) : 1);
}
i16 LineEqualProfileOf(f64 t) {
    return i16(std::isfinite(t) ? std::clamp<f64>(std::nearbyint(t), kLineEqualLinear, kLineEqualCubic) : 0);
}


void ReadLineEqualisationObject(i32 n, TCombineMode& mode, TGuidePoints& guide, u8& step, i16& profileType,
                                f32& level) {
    guide = TGuidePoints{TQ2RRecord{0, 0.0f, 0.0f}, TQ2RRecord{0, 0.0f, 0.0f}};
    ReadLinieaProps(n, mode, guide, step, profileType, level);
    step = LineEqualStepOf(step);
    profileType = LineEqualProfileOf(profileType);
    // The second guide point counts only when the first is set and at least 0.001 away; otherwise
    // kind 0 makes the fill use a point guide.
    guide[1].kind = guide[0].kind != 0 && std::hypot(f64(guide[1].x) - guide[0].x, f64(guide[1].y) - guide[0].y) >= 0.001
                        ? 10
                        : 0;
}

// h is the distance to the contour, g to the guide: the height is 0 at h 0 and zt at g 0. With h
// 1, g 3 and zt 10, linear gives 2.5, parabolic 4.375 and cubic 1.5625.
f64 LineEqualHeight(f64 h, f64 g, i16 profileType, f64 zt) {
    const f64 t = h + g;
    if (!(t > 0)) return 0;
    switch (profileType) {
    case kLineEqualParabolic: {
        const f64 w = g / t;
        return (1 - w * w) * zt;
    }
    case kLineEqualCubic: {
        const f64 w = h / t;
        return (3 * w * w * (1 - w) + w * w * w) * zt;
    }
    default: return h > 0 ? h / t * zt : 0.0;
    }
}

void FillLineEqualisationLayer(TReliefRaster& layer, i32& rowIndex, const TGuidePoints& guide, u8 step,
                               i16 profileType, f32 level) {
    std::vector<TVectorRecord> records;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    records.resize(std::size_t(std::clamp<i32>(count, 0, i32(records.size()))));
    FillLineEqualisationRecords(std::move(records), layer, rowIndex, guide, step, profileType, level);
}

void FillLineEqualisationRecords(std::vector<TVectorRecord> records, TReliefRaster& layer, i32& rowIndex,
                                 const TGuidePoints& guide, u8 step, i16 profileType, f32 level) {
    const i32 s = LineEqualStepOf(step);
    const i16 profile = LineEqualProfileOf(profileType);
    const i32 count = i32(records.size());
    // Has to precede the collection below, which takes only draws of kind 10.
    ArcPointsToLinePoints(records.data(), count);
    // The draw segments the distance to the contours is measured to.
    std::vector<std::array<f64, 4>> segments;
    for (i32 k = 1; k < count; ++k)
        if (records[std::size_t(k)].kind == 10)
            segments.push_back({records[std::size_t(k - 1)].x, records[std::size_t(k - 1)].y,
                                records[std::size_t(k)].x, records[std::size_t(k)].y});
    const f64 g1x = guide[0].x, g1y = guide[0].y;
    const bool line = guide[1].kind != 0;
    // A point guide becomes a segment whose ends coincide, which LeqSegmentDistance2 answers with
    // the distance to that point.
    const f64 g2x = line ? f64(guide[1].x) : g1x, g2y = line ? f64(guide[1].y) : g1y;
    const f64 dx = layer.header.dx, dz = layer.header.dz, x0 = layer.header.x0;
    const i32 columns = layer.Columns();
    // The records are moved away here, so segments has to be complete by now.
    WalkContourSpanRanges(std::move(records), layer, rowIndex, [&](const TFormSpan& sp) {
        for (i32 i = sp.first; i <= sp.last; ++i) {
            // Besides the multiples of s, the two outermost columns at each end are computed: with
            // s 4 and span 10 to 20 these are 10, 11, 12, 16, 19 and 20.
            if (s > 1 && i % s != 0 && i > sp.first + 1 && i < sp.last - 1) continue;
            const f64 x = x0 + f64(i) * dx, y = sp.scanY;
            // A squared limit, so a contour farther away than 10000 counts as 10000.
            f64 best = 1e8;
            for (const auto& g : segments) best = std::min(best, LeqSegmentDistance2(x, y, g[0], g[1], g[2], g[3], false));
            const f64 h = std::sqrt(best);
            const f64 gd = std::sqrt(LeqSegmentDistance2(x, y, g1x, g1y, g2x, g2y, true));
            StoreFormHeight(sp.row, i, columns, LineEqualHeight(h, gd, profile, level), dz, true);
        }
    });
    if (s > 1) FillRowGaps(layer, s);
}

void ComputeLineEqualisation(TCombineMode mode, bool, const TGuidePoints& guide, u8 step, i16 profileType,
                             f32 level) {
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) FillLineEqualisationLayer(layer, rowIndex, guide, step, profileType, level);
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
