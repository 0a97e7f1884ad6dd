/*
 * Turns closed contours into a relief layer whose height follows a height profile over the
 * distance from the contours. RunProfileGradient opens a layer, ComputeProfileGradientLayer loads
 * the profile from the work file, and BuildProfileGradient prepares a TGradientSource suited to
 * the distance method. ScanGradientRows then goes down the rows, pairs the contour crossings into
 * spans and asks GradientHeightAt for the height at each computed column. Gap filling and
 * smoothing follow, and CloseLayer ends the run. CamError is the shared stop signal:
 * BuildProfileGradient resets it, Esc or failed sampling sets it, and the later steps check it
 * before they go on.
 */
#include "relief_tools/ProfileGradient.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "foundation/base/CamState.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ParamStore.h"
#include "relief/LayerGaps.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"

namespace quor {

namespace {

// These values are what TGradientSource::mode holds. GradientHeightAt handles the last one in its
// default branch, so a new mode needs its own case there.
constexpr i32 kPgModeSegments = 0, kPgModePoints = 1, kPgModeAverage = 2, kPgModeInverse = 3;

// Rounding of the gradient: to the nearest integer, halves to even.
inline f64 PgRound(f64 v) { return std::nearbyint(v); }

// Squared distance to the segment a-b: the foot of the perpendicular when
// it lies on the segment, else the segment's end point.
inline f64 PgSegmentDist2(const TVectorRecord& a, const TVectorRecord& b, f64 x, f64 y) {
    // When the foot lies outside the segment, the distance to b alone is enough: in a closed
    // contour the start a is also the end of another segment, so the minimum over the segments
    // still covers it.
    f32 d2 = 0;
    bool inside = false;
    SegmentFootDist2(a, b, d2, x, y, inside);
    if (inside) return d2;
    const f64 ex = f64(b.x) - x, ey = f64(b.y) - y;
    return ex * ex + ey * ey;
}

// The effective distance of the averaging methods 01 to 08; 0 (the
// profile's start) when no point contributes.
f64 PgAverageDistance(const TGradientSource& s, f64 x, f64 y) {
    // The methods differ in the power of the distance used as weight and in the root taken at the
    // end, so they stretch or compress the distance. A single point at distance 4 (q = 16) gives 8
    // for methods 1 and 2, 4 for 3 and 4, about 2.83 for 5 and 6, and 2 for 7 and 8.
    // NormalizeLayerPeak later evens out the resulting peak height.
    f64 sum = 0;
    i64 count = 0;
    const i32 m = s.average;
    for (const TPathPoint& p : s.points) {
        const f64 ddx = p.x - x, ddy = p.y - y;
        const f64 q = ddx * ddx + ddy * ddy;
        // A sample exactly at the point would divide by zero. It is left out of both sum and
        // count, so the mean covers the remaining samples only.
        if (!(q > 0)) continue;
        const f64 q2 = q * q;
        f64 w;
        switch (m) {
        case 1:
        case 6: w = 1.0 / (q2 * q); break;
        case 2:
        case 5: w = 16.0 / (q2 * q2); break;
        case 3: w = 1.0 / q; break;
        case 7: w = 1.0 / q2; break;
        default: w = 1.0 / (q2 * q2); break;  // 4 and 8
        }
        sum += w;
        ++count;
    }
    // A sum that overflowed to infinity comes from samples extremely close to the point, so
    // distance 0 fits that case as well.
    if (count == 0 || !(sum > 0) || !std::isfinite(sum)) return 0;
    const f64 mean = f64(count) / sum;
    switch (m) {
    case 1:
    case 2: return std::sqrt(std::sqrt(mean));
    case 3: return std::sqrt(mean);
    case 8: return std::sqrt(std::sqrt(std::sqrt(std::sqrt(mean))));
    default: return std::sqrt(std::sqrt(std::sqrt(mean)));  // 4 .. 7
    }
}

// Method 09 over the vertices: d = (count / sum (1/q)^2)^(1/4); a point on
// a vertex lies at distance 0.
f64 PgInverseDistance(const TGradientSource& s, f64 x, f64 y) {
    // Near vertices dominate the sum. Two vertices at distances 1 and 2 have q = 1 and 4, the sum
    // is 1 + 1/16 = 1.0625, and the result is (2 / 1.0625)^(1/4), about 1.17.
    f64 sum = 0;
    i64 count = 0;
    for (std::size_t k = 0; k + 1 < s.vertices.size(); k += 2) {
        const f64 ddx = s.vertices[k] - x, ddy = s.vertices[k + 1] - y;
        const f64 q = ddx * ddx + ddy * ddy;
        if (!(q > 0)) return 0;
        sum += 1.0 / (q * q);
        ++count;
    }
    if (count == 0 || !(sum > 0) || !std::isfinite(sum)) return 0;
    return std::sqrt(std::sqrt(f64(count) / sum));
}

// Returns the squared distance to the nearest point of the row window, or start2 when none is
// nearer or the window is empty. The search starts at x and runs outwards to both sides. Because
// windowX is sorted, a side can stop as soon as the x distance alone reaches the best value so
// far. RefreshGradientWindow must have prepared the window for this row.
f64 PgNearestPoints(const TGradientSource& s, f64 x, f64 y, f64 start2) {
    f64 best = start2;
    const std::vector<f32>& wx = s.windowX;
    const std::size_t n = wx.size();
    std::size_t at = std::size_t(std::lower_bound(wx.begin(), wx.end(), f32(x)) - wx.begin());
    for (std::size_t k = at; k < n; ++k) {
        const f64 ddx = wx[k] - x;
        if (ddx * ddx >= best) break;
        const f64 ddy = s.windowY[k] - y;
        best = std::min(best, ddx * ddx + ddy * ddy);
    }
    for (std::size_t k = at; k-- > 0;) {
        const f64 ddx = wx[k] - x;
        if (ddx * ddx >= best) break;
        const f64 ddy = s.windowY[k] - y;
        best = std::min(best, ddx * ddx + ddy * ddy);
    }
    return best;
}

}  // namespace

// The two low bits choose the family and the high four bits the number: 0x42 has low bits 2 and
// 0x42 >> 4 = 4, so it is method 4. A number outside 1..8, as in 0x92, falls back to 0, the
// nearest distance.
i32 ProfileMethodNumber(TProfileMethod method) {
    if ((method & 3) == 3) return 9;
    if ((method & 3) == 2) {
        const i32 n = method >> 4;
        return n >= 1 && n <= 8 ? n : 0;
    }
    return 0;
}

// The conversion to i16 cuts off decimals, so callers round first. The negated comparison also
// catches NaN, which would otherwise reach the conversion.
i16 SaturatedLayerValue(f64 units) {
    if (!(units > -32766.0)) return -32766;  // NaN too
    if (units > 32767.0) return 32767;
    return i16(units);
}

// The nearest-distance modes start from (length + 1) squared. A point with no contour within that
// reach thus gets a distance beyond the profile's length and takes the end height, so nothing
// farther away has to be searched for.
f32 GradientHeightAt(const TGradientSource& source, const TProfileCurve& profile, f64 x, f64 y) {
    const f64 length = profile.length;
    f64 d = 0;
    switch (source.mode) {
    case kPgModeSegments: {
        f64 best = (length + 1) * (length + 1);
        const std::vector<TVectorRecord>& g = source.segments;
        for (std::size_t k = 0; k + 1 < g.size(); k += 2) best = std::min(best, PgSegmentDist2(g[k], g[k + 1], x, y));
        d = std::sqrt(best);
        break;
    }
    case kPgModePoints: d = std::sqrt(PgNearestPoints(source, x, y, (length + 1) * (length + 1))); break;
    case kPgModeAverage: d = PgAverageDistance(source, x, y); break;
    default: d = PgInverseDistance(source, x, y); break;
    }
    if (d >= length || !(profile.step > 0)) return profile.endHeight;
    // The sample is picked by cutting off, without interpolation: at a step of 0.5 a distance of
    // 1.3 gives 2.6 and so sample 2. The clamp keeps the index inside the table when rounding
    // would carry it past the end.
    const i64 k = std::clamp<i64>(i64(d / profile.step), 0, kProfileSampleCount - 1);
    return profile.samples[k];
}

void FillGradientSpan(const TGradientSource& source, const TProfileCurve& profile, const TReliefHeader& header,
                      i16* row, f64 y, f64 xLeft, f64 xRight, f32 base, i32 step) {
    const i32 columns = header.columns;
    const f64 x0 = header.x0, dx = header.dx, dz = header.dz;
    if (!(dx > 0) || !(dz > 0)) return;
    // The span ends are rounded to the nearest columns and cut to the grid while still floating
    // point. NaN and values outside the grid are gone before the conversion to i32, which could
    // not represent them.
    f64 a = PgRound((xLeft - x0) / dx), b = PgRound((xRight - x0) / dx);
    if (!(a == a) || !(b == b)) return;
    if (a < 0) a = 0;
    if (a >= columns || b < 0) return;
    if (b >= columns) b = columns - 1;
    const i32 i0 = i32(a), i1 = i32(b);
    for (i32 j = i0; j <= i1; ++j) {
        // The multiples of step count from column 0, not from the span's start, so the computed
        // columns line up from row to row. With step 4 and a span of 5..14 the columns 5, 6, 8,
        // 12, 13 and 14 are computed. The two columns at each end keep the contour edge exact.
        if (step > 1 && j % step != 0 && j > i0 + 1 && j < i1 - 1) continue;
        const f64 h = GradientHeightAt(source, profile, f64(j) * dx + x0, y);
        const i16 v = SaturatedLayerValue(PgRound((h + base) / dz));
        // Keeping the larger value makes the result independent of the order in which overlapping
        // spans are written.
        if (v > row[j]) row[j] = v;
    }
}

// Clearing a crossing's flag takes it out of the next search, so the list is used up by this call.
// Crossings at 2, 5, 9 and 12 give the spans 9..12 and 2..5, and the hole between 5 and 9 stays
// untouched. An index still at n means that no crossing is left.
void FillGradientRow(const TGradientSource& source, const TProfileCurve& profile, const TReliefHeader& header,
                     i16* row, f64 y, TCrossingList& crossings, i32 n, f32 base, i32 step) {
    for (;;) {
        i32 right = n, left = n;
        MaxCrossingIndex(crossings, n, right);
        if (right >= n) break;
        crossings[std::size_t(right)].flag = 0;
        MaxCrossingIndex(crossings, n, left);
        if (left >= n) break;
        crossings[std::size_t(left)].flag = 0;
        FillGradientSpan(source, profile, header, row, y, crossings[std::size_t(left)].coordinate,
                         crossings[std::size_t(right)].coordinate, base, step);
    }
}

// Points farther than length from the row in y cannot change the result, so a band around the row
// is enough. The margin of 3 dy lets several rows share one window: with length 5, dy 0.1 and y 10
// it covers 4.7..15.3 and lasts until y drops below about 9.7. The binary searches need
// source.points sorted by y.
void RefreshGradientWindow(TGradientSource& source, f64 y, f64 length, f64 dy) {
    if (y - length >= source.windowLow && y + length <= source.windowHigh) return;
    source.windowLow = y - length - 3 * dy;
    source.windowHigh = y + length + 3 * dy;
    const auto byY = [](const TPathPoint& p, f64 v) { return f64(p.y) < v; };
    const auto lo = std::lower_bound(source.points.begin(), source.points.end(), source.windowLow, byY);
    const auto hi = std::upper_bound(source.points.begin(), source.points.end(), source.windowHigh,
                                     [](f64 v, const TPathPoint& p) { return v < f64(p.y); });
    std::vector<TPathPoint> window(lo, hi);
    // PgNearestPoints relies on this order for its starting point and its early stop.
    std::sort(window.begin(), window.end(), [](const TPathPoint& a, const TPathPoint& b) { return a.x < b.x; });
    source.windowX.resize(window.size());
    source.windowY.resize(window.size());
    for (std::size_t k = 0; k < window.size(); ++k) {
        source.windowX[k] = window[k].x;
        source.windowY[k] = window[k].y;
    }
}

void ScanGradientRows(TGradientSource& source, const TProfileCurve& profile, const std::vector<TVectorRecord>& records,
                      i32 count, const TExtent2D& extent, TReliefRaster& layer, i32& rowIndex, f32 base, i32 step) {
    const f64 dy = layer.header.dy;
    if (!(dy > 0) || !std::isfinite(dy)) return;
    f64 y = 0, yEnd = 0;
    // GridScanRange supplies the first and last row position. The count for the progress display
    // includes both ends: from 10 down to 0 at dy 0.5 it is 21.
    GridScanRange(y, yEnd, layer.header, extent);
    const f64 first = y;
    const i32 total = i32(std::clamp((first - yEnd) / dy + 1, 1.0, 2e9));
    ReliefProgressBegin(total);
    TCrossingList crossings(64);
    const i32 n0 = std::min<i32>(count, i32(records.size()));
    for (i32 done = 0; y >= yEnd; y -= dy, ++done) {
        i32 n = 0;
        ScanLineCrossings(records.data(), n0, crossings, n, dy / 20.0, y);
        // Rows without crossings are passed over before SelectLayerRow, so the layer is not
        // touched for them.
        if (n <= 0) continue;
        i16* row = SelectLayerRow(layer, rowIndex, y);
        if (source.mode == kPgModePoints) RefreshGradientWindow(source, y, profile.length, dy);
        FillGradientRow(source, profile, layer.header, row, y, crossings, n, base, step);
        ReliefProgressShow(done);
        // Rows finished before Esc stay in the layer. CamError tells the callers to skip
        // normalising, gap filling and smoothing.
        if (ReliefEscPressed()) {
            CamError = 1;
            break;
        }
    }
}

// With base 1, end height 4 and dz 0.01 the target is 500. If the highest value is 250, the factor
// is 2 and a value of 100 becomes 200. Zero and negative values, and with them the unset points,
// stay as they are. A layer without a positive value is left alone, which also avoids dividing by
// zero.
void NormalizeLayerPeak(TReliefRaster& layer, f32 base, f32 endHeight) {
    const i32 rows = layer.Rows(), columns = layer.Columns();
    i32 m = std::numeric_limits<i32>::min();
    for (i32 i = 0; i < rows; ++i) {
        const i16* r = layer.Row(i);
        for (i32 j = 0; j < columns; ++j) m = std::max<i32>(m, r[j]);
    }
    if (m <= 0 || !(layer.header.dz > 0)) return;
    const f64 top = PgRound((f64(base) + endHeight) / layer.header.dz);
    const f64 factor = top / f64(m);
    for (i32 i = 0; i < rows; ++i) {
        i16* r = layer.Row(i);
        for (i32 j = 0; j < columns; ++j)
            if (r[j] > 0) r[j] = SaturatedLayerValue(PgRound(f64(r[j]) * factor));
    }
}

void BuildProfileGradient(std::vector<TVectorRecord>& records, i32 count, TExtent2D extent, TReliefRaster& layer,
                          i32& rowIndex, const TProfileCurve& profile, f32 base, i32 step, TProfileMethod method,
                          u8 frame) {
    CamError = 0;
    count = std::min<i32>(count, i32(records.size()));
    // The frame is added before the source is chosen, so its records count towards the segment
    // limit and take part in the distances like the contours.
    if (frame != 0) AppendViewFrame(records, extent, layer, count, count);
    // Arcs have to become line points first, because the loop below collects only records of kind
    // 10 and would pass over them.
    ArcPointsToLinePoints(records.data(), count);
    TGradientSource source;
    const i32 number = ProfileMethodNumber(method);
    bool sampling = false;
    if (number >= 1 && number <= 8) {
        source.mode = kPgModeAverage;
        source.average = number;
        sampling = true;
    } else if (number == 9) {
        source.mode = kPgModeInverse;
    } else {
        sampling = count > kGradientSegmentRecords;
        source.mode = sampling ? kPgModePoints : kPgModeSegments;
    }
    // A record of kind 10 ends a segment that starts at the record before it, hence the start at
    // 1. Method 09 takes just the end points: a closed contour returns to its start, so that
    // vertex is counted once.
    for (i32 k = 1; k < count; ++k) {
        const TVectorRecord& r = records[std::size_t(k)];
        if (r.kind != 10) continue;
        if (source.mode == kPgModeSegments) {
            source.segments.push_back(records[std::size_t(k - 1)]);
            source.segments.push_back(r);
        } else if (source.mode == kPgModeInverse) {
            source.vertices.insert(source.vertices.end(), {r.x, r.y});
        }
    }
    if (sampling) {
        const i32 status = SampleContourPoints(records.data(), count, source.points, 0.0f, layer.header.dx);
        if (status != 0) {
            CamError = status;
            return;
        }
        // The y order is what RefreshGradientWindow searches in. The averages go through all
        // points and need no order.
        if (source.mode == kPgModePoints)
            std::sort(source.points.begin(), source.points.end(),
                      [](const TPathPoint& a, const TPathPoint& b) { return a.y < b.y; });
    }
    ScanGradientRows(source, profile, records, count, extent, layer, rowIndex, base, step);
    if (CamError == 0 && source.mode == kPgModeAverage) NormalizeLayerPeak(layer, base, profile.endHeight);
}

void ProfileGradientFromSelection(u8 step, TProfileMethod method, u8 frame, const TProfileCurve& profile,
                                  TReliefRaster& layer, i32& rowIndex, f32 base) {
    std::vector<TVectorRecord> records;
    TExtent2D extent;
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    BuildProfileGradient(records, count, extent, layer, rowIndex, profile, base, step, method, frame);
}

}  // namespace quor

