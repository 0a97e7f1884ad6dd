/*
 * Builds a relief dome over the selected contours, with an edge that follows a profile near their
 * lines. FitBallEllipse finds centre and radii for a height already set in TBallSurface, and
 * BallSetHeight changes that height while keeping the base. ComputeBallSurface opens a layer, has
 * it filled from the selection and the edge profile, and closes it with the combine mode. The dome
 * formula needs radii above the height, which BallRaiseRadii sees to after a fit or a change of
 * height.
 */
#include "relief_forms/BallSurfaceForm.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "relief/HeightProfiles.h"
#include "relief/LayerGaps.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"

namespace quor {

namespace {

// Three degrees, rounded up: 30 steps reach just past the y axis, so a ray straight up still meets
// the last segment in BfHit.
constexpr f64 kBfAngleStep = 0.05235988;
constexpr i32 kBfQuarterPoints = 31;
constexpr i32 kBfGapCells = 3;

bool BfIn(f32 v, f32 low, f32 high) { return std::isfinite(v) && v >= low && v <= high; }

// The distance from the origin along the ray through p to the first of the
// quarter ellipse's segments it meets (0 for none).
f64 BfHit(const std::vector<std::pair<f64, f64>>& quarter, f64 px, f64 py) {
    for (std::size_t k = 0; k + 1 < quarter.size(); ++k) {
        const f64 ax = quarter[k].first, ay = quarter[k].second;
        const f64 ex = quarter[k + 1].first - ax, ey = quarter[k + 1].second - ay;
        // t p = a + u e.
        const f64 den = px * ey - py * ex;
        if (den == 0) continue;
        // Crossing both sides with p removes t. For p = (1, 1) and the segment from (1, 0) to (0,
        // 1), den is 2, u is 0.5 and the hit is (0.5, 0.5), 0.707 from the origin.
        const f64 u = (ax * py - ay * px) / den;
        if (u < 0 || u > 1) continue;
        const f64 hx = ax + u * ex, hy = ay + u * ey;
        if (hx * px + hy * py < 0) continue;
        return std::hypot(hx, hy);
    }
    return 0;
}

struct TBfSegment {
    f64 x1, y1, x2, y2;
};

// The squared distance to the nearest draw segment, starting from start.
f64 BfNearest(const std::vector<TBfSegment>& segments, f64 x, f64 y, f64 start) {
    f64 best = start;
    for (const TBfSegment& s : segments) {
        const f64 ex = s.x2 - s.x1, ey = s.y2 - s.y1;
        const f64 len = ex * ex + ey * ey;
        f64 d = 0;
        const f64 t = len > 0 ? ((x - s.x1) * ex + (y - s.y1) * ey) / len : -1;
        if (t >= 0 && t <= 1) {
            const f64 fx = s.x1 + t * ex - x, fy = s.y1 + t * ey - y;
            d = fx * fx + fy * fy;
        } else {
            const f64 ax = s.x1 - x, ay = s.y1 - y, bx = s.x2 - x, by = s.y2 - y;
            d = std::min(ax * ax + ay * ay, bx * bx + by * by);
        }
        best = std::min(best, d);
    }
    return best;
}

}  // namespace

// A type missing from the menu moves to the first entry with a number not below it, or to gtCubic
// when there is none.
u8 BallGradientType(i32 t) {
    if (t == gtParabola7) return gtParabola;
    for (TGradientType g : GradientTypeMenuEntries())
        if (i32(g) >= t) return g;
    return gtCubic;
}

TBallSurfaceDefaults ReadBallSurfaceDefaults() {
    TBallSurfaceDefaults r{};
    ReadParamRecord(kBallSurfaceRecord, &r, i32(sizeof r));
    // Fallback values: the numbers and the gradient type are checked one by one, so a bad one
    // leaves the others in use. The flag and the mode are taken as stored.
    TBallSurfaceDefaults d{1.0f, 1.0f, 0.0f, gtRadius, 1, cmAdd};
    const f32 h = r.height, w = r.width, b = r.baseHeight;
    if (BfIn(h, kBallValueMin, kBallValueMax)) d.height = h;
    if (BfIn(w, kBallValueMin, kBallValueMax)) d.width = w;
    if (std::isfinite(b)) d.baseHeight = b;
    const std::vector<TGradientType> types = GradientTypeMenuEntries();
    if (std::find(types.begin(), types.end(), r.gradientType) != types.end()) d.gradientType = r.gradientType;
    d.flag = r.flag;
    d.mode = r.mode;
    return d;
}

void WriteBallSurfaceDefaults(const TBallSurface& s) {
    TBallSurfaceDefaults r{s.h, s.w, s.b, s.t, s.f, s.mode};
    WriteParamRecord(kBallSurfaceRecord, &r, i32(sizeof r));
}

f32 BallEdgeWidth(f64 m) {
    if (m <= 1) return 0.2f;
    if (m <= 2) return 0.3f;
    if (m <= 5) return 0.5f;
    if (m <= 10) return 0.8f;
    if (m <= 20) return 1.3f;
    if (m <= 50) return 2.0f;
    return 3.0f;
}

// Folds the records of kinds 10 and 12 into the first quadrant and scales a quarter ellipse with
// half axes 1 and height / width until the farthest one fits. The chords lie just inside the true
// ellipse, so the scale errs upwards. On false, s is unchanged.
bool FitBallEllipse(const std::vector<TVectorRecord>& records, const TExtent2D& extent, TBallSurface& s) {
    const f64 width = f64(extent.max.x) - extent.min.x, height = f64(extent.max.y) - extent.min.y;
    const f64 h = s.h;
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height) || !(h > 0) ||
        !std::isfinite(h))
        return false;
    const f64 cx = (f64(extent.min.x) + extent.max.x) / 2, cy = (f64(extent.min.y) + extent.max.y) / 2;
    const f64 r = height / width;
    std::vector<std::pair<f64, f64>> quarter;
    for (i32 k = 0; k < kBfQuarterPoints; ++k)
        quarter.emplace_back(std::cos(k * kBfAngleStep), r * std::sin(k * kBfAngleStep));
    f64 scale = 1;
    for (const TVectorRecord& rec : records) {
        if (rec.kind != 10 && rec.kind != 12) continue;
        const f64 px = std::fabs(f64(rec.x) - cx), py = std::fabs(f64(rec.y) - cy);
        const f64 len = std::hypot(px, py);
        if (!(len > 0) || !std::isfinite(len)) continue;
        const f64 hit = BfHit(quarter, px, py);
        if (hit > 0 && len > hit) scale = std::max(scale, len / hit);
    }
    const f64 ax = scale, ay = r * scale;
    // Radius of a circle whose cap of height h has half width ay: ay = 4 and h = 2 give (16 + 4) /
    // 4 = 5, and with ax = 8, rx is 10. If h exceeds ay the result falls below h, and
    // BallRaiseRadii lifts it.
    const f64 ry = (ay * ay + h * h) / (2 * h);
    const f64 rx = ry * ax / ay;
    s.cx = f32(cx);
    s.cy = f32(cy);
    s.rx = f32(rx);
    s.ry = f32(ry);
    s.w = BallEdgeWidth(std::min(rx, ry));
    BallRaiseRadii(s);
    return true;
}

