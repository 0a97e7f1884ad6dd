/*
 * Fills a region of a height layer with overlapping elliptic blows. GenerateHammerBlows opens the
 * layer, HammerBlowsIntoLayer walks the region in parallel lines and sets blows between pairs of
 * contour crossings, and PlaceHammerBlow turns each ellipse into cell heights from one shared
 * profile curve. What reaches over the region is cleared at the end, before the layer is closed.
 * CamError is the common stop signal: Esc or unusable input sets it to 1, the blow loops test it,
 * and the clip is then skipped.
 */
#include "relief_tools/HammerBlows.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/RandomGenerator.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "relief/ContourFill.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/ReliefHeightHelpers.h"

namespace quor {

namespace {

// Marks a cell without a height; placed heights are kept above it, so a blow cannot write it.
constexpr i16 kHmbUnset = -32767;
// The column scan subtracts dx again and again, so rounding can put the last column a hair below
// the extent; the slack still lets it in.
constexpr f64 kHmbColumnSlack = 0.0001;
constexpr f32 kHmbMaxValue = 100.0f;

// Nearest row, held on the grid: with y0 0 and dy 0.5, y 1.3 gives 2.6 and so row 3. Needs at
// least one row, or the clamp's bounds would cross.
i32 HmbRowOf(const TReliefHeader& h, f64 y) {
    const f64 r = std::nearbyint((y - h.y0) / h.dy);
    return i32(std::clamp(r, 0.0, f64(h.rows) - 1));
}

// The cell of a coordinate along one axis, or -1 / n for one off the grid.
i64 HmbCell(f64 v, f64 origin, f64 step) {
    const f64 c = std::nearbyint((v - origin) / step);
    // The negated test also catches a value that is not a number. Both bounds keep the integer
    // conversion defined; numbers off the grid are returned for the caller to cut.
    if (!(c > -1e9)) return -1000000000;
    return i64(std::min(c, 1e9));
}

// The flagged pair of largest coordinates (right or top end first); false
// when fewer than two are left.
bool HmbNextPair(TCrossingList& crossings, i32 n, f64& low, f64& high) {
    // The index n stands for nothing found. Clearing a flag takes that crossing out of the next
    // search: 2, 5, 8, 11 give (8, 11), then (2, 5), then false. The list is used up by this, so
    // each scan line fills it afresh.
    i32 a = n, b = n;
    MaxCrossingIndex(crossings, n, a);
    if (a >= n) return false;
    crossings[std::size_t(a)].flag = 0;
    MaxCrossingIndex(crossings, n, b);
    if (b >= n) return false;
    crossings[std::size_t(b)].flag = 0;
    high = crossings[std::size_t(a)].coordinate;
    low = crossings[std::size_t(b)].coordinate;
    return true;
}

}  // namespace

// Radius 10 with variation 1 gives radii around 9 to 11, and a distance of 9 is less than a blow's
// width, so neighbours overlap. Seed 0 takes the clock.
THammerProps HammerDefaults() {
    THammerProps p;
    p.blowHeight = 1;
    p.plateau = 0;
    p.baseHeight = 0;
    p.radiusX = p.radiusY = 10;
    p.variationX = p.variationY = 1;
    p.seed = 0;
    p.spacingX = p.spacingY = 9;
    p.mode = cmAdd;
    p.gradientType = gtCubic;
    p.invert = 0;
    return p;
}

void ClampHammerValues(THammerProps& p) {
    const THammerProps d = HammerDefaults();
    // The test for NaN comes first because clamp would let such a value through.
    auto clamp = [](f32 v, f32 fallback) { return std::isnan(v) ? fallback : std::clamp(v, 0.0f, kHmbMaxValue); };
    p.radiusX = clamp(p.radiusX, d.radiusX);
    p.radiusY = clamp(p.radiusY, d.radiusY);
    p.variationX = clamp(p.variationX, d.variationX);
    p.variationY = clamp(p.variationY, d.variationY);
    p.blowHeight = clamp(p.blowHeight, d.blowHeight);
    p.plateau = clamp(p.plateau, d.plateau);
    // Only the upper bound is applied, so that zero, negative and NaN distances still reach the
    // check in HammerBlowsIntoLayer.
    if (!std::isnan(p.spacingX)) p.spacingX = std::min(p.spacingX, kHmbMaxValue);
    if (!std::isnan(p.spacingY)) p.spacingY = std::min(p.spacingY, kHmbMaxValue);
    if (!std::isfinite(p.baseHeight)) p.baseHeight = d.baseHeight;
    p.seed = i16(std::clamp<i32>(p.seed, 0, 100));
}

void HammerProfile(const THammerProps& p, TProfileCurve& curve) {
    curve = TProfileCurve{};
    BuiltInProfileCurve(p.gradientType, curve.samples, curve.length, p.blowHeight, p.blowHeight, curve.endHeight,
                        curve.step, p.plateau);
}

// t is 0 at the end of a chord and 1 at its middle. Length 10, step 0.5 and t 0.33 give 6.6, so
// sample 6, without interpolation; a step that is not positive gives sample 0.
f32 HammerProfileAt(const TProfileCurve& curve, f64 t) {
    if (t >= 1) return curve.endHeight;
    const f64 at = curve.step > 0 ? f64(curve.length) * t / curve.step : 0.0;
    const i32 k = at > 0 ? i32(std::min(at, f64(kProfileSampleCount - 1))) : 0;
    return curve.samples[k];
}

// Two passes, because a height needs the cell's place in its row and in its column: the first
// keeps the row values in map, the second combines them with the column values and writes the
// layer. Esc in the second pass leaves part of a blow in the layer.
void PlaceHammerBlow(const TVectorRecord* ellipse, i32 count, const TExtent2D& extent, TReliefRaster& layer,
                     const TProfileCurve& curve, f32 baseHeight) {
    const TReliefHeader& h = layer.header;
    // The scans advance by dy and dx, so a step of zero or less would never end them.
    if (layer.Rows() <= 0 || h.columns <= 0 || !(h.dx > 0) || !(h.dy > 0) || !(h.dz > 0)) return;
    const i32 columns = layer.Columns();
    const i32 r0 = HmbRowOf(h, extent.min.y), r1 = HmbRowOf(h, extent.max.y);
    // Holds only the ellipse's rows, hence the shift by r0 wherever it is indexed.
    std::vector<std::vector<f32>> map(std::size_t(r1 - r0 + 1), std::vector<f32>(std::size_t(columns), 0.0f));
    TCrossingList crossings;
    i32 n = 0;
    // Across the rows.
    f64 first = 0, last = 0;
    GridScanRange(first, last, h, extent);
    for (f64 y = first; y >= last; y -= h.dy) {
        ScanLineCrossings(ellipse, count, crossings, n, f64(h.dy) / 20.0, y);
        const i32 row = HmbRowOf(h, y);
        f64 xl = 0, xr = 0;
        while (HmbNextPair(crossings, n, xl, xr)) {
            // Half the chord, so that the distance to the nearer end divided by it runs from 0 to
            // 1: for a chord from 2 to 10, g is 4 and the cell at 4 gets min(2, 6) / 4 = 0.5. A
            // chord without length would divide by zero.
            const f64 g = std::fabs(xr - xl) / 2;
            if (!(g > 0)) continue;
            i64 c0 = HmbCell(xl, h.x0, h.dx), c1 = HmbCell(xr, h.x0, h.dx);
            if (c1 < 0 || c0 >= columns) continue;
            // Only the cell range is cut to the grid; xl and xr keep the true ends, so a blow over
            // the edge keeps its shape.
            c0 = std::max<i64>(c0, 0);
            c1 = std::min<i64>(c1, columns - 1);
            std::vector<f32>& m = map[std::size_t(row - r0)];
            for (i64 i = c0; i <= c1; ++i) {
                const f64 xi = f64(h.x0) + f64(i) * h.dx;
                const f32 v = HammerProfileAt(curve, std::min(std::fabs(xi - xl), std::fabs(xi - xr)) / g);
                if (v > m[std::size_t(i)]) m[std::size_t(i)] = v;
            }
        }
        if (ReliefEscPressed()) {
            CamError = 1;
            return;
        }
    }
    // Down the columns.
    for (f64 x = SnapColumnX(h, extent.max.x); x >= f64(extent.min.x) - kHmbColumnSlack; x -= h.dx) {
        ScanColumnCrossings(ellipse, count, crossings, n, h.dx / 20.0f, f32(x));
        const i64 col = std::clamp<i64>(HmbCell(x, h.x0, h.dx), 0, columns - 1);
        f64 yb = 0, yt = 0;
        while (HmbNextPair(crossings, n, yb, yt)) {
            const f64 g = std::fabs(yt - yb) / 2;
            if (!(g > 0)) continue;
            i64 j0 = HmbCell(yb, h.y0, h.dy), j1 = HmbCell(yt, h.y0, h.dy);
            if (j1 < r0 || j0 > r1) continue;
            j0 = std::max<i64>(j0, r0);
            j1 = std::min<i64>(j1, r1);
            for (i64 j = j0; j <= j1; ++j) {
                const f64 yj = f64(h.y0) + f64(j) * h.dy;
                const f64 u = HammerProfileAt(curve, std::min(std::fabs(yj - yb), std::fabs(yj - yt)) / g);
                const f64 m = map[std::size_t(j - r0)][std::size_t(col)];
                if (!(m >= 0)) continue;
                // With m 4 and u 1 the root is 2; base 0.5 and dz 0.01 then make 250. A cell that
                // the row pass left at 0 gets the base height alone.
                const f64 raw = std::nearbyint((std::sqrt(std::max(0.0, m * u)) + baseHeight) / h.dz);
                // Drops heights at or below the unset mark; with the cap at 32767 the value fits
                // 16 bits.
                if (!(raw > -32767.0)) continue;
                const i16 v = i16(std::min(raw, 32767.0));
                i16* row = layer.Row(i32(j));
                if (v > row[col]) row[col] = v;
            }
        }
        if (ReliefEscPressed()) {
            CamError = 1;
            return;
        }
    }
}

void HammerBlowsIntoLayer(const THammerProps& given, TReliefRaster& layer, i32& rowIndex) {
    CamError = 0;
    THammerProps p = given;
    ClampHammerValues(p);
    if (!(p.spacingX >= kHammerMinDistance) || !(p.spacingY >= kHammerMinDistance)) {
        ShowInfo(MessageText(kMsgHammerDistance, -39));
        CamError = 1;
        return;
    }
    std::vector<TVectorRecord> records;
    TExtent2D contourExtent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, contourExtent, count);
    if (count < 2) {
        CamError = 1;
        return;
    }
    const TReliefHeader& h = layer.header;
    if (layer.Rows() <= 0 || !(h.dx > 0) || !(h.dy > 0)) return;
    // A seed above 0 repeats the same pattern for the same values and contours.
    if (p.seed > 0) SetRandomSeed(u32(p.seed));
    else SeedRandomFromClock();
    // The frame around the view after the contours: the blows cover the
    // contours, or with invert the frame with the contours as holes; the
    // clip takes the other of the two.
    TExtent2D frameExtent = contourExtent;
    i32 total = count;
    // The frame goes behind the contours in one list, so the first count records are the contours
    // alone and total covers both.
    AppendViewFrame(records, frameExtent, layer, total, total);
    const bool invert = p.invert != 0;
    const i32 regionCount = invert ? total : count;
    const TExtent2D region = invert ? frameExtent : contourExtent;
    TProfileCurve curve;
    HammerProfile(p, curve);
    const f64 gx = h.dx, gy = h.dy;
    const f64 half = std::min(gx, gy) / 2.0;
    TCrossingList crossings;
    i32 n = 0;
    f64 first = 0, last = 0;
    GridScanRange(first, last, h, region);
    f64 start = 0, factor = 0;
    PercentRange(start, factor, first, last);
    ReliefProgressBegin(100);
    // One buffer serves all blows: slot 0 for the starting move, the rest for the arc's records.
    std::vector<TVectorRecord> ellipse(std::size_t(kCurveRecordsMax) + 1);
    // Starts half a distance above the top, so the next line lies half a distance below it: first
    // 100 and distance 9 give 104.5, then 95.5.
    for (f64 y = first + p.spacingY / 2.0; y >= last && CamError == 0; y -= p.spacingY) {
        ScanLineCrossings(records.data(), regionCount, crossings, n, f64(h.dy) / 20.0, y);
        if (n == 0) continue;
        f64 xl = 0, xr = 0;
        while (CamError == 0 && HmbNextPair(crossings, n, xl, xr)) {
            f64 x = xl;
            do {
                // Two draws for every blow, also when they are not needed.
                const f64 a1 = NextRandomUnit() * p.variationX, a2 = NextRandomUnit() * p.variationY;
                // A draw of 0.25 with radius 10 and variation 1 gives a1 0.25, rx 10 - 1 + 0.5 =
                // 9.5 and a centre 0.25 further right. The shift is not added to x, so the spacing
                // stays even.
                const f64 rx = f64(p.radiusX) - p.variationX + 2 * a1, ry = f64(p.radiusY) - p.variationY + 2 * a2;
                // Also turns away the negative radii that a variation above the radius can give.
                // The draws come before this test, so a skipped blow does not shift the random
                // sequence.
                if (rx >= half && ry >= half) {
                    const f64 cx = x + a1;
                    ellipse[0] = MakeRecord(11, f32(cx + rx), f32(y));
                    i16 made = 0;
                    ArcToRecords(ellipse.data() + 1, made, f32(cx + rx), f32(y), 0.0f, f32(rx), f32(ry), 0.0f,
                                 f32(kTwoPi));
                    const i32 m = 1 + std::clamp<i32>(made, 0, kCurveRecordsMax);
                    TExtent2D e{};
                    RecordsExtent(ellipse.data(), m, e);
                    PlaceHammerBlow(ellipse.data(), m, e, layer, curve, p.baseHeight);
                }
                x += p.spacingX;
            } while (x < xr && CamError == 0);
        }
        if (ReliefEscPressed()) CamError = 1;
        ReliefProgressShow(PercentOf(y, start, factor));
    }
    if (CamError != 0) return;
    // Clip: the contours with the frame (outside unset), or with invert the
    // contours alone (inside unset).
    std::vector<TVectorRecord> clip(records.begin(), records.begin() + (invert ? count : total));
    i32 clipCount = i32(clip.size());
    TExtent2D clipExtent = invert ? contourExtent : frameExtent;
    // Blows start on the contour itself and so reach over its edge; the unset mark written here
    // removes that part.
    FillContours(layer, rowIndex, clip, clipCount, clipExtent, kHmbUnset, 1);
}

void GenerateHammerBlows(const THammerProps& p) {
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) HammerBlowsIntoLayer(p, layer, rowIndex);
    // Runs after an error too, so that the layer is closed; CamError is then still set.
    CloseLayer(layer, 0, p.mode);
}

}  // namespace quor
