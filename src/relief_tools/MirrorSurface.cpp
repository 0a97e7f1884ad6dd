/*
 * Raises a surface inside closed contours by cutting them with the grid's scan lines and giving
 * each cell between two crossings a height. MirrorProfileToWork2 must have written the profile
 * before LoadMirrorProfile reads it; the loaded curve then serves both passes.
 * MirrorSurfaceFromRecords is the core that the selection and form-fill entries lead to, and it
 * runs a row pass, a column pass or both over one open layer. Each pass pairs crossings into
 * spans, asks MirrorSpanHeight for millimetres and MirrorLayerValue for the stored integer.
 * CamError carries an Esc from the row pass to the caller.
 */
#include "relief_tools/MirrorSurface.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/CamState.h"
#include "relief/ContourFill.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

// The limits are narrower than i16 at the lower end: -32768 and -32767 are never produced by
// MirrorLayerValue.
constexpr i32 kMsfValueMin = -32766, kMsfValueMax = 32767;

bool MsfFinite(f32 v) { return std::isfinite(v); }

// Takes the free crossings in pairs from the largest coordinate down and
// hands each pair (smaller, larger) on.
template <typename Span>
void MsfPairs(TCrossingList& crossings, i32 n, Span span) {
    // The index n stands for no free crossing left, and a flag of 0 marks one as used. Crossings
    // at 1, 4, 6 and 9 give the spans 6 to 9 and then 1 to 4, so the gap from 4 to 6 stays
    // unfilled. A single crossing left over ends the loop without a span.
    for (;;) {
        i32 upper = n, lower = n;
        MaxCrossingIndex(crossings, n, upper);
        if (upper >= n) return;
        crossings[std::size_t(upper)].flag = 0;
        MaxCrossingIndex(crossings, n, lower);
        if (lower >= n) return;
        crossings[std::size_t(lower)].flag = 0;
        span(f64(crossings[std::size_t(lower)].coordinate), f64(crossings[std::size_t(upper)].coordinate));
    }
}

// The grid indices of a span from lo to hi along an axis of count cells:
// false when it lies wholly outside.
bool MsfSpanCells(f64 lo, f64 hi, f64 origin, f64 step, i32 count, i32& first, i32& last) {
    // Both ends go to the nearest cell, so an end cell can lie up to half a step outside the span.
    // With origin 0 and step 0.5, a span from 0.7 to 1.8 covers cells 1 to 4, that is 0.5 to 2.0.
    // The passes therefore measure distances to the ends as absolute values.
    const f64 a = std::nearbyint((lo - origin) / step), b = std::nearbyint((hi - origin) / step);
    // Written as negations so that NaN also counts as outside. The limits are applied in f64
    // before the casts, which keeps far-off contours from overflowing i32.
    if (!(b >= 0) || !(a <= count - 1)) return false;
    first = i32(std::max(a, 0.0));
    last = i32(std::min(b, f64(count - 1)));
    return first <= last;
}

void MsfRowPass(const std::vector<TVectorRecord>& records, const TExtent2D& extent, TReliefRaster& layer,
                i32& rowIndex, const TProfileCurve& profile, f32 asymmetry, f32 tilt, f32 base, bool progress) {
    const TReliefHeader& h = layer.header;
    const f64 dx = h.dx, dy = h.dy, dz = h.dz, x0 = h.x0;
    const i32 columns = layer.Columns();
    f64 y = 0, yEnd = 0;
    GridScanRange(y, yEnd, h, extent);
    // Limited before the cast to i32, and at least 1, so the progress display has a usable total
    // even for an empty range.
    const i32 total = i32(std::clamp((y - yEnd) / dy + 1, 1.0, 2e9));
    if (progress) ReliefProgressBegin(total);
    TCrossingList crossings(5001);
    const i32 count = i32(records.size());
    for (i32 done = 0; y >= yEnd; y -= dy, ++done) {
        i32 n = 0;
        ScanLineCrossings(records.data(), count, crossings, n, dy / 20.0, y);
        if (n > 0) {
            i16* row = SelectLayerRow(layer, rowIndex, y);
            MsfPairs(crossings, n, [&](f64 xl, f64 xr) {
                const f64 g = std::fabs(xr - xl) / 2;
                i32 first = 0, last = 0;
                // A span of no width is left out because MirrorSpanHeight divides by g.
                if (g == 0 || !MsfSpanCells(xl, xr, x0, dx, columns, first, last)) return;
                for (i32 i = first; i <= last; ++i) {
                    const f64 x = i * dx + x0;
                    const i16 value = MirrorLayerValue(
                        MirrorSpanHeight(profile, std::fabs(x - xl), std::fabs(x - xr), g, asymmetry, tilt), base,
                        dz);
                    // The higher value wins, so two spans that share an end cell do not depend on
                    // their order. A value at or below what the layer already holds changes
                    // nothing.
                    if (value > row[i]) row[i] = value;
                }
            });
        }
        if (progress) ReliefProgressShow(std::min(done, total));
        if (ReliefEscPressed()) {
            // Rows finished so far stay in the layer. MirrorSurfaceFromRecords looks at CamError
            // to leave out the column pass.
            CamError = 1;
            return;
        }
    }
}