void BallBaseAxes(const TBallSurface& s, f64& ax, f64& ay) {
    const f64 ry = s.ry, h = std::fabs(f64(s.h));
    const f64 q = ry * ry - (ry - h) * (ry - h);
    ay = q > 0 ? std::sqrt(q) : 0;
    ax = ry > 0 ? ay * s.rx / ry : 0;
}

void BallSetHeight(TBallSurface& s, f32 h) {
    if (!std::isfinite(h)) return;
    f64 ax = 0, ay = 0;
    // The base must be read before s.h changes, since it depends on the old height.
    BallBaseAxes(s, ax, ay);
    s.h = std::clamp(h, kBallValueMin, kBallValueMax);
    if (ay > 0 && std::isfinite(ay) && std::isfinite(ax)) {
        const f64 ry = (ay * ay + f64(s.h) * s.h) / (2 * f64(s.h));
        s.ry = f32(ry);
        s.rx = f32(ry * ax / ay);
    }
    BallRaiseRadii(s);
}

void BallRaiseRadii(TBallSurface& s) {
    const f32 least = s.h + 0.001f;
    if (s.rx < least) s.rx = least;
    if (s.ry < least) s.ry = least;
}

f64 BallDomeHeight(const TBallSurface& s, f64 x, f64 y) {
    const f64 ry = s.ry;
    // Scaling x by ry / rx turns the ellipsoid into a sphere whose centre lies ry - h below the
    // base. With rx = 10, ry = 5 and h = 2 the top is 5 - 3 = 2, and 8 from the centre along x, u
    // = 4 gives 3 - 3 = 0.
    const f64 u = (x - s.cx) * ry / s.rx, v = y - s.cy;
    const f64 q = u * u + v * v;
    if (q >= ry * ry) return 0;
    return std::max(0.0, std::sqrt(ry * ry - q) - (ry - s.h));
}