namespace quor {

// The self-comparison fails only for NaN. Negative scales end at the lower limit: -2 becomes 0.01,
// while 0 becomes 1.
f32 ClampProfileScale(f32 scale) {
    if (!(scale == scale) || scale == 0.0f) return 1.0f;
    return std::clamp(scale, 0.01f, 100.0f);
}

// Mode and method pass through unchanged; an unknown method code is later treated as nearest
// distance by ProfileMethodNumber.
void ClampProfileGradientParams(TProfileGradientParams& p) {
    if (p.step < 1 || p.step > 9) p.step = 2;
    if (p.smoothing > 5) p.smoothing = 0;
    if (p.frame != 0) p.frame = 1;
    if (!std::isfinite(p.base)) p.base = 0;
    p.zScale = ClampProfileScale(p.zScale);
    p.xScale = ClampProfileScale(p.xScale);
}

// The record starts out zeroed. Where the read leaves it so, the clamping turns the zeros into
// step 2 and scales of 1, and method 0 counts as nearest distance.
void LoadProfileGradientDefaults(TProfileGradientParams& p) {
    TProfileGradientRecord r{};
    ReadParamRecord(kProfileGradientRecord, &r, i32(sizeof r));
    const f32 base = r.base, zScale = r.zScale, xScale = r.xScale;
    p.base = base;
    p.zScale = zScale;
    p.xScale = xScale;
    p.mode = r.mode;
    p.step = r.step;
    p.method = r.method;
    p.smoothing = r.smoothing;
    p.frame = r.frame;
    ClampProfileGradientParams(p);
}

void StoreProfileGradientDefaults(const TProfileGradientParams& p) {
    TProfileGradientRecord r{};
    r.base = p.base;
    r.zScale = p.zScale;
    r.xScale = p.xScale;
    r.mode = p.mode;
    r.step = p.step;
    r.method = p.method;
    r.smoothing = p.smoothing;
    r.frame = p.frame;
    WriteParamRecord(kProfileGradientRecord, &r, i32(sizeof r));
}

// The profile must already lie in kProfileWorkFile. The scales are clamped here again because
// RunProfileGradient hands them on as given.
void ComputeProfileGradientLayer(const TProfileGradientParams& p, TReliefRaster& layer, i32& rowIndex) {
    auto profile = std::make_unique<TProfileCurve>();
    LoadProfileSamples(kProfileWorkFile, *profile, ClampProfileScale(p.xScale), ClampProfileScale(p.zScale));
    ProfileGradientFromSelection(p.step, p.method, p.frame, *profile, layer, rowIndex, p.base);
    if (CamError != 0) return;
    // With step 1 every column of a span has been computed, so there are no gaps to fill.
    if (p.step > 1) {
        FillRowGaps(layer, p.step);
        FillColumnGaps(layer, p.step);
    }
    // The smoothing value serves twice, as number of passes and as argument of each pass: 3 means
    // three passes with 3, and 0 means none.
    for (i32 k = 0; k < p.smoothing && CamError == 0; ++k) SmoothLayer(layer, p.smoothing);
}

// Only the scales are brought into range on this path. Step and smoothing are used as passed, so
// the caller has to keep them within their ranges.
void RunProfileGradient(TCombineMode mode, u8 step, u8 smoothing, TProfileMethod method, u8 frame, f32 base,
                        f32 zScale, f32 xScale) {
    TProfileGradientParams p{mode, step, base, smoothing, method, zScale, xScale, frame};
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) ComputeProfileGradientLayer(p, layer, rowIndex);
    // Reached after errors and Esc too, so that an opened layer does not stay open.
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