void MsfColumnPass(const std::vector<TVectorRecord>& records, const TExtent2D& extent, TReliefRaster& layer,
                   i32& rowIndex, const TProfileCurve& profile, f32 asymmetry, f32 tilt, f32 base, bool combine) {
    const TReliefHeader& h = layer.header;
    const f64 dx = h.dx, dy = h.dy, dz = h.dz, x0 = h.x0, y0 = h.y0;
    const i32 columns = layer.Columns(), rows = i32(h.rows);
    // The grid columns from the one nearest the right edge down to the left
    // edge; left of the grid the spans go to column 0, for at most the
    // grid's width (contours far off the grid would step on without end).
    const f32 xStart = SnapColumnX(h, extent.max.x);
    const i32 firstColumn =
        i32(std::clamp(std::nearbyint((f64(xStart) - x0) / dx), 0.0, f64(std::max(columns - 1, 0))));
    const f64 xEnd = f64(extent.min.x) - 0.0001;
    // The small margins keep a column that lies exactly on the left edge. With x0 = 0, dx = 0.5
    // and a left edge at 1.0, xEnd is 0.9999, the quotient 1.9998, and the last column 2, which is
    // at 1.0.
    const f64 lastAt = std::ceil((xEnd - x0) / dx - 1e-9);
    // The upper limit of firstColumn + 1 leaves the loop without a pass when no column lies in the
    // range; a NaN becomes column 0.
    const i32 lastColumn = i32(std::isnan(lastAt) ? 0.0 : std::clamp(lastAt, -f64(columns), f64(firstColumn) + 1));
    const i32 total = std::max(firstColumn - lastColumn + 1, 1);
    ReliefProgressBegin(total);
    TCrossingList crossings(5001);
    const i32 count = i32(records.size());
    for (i32 column = firstColumn, done = 0; column >= lastColumn && columns > 0; --column, ++done) {
        // Computed from the start each time instead of by repeated subtraction, so rounding errors
        // do not add up across the grid.
        const f32 x = f32(f64(xStart) - (firstColumn - column) * dx);
        i32 n = 0;
        ScanColumnCrossings(records.data(), count, crossings, n, f32(dx / 20.0), x);
        const i32 cell = std::max(column, 0);
        if (n > 0) {
            MsfPairs(crossings, n, [&](f64 yl, f64 yu) {
                const f64 g = std::fabs(yu - yl) / 2;
                i32 first = 0, last = 0;
                if (g == 0 || !MsfSpanCells(yl, yu, y0, dy, rows, first, last)) return;
                for (i32 j = first; j <= last; ++j) {
                    const f64 y = j * dy + y0;
                    // A column span runs across rows, so the row is selected again for each cell,
                    // unlike the row pass, which selects once per scan line.
                    i16* row = SelectLayerRow(layer, rowIndex, y);
                    const i16 r = MirrorLayerValue(
                        MirrorSpanHeight(profile, std::fabs(y - yl), std::fabs(y - yu), g, asymmetry, tilt), base, dz);
                    i16& p = row[cell];
                    // Without combine the higher value wins as in the row pass. With combine the
                    // cell must already hold the row pass's value: 400 from the rows and 900 from
                    // here give 600, while a row value of 0 stays 0.
                    if (!combine) {
                        if (r > p) p = r;
                    } else if (p >= 0 && r >= 0) {
                        // The geometric mean of the two passes; a negative
                        // value on either side has none, and the row
                        // pass's value stays.
                        p = i16(std::lround(std::sqrt(f64(i64(p) * i64(r)))));
                    }
                }
            });
        }
        ReliefProgressShow(std::min(done, total));
        if (ReliefEscPressed()) {
            CamError = 1;
            return;
        }
    }
}