bool BallSurfaceComputes(const TBallSurface& s) {
    const f32 values[] = {s.h, s.w, s.b, s.cx, s.cy, s.rx, s.ry};
    for (f32 v : values)
        if (!std::isfinite(v)) return false;
    return s.h >= kBallComputeMin && s.rx >= kBallComputeMin && s.ry >= kBallComputeMin;
}

void RasteriseBallSurface(const TBallSurface& s, const std::vector<TVectorRecord>& records, const TProfileCurve& edge,
                          TReliefRaster& layer, i32& rowIndex) {
    if (!BallSurfaceComputes(s) || !layer.rowTable) return;
    const f64 le = f64(edge.length) * s.w, step = f64(edge.step) * s.w;
    std::vector<TBfSegment> segments;
    for (std::size_t k = 1; k < records.size(); ++k)
        if (records[k].kind == 10)
            segments.push_back({records[k - 1].x, records[k - 1].y, records[k].x, records[k].y});
    const TReliefHeader& hd = layer.header;
    // The search starts beyond le, so a cell with no line near it, or a selection without lines,
    // gets the edge's end height.
    const f64 dz = hd.dz, start = (le + 1) * (le + 1);
    auto cell = [&](const TFormSpan& span, i32 j) {
        const f64 x = f64(hd.x0) + f64(j) * hd.dx, y = span.rowY;
        const f64 d = std::sqrt(BfNearest(segments, x, y, start));
        f64 p = edge.endHeight;
        if (d < le && step > 0) {
            const f64 k = std::trunc(d / step);
            p = edge.samples[std::size_t(std::clamp(k, 0.0, f64(kProfileSampleCount - 1)))];
        }
        StoreFormHeight(span.row, j, hd.columns, p * BallDomeHeight(s, x, y) + s.b, dz, true);
    };
    WalkContourSpanRanges(records, layer, rowIndex, [&](const TFormSpan& span) {
        // Two columns at either end of the range and the even ones are computed: for 3 to 9 these
        // are 3, 4, 6, 8 and 9. Columns 5 and 7 are left for FillRowGaps.
        for (i32 j = span.first; j <= span.last; ++j)
            if (j % 2 == 0 || j <= span.first + 1 || j >= span.last - 1) cell(span, j);
    });
    if (CamError == 0) FillRowGaps(layer, kBfGapCells);
}

void FillBallSurfaceLayer(const TBallSurface& s, TReliefRaster& layer, i32& rowIndex) {
    if (!BallSurfaceComputes(s) || !layer.rowTable) return;
    StandardProfileToWork2(BallGradientType(s.t), 1.0f, 0.0f);
    auto edge = std::make_unique<TProfileCurve>();
    LoadProfileCurve(kProfileEditorFile, edge->samples, edge->length, edge->step, edge->endHeight);
    std::vector<TVectorRecord> records;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    // The clamp keeps resize from growing the vector or taking a negative count.
    records.resize(std::size_t(std::clamp<i32>(count, 0, i32(records.size()))));
    RasteriseBallSurface(s, records, *edge, layer, rowIndex);
}

void ComputeBallSurface(u8 t, u8 f, TCombineMode mode, f32 h, f32 w, f32 b, f32 cx, f32 cy, f32 rx, f32 ry,
                        u8 progress) {
    (void)progress;
    const TBallSurface s{h, t, f, w, b, cx, cy, rx, ry, mode};
    if (!BallSurfaceComputes(s)) return;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) FillBallSurfaceLayer(s, layer, rowIndex);
    // Runs even when opening or filling the layer set CamError.
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
