/*
 * Lays a profile along parallel chords through the selected contours at a given angle.
 * RasteriseDirectionChords turns the contours so that the chords become horizontal scan lines,
 * pairs the crossings on each line and hands every pair, turned back, to RsdChord. That stretches
 * the profile over the chord's length and writes it cell by cell. DirectionSurfaceLayer loads the
 * profiles and contours beforehand and closes gaps and smooths afterwards; CamError stops this
 * sequence.
 */
#include "relief_forms/DirectionSurfaceForm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/base/CamState.h"
#include "relief/ContourFill.h"
#include "relief/LayerGaps.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"

namespace quor {

namespace {

f64 RsdRadians(f64 degrees) { return degrees * std::numbers::pi / 180.0; }

// The sample at index trunc(d / step), kept within the samples.
f64 RsdSample(const TProfileCurve& p, f64 d) {
    // Without a usable step or distance the first sample stands in, which avoids a division by 0.
    if (!(p.step > 0) || !std::isfinite(d)) return p.samples[0];
    const f64 k = std::clamp(std::trunc(d / f64(p.step)), 0.0, f64(kProfileSampleCount - 1));
    return p.samples[i32(k)];
}

// One chord from S to E (world coordinates) into the layer.
void RsdChord(f64 sx, f64 sy, f64 ex, f64 ey, f64 s2, const TProfileCurve& profile, f64 base, TReliefRaster& layer) {
    const TReliefHeader& h = layer.header;
    const f64 dx = h.dx, dy = h.dy, dz = h.dz, x0 = h.x0, y0 = h.y0;
    const i32 rows = layer.Rows(), columns = layer.Columns();
    const f64 ddx = ex - sx, ddy = ey - sy;
    f64 c = std::hypot(ddx, ddy);
    // Keeps the stretch u below finite when start and end coincide.
    if (c == 0) c = 0.001;
    const f64 u = f64(profile.length) / c;
    // Counts steps along the axis on which the chord covers more cells of length, and keeps the
    // sign of that run. With ddx = 4 dx, n is 5 and f takes 0, 0.2, 0.4, 0.6 and 0.8.
    const f64 n = std::fabs(ddx) > std::fabs(ddy) ? std::nearbyint(ddx / dx) + 1 : std::nearbyint(ddy / dy) + 1;
    auto cellAt = [&](f64 x, f64 y, f64 height) {
        const f64 col = std::nearbyint((x - x0) / dx), row = std::nearbyint((y - y0) / dy);
        // Points outside the layer are dropped; the negated test also drops coordinates that are
        // not numbers, before they are cast to an index.
        if (!(col >= 0 && col < columns && row >= 0 && row < rows)) return;
        StoreFormHeight(layer.Row(i32(row)), i32(col), columns, height, dz, true);
    };
    if (!std::isfinite(n)) return;
    if (std::fabs(n) <= 1) {
        // A chord of at most one cell: the profile's middle sample, scaled
        // by the second profile per unit of stretch.
        const f64 middle =
            profile.samples[std::clamp(i32(std::trunc(profile.length / profile.step / 2)), 0, kProfileSampleCount - 1)];
        cellAt(sx, sy, middle * s2 / u + base);
        return;
    }
    const f64 sigma = n > 0 ? 1.0 : -1.0;
    // k and n are whole numbers and sigma has the sign of n, so the loop meets n exactly. An n of
    // 0 has already left through the short-chord branch.
    for (f64 k = 0; k != n; k += sigma) {
        const f64 f = k / n;
        const f64 x = sx + f * ddx, y = sy + f * ddy;
        const f64 t = std::fabs(f) * c;
        cellAt(x, y, RsdSample(profile, t * u) + base);
    }
}

}  // namespace

// Stands in when no second profile is named: each sample is 1, so the factor is 1 at any distance.
TProfileCurve FlatSecondProfile() {
    TProfileCurve p;
    p.length = 10000.0f;
    p.step = 10000.0f / 1999.0f;
    p.endHeight = 1.0f;
    std::fill(std::begin(p.samples), std::end(p.samples), 1.0f);
    return p;
}

f64 SecondProfileFactor(const TProfileCurve& second, f64 v) {
    // Negative distances and values that are not numbers count as 0; beyond the profile's length
    // the factor is 1.
    if (!(v >= 0)) v = 0;
    if (v > f64(second.length)) return 1.0;
    return RsdSample(second, v);
}

void RasteriseDirectionChords(const std::vector<TVectorRecord>& records, const TProfileCurve& profile,
                              const TProfileCurve& second, f64 angleDegrees, f64 baseHeight, u8 side,
                              TReliefRaster& layer) {
    const i32 count = i32(records.size());
    const f64 dy = layer.header.dy;
    if (count < 2 || !(dy > 0) || !std::isfinite(dy) || !(layer.header.dx > 0) || !std::isfinite(angleDegrees)) return;
    const f64 a = RsdRadians(angleDegrees), ca = std::cos(a), sa = std::sin(a);
    // The contours turned by minus the angle: the chords become rows.
    std::vector<TVectorRecord> turned(records);
    for (TVectorRecord& r : turned) {
        const f64 x = r.x, y = r.y;
        // At 90 degrees the point (0,5) becomes (5,0), so the chord direction lies along x. The
        // call of RsdChord below applies the opposite turn.
        r.x = f32(x * ca + y * sa);
        r.y = f32(-x * sa + y * ca);
    }
    TExtent2D extent{};
    RecordsExtent(turned.data(), count, extent);
    const f64 yMin = extent.min.y, yMax = extent.max.y, range = yMax - yMin;
    TCrossingList crossings(5001);
    const i32 total = i32(std::clamp(range / dy + 1, 1.0, 2e9));
    ReliefProgressBegin(total);
    i32 done = 0;
    // Goes from the top edge down by one row height. The slack of a tenth of a row keeps the line
    // at yMin from being lost to rounding in the repeated subtraction.
    for (f64 y = yMax; y >= yMin - 0.1 * dy; y -= dy, ++done) {
        i32 n = 0;
        ScanLineCrossings(turned.data(), count, crossings, n, dy / 20.0, y);
        if (n < 2) continue;
        f64 v = 0;
        // Side 1 measures from the lower edge of the turned contours, side 2 from the nearer edge
        // and any other value from the upper one. With a range of 10 and w = 7, side 2 gives 3.
        if (side == 1) {
            v = y - yMin;
        } else if (side == 2) {
            const f64 w = yMax - y;
            v = range / 2 >= w ? w : range - w;
        } else {
            v = yMax - y;
        }
        const f64 s2 = SecondProfileFactor(second, v);
        // Takes crossings off in pairs from the right, clearing the flag of each one used.
        // Crossings at 1, 4, 6 and 9 give the chords 6 to 9 and 1 to 4, so the hole between 4 and
        // 6 stays empty. A single crossing left over is dropped.
        while (true) {
            i32 right = n, left = n;
            MaxCrossingIndex(crossings, n, right);
            if (right >= n) break;
            crossings[std::size_t(right)].flag = 0;
            MaxCrossingIndex(crossings, n, left);
            if (left >= n) break;
            crossings[std::size_t(left)].flag = 0;
            const f64 xs = crossings[std::size_t(left)].coordinate, xe = crossings[std::size_t(right)].coordinate;
            RsdChord(xs * ca - y * sa, xs * sa + y * ca, xe * ca - y * sa, xe * sa + y * ca, s2, profile, baseHeight,
                     layer);
        }
        ReliefProgressShow(std::min(done, total));
        if (ReliefEscPressed()) {
            CamError = 1;
            break;
        }
    }
}

void DirectionSurfaceLayer(const TDirectionSurface& s, TReliefRaster& layer, i32& rowIndex) {
    (void)rowIndex;
    TProfileCurve profile;
    if (s.profile.empty()) return;
    LoadProfileSamples(s.profile, profile, 1.0f, 1.0f);
    // Written negated so that a length that is not a number is refused too; the layer then stays
    // as it was opened.
    if (!(profile.length >= kDirSurfMinProfileLength)) return;
    TProfileCurve second = FlatSecondProfile();
    if (!s.profile2.empty()) LoadProfileSamples(s.profile2, second, 1.0f, 1.0f);
    std::vector<TVectorRecord> records;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    records.resize(std::size_t(std::clamp<i32>(count, 0, i32(records.size()))));
    if (records.size() >= 2) RasteriseDirectionChords(records, profile, second, s.angle, s.baseHeight, s.side, layer);
    if (CamError != 0) return;
    // Chords at a slant are rounded to cells and can leave some between them unwritten. These are
    // closed before the smoothing, which would otherwise work on the holes.
    FillRowGaps(layer, kDirSurfGapCells + 1);
    // The count serves twice, as the number of passes and as the argument of each: a smoothing of
    // 3 calls SmoothLayer with 3 three times, and 9 is cut to 5.
    const i32 passes = std::clamp<i32>(s.smoothing, 0, 5);
    for (i32 k = 0; k < passes && CamError == 0; ++k) SmoothLayer(layer, passes);
}

void ComputeDirectionSurface(TCombineMode mode, u8 smoothing, u8 side, const std::string& profile2,
                             const std::string& profile, f32 angle, f32 baseHeight) {
    TDirectionSurface s;
    s.mode = mode;
    s.smoothing = smoothing;
    s.side = side;
    s.profile2 = profile2;
    s.profile = profile;
    s.angle = angle;
    s.baseHeight = baseHeight;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) DirectionSurfaceLayer(s, layer, rowIndex);
    // Reached after a failed opening or an Esc as well, so the layer is closed on every path.
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