// Twice the signed area of the contour between records first and end.
f64 MsfSignedArea(const std::vector<TVectorRecord>& r, std::size_t first, std::size_t end) {
    // The sum of cross products over the edges; the last line adds the edge back to the first
    // point. The square (0,0), (2,0), (2,2), (0,2) gives 8, and the reverse order gives -8. A
    // contour that repeats its first point at the end gets 0 from that closing edge.
    f64 a = 0;
    for (std::size_t k = first; k + 1 < end; ++k)
        a += f64(r[k].x) * f64(r[k + 1].y) - f64(r[k + 1].x) * f64(r[k].y);
    if (end > first) a += f64(r[end - 1].x) * f64(r[first].y) - f64(r[first].x) * f64(r[end - 1].y);
    return a;
}

}  // namespace

std::string MirrorDirectionCaption(u8 direction) {
    switch (direction) {
    case kMirrorBoth: return " UNI";
    case kMirrorRows: return " HOR";
    case kMirrorColumns: return " VER";
    default: return "";
    }
}

TGradientType MirrorGradientType(u8 type) {
    // The shapes the profile generator builds for a gradient type.
    return type <= gtParabola7 ? type : gtRadius;
}

void SanitizeMirrorValues(TMirrorSurfaceValues& v) {
    const TMirrorSurfaceValues d{};
    for (auto [value, fallback] : {std::pair{&v.height, d.height}, {&v.width, d.width}, {&v.asymmetryX, d.asymmetryX},
                                   {&v.asymmetryY, d.asymmetryY}, {&v.tiltX, d.tiltX}, {&v.tiltY, d.tiltY},
                                   {&v.base, d.base}})
        if (!MsfFinite(*value)) *value = fallback;
    v.gradientType = MirrorGradientType(v.gradientType);
    if (v.direction > kMirrorColumns) v.direction = kMirrorBoth;
}

void MirrorProfileToWork2(TGradientType type, f32 width, f32 height) {
    StandardProfileToWork2(MirrorGradientType(type), height, std::max(width, kMirrorMinWidth));
}

void LoadMirrorProfile(TProfileCurve& profile) { LoadProfileSamples(kProfileEditorFile, profile, 1.0f, 1.0f); }

f64 MirrorSpanHeight(const TProfileCurve& profile, f64 u, f64 t, f64 g, f64 asymmetry, f64 tilt) {
    // The limit keeps both l and m above zero for a positive g, so neither division below can
    // fail.
    const f64 a = std::clamp(asymmetry, -f64(kMirrorAsymmetryLimit), f64(kMirrorAsymmetryLimit));
    const f64 l = g * (1 - a), m = g * (1 + a);
    // v is the share of the way from the nearer wall to the ridge. With g = 10 and a = 0.5 the
    // ridge is 15 from the lower end and 5 from the upper one; u = 6 gives 0.4, and so does u = 18
    // with t = 2.
    const f64 v = u <= m ? u / m : t / l;
    // Linear in u: with a tilt of 1.5 and g = 10, the factor is 1.5 at u = 0, 1 at u = 10 and 0.6
    // at u = 18.
    const f64 w = tilt + (1 - tilt) * u / g;
    if (v >= 1) return w * profile.endHeight;
    // A profile without length has its one height everywhere.
    f64 index = profile.step > 0 ? std::trunc(profile.length * v / profile.step) : 0.0;
    if (!(index >= 0)) index = 0;
    index = std::min(index, f64(kProfileSampleCount - 1));
    return w * profile.samples[std::size_t(index)];
}

i16 MirrorLayerValue(f64 h, f64 base, f64 dz) {
    const f64 q = std::nearbyint((h + base) / dz);
    // The negated test also catches NaN, which becomes the lower limit instead of reaching the
    // cast.
    if (!(q >= kMsfValueMin)) return q > 0 ? i16(kMsfValueMax) : i16(kMsfValueMin);
    return i16(std::min(q, f64(kMsfValueMax)));
}

void MirrorSurfaceFromRecords(std::vector<TVectorRecord> records, TReliefRaster& layer, i32& rowIndex,
                              const TProfileCurve& profile, u8 direction, f32 asymmetryX, f32 asymmetryY,
                              f32 tiltX, f32 tiltY, f32 base) {
    const TReliefHeader& h = layer.header;
    // The steps divide coordinates and heights further down, so zero, negative or NaN steps end
    // here with the layer untouched.
    if (records.size() < 2 || layer.Rows() <= 0 || !(h.dx > 0) || !(h.dy > 0) || !(h.dz > 0)) return;
    TExtent2D extent{};
    RecordsExtent(records.data(), i32(records.size()), extent);
    if (direction != kMirrorColumns) {
        // Rows use the X asymmetry and tilt, columns the Y ones. The progress display belongs to
        // this pass only when no column pass follows.
        MsfRowPass(records, extent, layer, rowIndex, profile, asymmetryX, tiltX, base, direction == kMirrorRows);
        if (direction == kMirrorRows || CamError == 1) return;
    }
    MsfColumnPass(records, extent, layer, rowIndex, profile, asymmetryY, tiltY, base, direction == kMirrorBoth);
}

void MirrorSurfaceFromSelection(TReliefRaster& layer, i32& rowIndex, const TProfileCurve& profile, u8 direction,
                                f32 asymmetryX, f32 asymmetryY, f32 tiltX, f32 tiltY, f32 base) {
    std::vector<TVectorRecord> records;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    // The passes go by the vector's size, so it is cut to the count that was loaded, held within
    // what the vector really has.
    records.resize(std::size_t(std::clamp<i32>(count, 0, i32(records.size()))));
    MirrorSurfaceFromRecords(std::move(records), layer, rowIndex, profile, direction, asymmetryX, asymmetryY, tiltX,
                             tiltY, base);
}

void MirrorSurfaceFormFill(std::vector<TVectorRecord>& outline, const TProfileCurve& profile, TReliefRaster& layer,
                           i32& rowIndex, f32 base) {
    // A tilt of 1 makes the factor 1 over the whole span, and an asymmetry of 0 puts the ridge in
    // the middle. The outline is copied, so the caller's records stay as they are.
    MirrorSurfaceFromRecords(outline, layer, rowIndex, profile, kMirrorBoth, 0.0f, 0.0f, 1.0f, 1.0f, base);
}

bool SameContourSense(const std::vector<TVectorRecord>& records) {
    i32 positive = 0, negative = 0;
    std::size_t first = 0;
    // Runs one past the last record so that the final contour is closed off too. A record of kind
    // 11 starts a new contour: with starts at 0 and 4 among six records, the first contour has
    // four points and counts, the second has two and is passed over.
    for (std::size_t k = 0; k <= records.size(); ++k) {
        if (k < records.size() && (k == 0 || records[k].kind != 11)) continue;
        if (k - first >= 3) {
            const f64 a = MsfSignedArea(records, first, k);
            if (a > 0) ++positive;
            else if (a < 0) ++negative;
        }
        first = k;
    }
    // Contours of zero area count for neither sense, so records holding nothing else give false.
    return (positive > 0) != (negative > 0);
}

bool SameContourSense(const std::string& file) {
    std::vector<TVectorRecord> records;
    // A file that cannot be read gives the same answer as mixed senses.
    if (!ReadRecordFile(file, records)) return false;
    return SameContourSense(records);
}

}  // namespace quor
