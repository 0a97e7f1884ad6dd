/*
 * Raises a form, which is a point bump, a cushion or another relief, along the selected path into
 * a relief layer. The path is resampled into evenly spaced points, each of which receives one
 * stamp whose size, height or base may follow the point's z. Bumps and cushions keep the higher
 * value per cell, so overlapping stamps merge instead of adding up. CamError is the shared stop
 * signal: SculptLayer clears it, the row loops set it on Esc, and the walk along the path ends on
 * it. The layer and its rowIndex belong together and pass through every stamp as a pair.
 */
#include "relief_tools/Sculpting.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "foundation/base/CamState.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/files/FileChannels.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief/ContourFill.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/LevelEdgeRun.h"
#include "relief_tools/ReliefRasterInsert.h"

namespace quor {

namespace {

constexpr f64 kSclTwoPi = 2.0 * std::numbers::pi;
constexpr i32 kSclHighest = 32767, kSclLowest = -32766;
// The arc-step setting of the cushion's ellipse.
constexpr i16 kSclEllipseArcPrecision = 20;
constexpr u8 kSclMoveTo = 11, kSclLineTo = 10, kSclPoint = 12;

// A height in mm as a layer value: rounded, kept within the set range.
i16 SclValue(f64 mm, f64 dz) {
    const f64 v = std::nearbyint(mm / dz);
    // The limits are tested while the value is still floating point, since converting one outside
    // the i16 range is undefined. At dz = 0.001, 2.5 mm becomes 2500 and 40 mm stops at 32767.
    if (!(v >= kSclLowest)) return i16(kSclLowest);  // NaN too
    return v > kSclHighest ? i16(kSclHighest) : i16(v);
}

// Sample trunc(x) of the profile, the index kept within the samples.
f64 SclSample(const TProfileCurve& c, f64 x) {
    if (!(x >= 0)) return c.samples[0];
    const f64 k = std::trunc(x);
    // Compared before the conversion to an integer, so a huge position ends at the last sample
    // instead of overflowing.
    return c.samples[k >= kProfileSampleCount - 1 ? kProfileSampleCount - 1 : i32(k)];
}

f32 SclFinite(f32 x, f32 fallback) { return std::isfinite(x) ? x : fallback; }

// The profile of a stamp: its kind and size by the procedure.
void SclStampProfile(TProfileCurve& curve, const TSculptParams& p, f32 ey, f32 height) {
    // A bump looks its profile up by distance in mm, so the profile is made for the radius ey. The
    // other forms look it up by a share from 0 to 1 and use size 1.
    if (p.procedure == spPointBump) SculptProfile(curve, p.gradient + 128, ey, p.flatShare, height);
    else SculptProfile(curve, p.gradient, 1.0f, p.flatShare, height);
}

}  // namespace

void ClampSculptParams(TSculptParams& p) {
    const TSculptParams d;
    // The fallback has to come before the clamp, because std::clamp passes NaN through.
    auto limit = [](f32 x, f32 fallback, f32 low, f32 high) { return std::clamp(SclFinite(x, fallback), low, high); };
    if (p.procedure < 0 || p.procedure > 3) p.procedure = d.procedure;
    if (p.heightMode < 0 || p.heightMode > 3) p.heightMode = shNone;
    p.smoothRadius = SclFinite(p.smoothRadius, d.smoothRadius);
    p.extentX = limit(p.extentX, d.extentX, 0.01f, 100.0f);
    p.extentY = limit(p.extentY, d.extentY, 0.01f, 100.0f);
    p.height = limit(p.height, d.height, 0.01f, 100.0f);
    p.flatShare = limit(p.flatShare, d.flatShare, 0.0f, 0.9f);
    p.angle = SclFinite(p.angle, d.angle);
    // At most 0.9 either way keeps 1 + position and 1 - position at 0.1 or more; CushionHeightAt
    // divides by both.
    p.positionX = limit(p.positionX, 0.0f, -0.9f, 0.9f);
    p.positionY = limit(p.positionY, 0.0f, -0.9f, 0.9f);
    p.baseHeight = SclFinite(p.baseHeight, d.baseHeight);
    if (p.rotateWithPath != 0) p.rotateWithPath = 1;
}

// Gives radians above 0 and up to two pi: straight up is pi / 2, straight down 3 pi / 2, and along
// +x two pi instead of 0. A piece without length gets pi.
f32 DirectionAngle(f64 dx, f64 dy) {
    if (dx == 0 && dy == 0) return f32(std::numbers::pi);
    f64 a = std::atan2(dy, dx);
    if (a <= 0) a += kSclTwoPi;
    return f32(a);
}

void CumulativePathLength(const TVectorRecord* points, i32 n, std::vector<f32>& length) {
    length.assign(std::size_t(std::max(n, 0)), 0.0f);
    for (i32 i = 1; i < n; ++i) {
        const f64 dx = f64(points[i].x) - points[i - 1].x, dy = f64(points[i].y) - points[i - 1].y;
        length[std::size_t(i)] = f32(f64(length[std::size_t(i - 1)]) + std::sqrt(dx * dx + dy * dy));
    }
    // The steps are summed in f32 and may end slightly past the true length; the allowance lets
    // the last point still find a piece. ResamplePathPiece subtracts it again to get the real
    // total.
    if (n > 0) length[std::size_t(n - 1)] += kSculptEndAllowance;
}

void ResamplePathPiece(const TVectorRecord* points, i32 n, f32 step, std::vector<TSculptPathPoint>& out) {
    if (n < 2 || out.size() >= kSculptPathPointsMax) return;
    std::vector<f32> L;
    CumulativePathLength(points, n, L);
    const f32 total = L[std::size_t(n - 1)] - kSculptEndAllowance;
    if (!std::isfinite(total)) return;
    // A contour shorter than half a step still gets its two ends.
    const f64 k = std::max(std::nearbyint(f64(total) / step), 1.0);
    const f32 e = f32(f64(total) / k);
    i32 i = 1;
    for (f32 s = 0.0f; s <= total + kSculptEndAllowance; s += e) {
        while (i < n && (L[std::size_t(i)] < s || L[std::size_t(i)] == L[std::size_t(i - 1)])) ++i;
        // The search above passes over pieces without length, so the division for t does not meet
        // a zero.
        if (i >= n) break;
        const TVectorRecord& a = points[i - 1];
        const TVectorRecord& b = points[i];
        const f64 t = (f64(s) - L[std::size_t(i - 1)]) / (f64(L[std::size_t(i)]) - L[std::size_t(i - 1)]);
        TSculptPathPoint q;
        q.x = f32(a.x + t * (f64(b.x) - a.x));
        q.y = f32(a.y + t * (f64(b.y) - a.y));
        q.z = f32(a.value + t * (f64(b.value) - a.value));
        // The direction is that of the piece the point lies on, without smoothing at corners; a
        // point exactly on a corner takes the incoming piece.
        q.direction = DirectionAngle(f64(b.x) - a.x, f64(b.y) - a.y);
        out.push_back(q);
        // A step lost in the sum's precision (a contour kilometres long)
        // would never end the walk; the list is bounded as well.
        if (!(e > 0) || f32(s + e) == s || out.size() >= kSculptPathPointsMax) break;
    }
}

void ResamplePathPoints(const TVectorRecord* records, i32 count, f32 step, std::vector<TSculptPathPoint>& out) {
    out.clear();
    if (count < 2) {
        CamError = 1;
        return;
    }
    std::vector<TVectorRecord> contour;
    // Each contour is resampled by itself, so the gap between two contours gets no points and each
    // has its own adjusted step. A contour of a single record adds nothing.
    auto flush = [&] {
        ResamplePathPiece(contour.data(), i32(contour.size()), step, out);
        contour.clear();
    };
    for (i32 k = 0; k < count; ++k) {
        const TVectorRecord r = records[k];
        // Dropping a broken record joins its neighbours by a straight piece.
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.value)) continue;
        if (r.kind == kSclMoveTo) {
            flush();
            contour.push_back(r);
        } else if (r.kind == kSclLineTo || r.kind == kSclPoint) {
            contour.push_back(r);
        }
    }
    flush();
}

void SculptProfile(TProfileCurve& curve, i32 kind, f32 size, f32 flatShare, f32 height) {
    // The flat share reduces the size handed on: size 15 with share 0.5 passes 10.
    ProfileShapeCurve(kind, curve, 1.0f, flatShare, size / (1.0f + flatShare), height);
}

// Rows are visited from high y to low, and in each only the columns under the ellipse's chord are
// touched.
void StampPointBump(TReliefRaster& layer, i32& rowIndex, const TSculptStamp& s) {
    const TReliefHeader h = layer.header;
    const f64 dx = h.dx, dy = h.dy, dz = h.dz, x0 = h.x0;
    const TProfileCurve& c = *s.profile;
    if (!(dx > 0) || !(dy > 0) || !(dz > 0) || !(s.ex > 0) || !(s.ey > 0) || !(c.step > 0)) return;
    TExtent2D band{};
    band.min = TQ2RRecord{1, f32(s.x - s.ex), f32(s.y - s.ey)};
    band.max = TQ2RRecord{5, f32(s.x + s.ex), f32(s.y + s.ey)};
    f64 y = 0, yEnd = 0;
    GridScanRange(y, yEnd, h, band);
    const i32 columns = layer.Columns();
    for (; y >= yEnd; y -= dy) {
        const f64 d = y - s.y;
        // A row outside the band (on either side) has no chord.
        if (std::fabs(d) <= s.ey) {
            // Half the chord at distance d from the centre: with ex = 10, ey = 5 and d = 3 the
            // cosine is 0.8 and w is 8 mm.
            const f64 w = s.ex * std::cos(std::asin(d / s.ey));
            const i32 c1 = std::max(Round((s.x - w - x0) / dx), 0);
            const i32 c2 = std::min(Round((s.x + w - x0) / dx), columns - 1);
            if (c1 <= c2) {
                i16* row = SelectLayerRow(layer, rowIndex, y);
                for (i32 j = c1; j <= c2; ++j) {
                    // Squeezes x so that the ellipse becomes a circle of radius ey, the size the
                    // profile was made for. With ex = 10 and ey = 5, the chord's end 8 mm out at d
                    // = 3 gives u = 4 and r = 5, exactly the rim.
                    const f64 u = (j * dx + x0 - s.x) * s.ey / s.ex;
                    const f64 r = std::sqrt(u * u + d * d);
                    if (!(r <= c.length)) continue;
                    const f64 v = SclSample(c, r / c.step);
                    // Cells where the profile is practically zero are left alone, so the base
                    // height alone is not stamped there.
                    if (!(v > 0.0005)) continue;
                    const i16 value = SclValue(v + s.base, dz);
                    if (value > row[j]) row[j] = value;
                }
            }
        }
        if (ReliefEscPressed()) {
            CamError = 1;
            return;
        }
    }
}

void EllipseOutline(const TSculptStamp& s, std::vector<TVectorRecord>& outline) {
    std::vector<TVectorRecord> arc(kCurveRecordsMax);
    const i16 precision = ArcPrecision;
    // ArcPrecision is global: it is set for this one arc and restored at once, so other curves
    // keep their own setting.
    ArcPrecision = kSclEllipseArcPrecision;
    i16 n = 0;
    ArcToRecordsB(arc.data(), n, f32(s.x + s.ex), f32(s.y), 0.0f, f32(s.ex), f32(s.ey), 0.0f, f32(kSclTwoPi));
    ArcPrecision = precision;
    outline.clear();
    // The arc's records all become line records, so the outline needs this move to its starting
    // point, the ellipse's end on the x axis.
    outline.push_back(MakeRecord(kSclMoveTo, f32(s.x + s.ex), f32(s.y)));
    for (i16 k = 0; k < n; ++k) outline.push_back(MakeRecord(kSclLineTo, arc[std::size_t(k)].x, arc[std::size_t(k)].y));
    if (s.angle == 0) return;
    const TVectorRecord centre = MakeRecord(0, f32(s.x), f32(s.y));
    for (TVectorRecord& r : outline) {
        f32 x = r.x, y = r.y;
        RotateAboutB(x, y, centre, s.angle);
        r.x = x;
        r.y = y;
    }
}

// Gives the height above the base at a point, as the geometric mean of two profile values: one by
// the point's place on the chord along the ellipse's own x axis, the other on the chord along its
// y axis. Points outside the ellipse give 0.
f64 CushionHeightAt(const TSculptStamp& s, f64 px, f64 py) {
    const TProfileCurve& c = *s.profile;
    const f64 ca = std::cos(s.angle), sa = std::sin(s.angle);
    const f64 du = px - s.x, dv = py - s.y;
    // Turns the point back by the stamp's angle, so the rest can treat the ellipse as upright.
    const f64 u = du * ca + dv * sa, v = -du * sa + dv * ca;
    // Number of sample steps in the whole profile, so that a share of 0.5 lands halfway along it.
    const f64 perStep = c.step > 0 ? f64(c.length) / c.step : 0.0;
    auto along = [&](f64 share) { return share >= 1 ? f64(c.endHeight) : SclSample(c, share * perStep); };
    // Leaving here also keeps the argument of asin below 1; the test on u further down does the
    // same for acos.
    if (std::fabs(v) >= s.ey) return 0;
    const f64 d = s.ex * std::cos(std::asin(std::fabs(v) / s.ey));
    if (!(d > 0)) return 0;
    // The share climbs from 0 at one rim to 1 at the summit and falls back to 0 at the other. With
    // d = 10 and positionX = 0.5, g1 is 15 and g2 is 5, so the summit lies at u = 5 instead of the
    // middle.
    const f64 e1 = std::fabs(u + d), g1 = d * (1 + s.positionX), g2 = d * (1 - s.positionX);
    const f64 hx = e1 <= g1 ? e1 / g1 : std::fabs(u - d) / g2;
    const f64 p1 = along(hx);
    if (std::fabs(u) >= s.ex) return 0;
    const f64 ch = s.ey * std::sin(std::acos(std::fabs(u) / s.ex));
    if (!(ch > 0)) return 0;
    const f64 k1 = std::fabs(v + ch), q1 = ch * (1 + s.positionY);
    const f64 t = k1 <= q1 ? k1 / q1 : std::fabs(v - ch) / (ch * (1 - s.positionY));
    const f64 p2 = along(t);
    const f64 product = p1 * p2;
    return product > 0 ? std::sqrt(product) : 0.0;
}

void StampCushion(TReliefRaster& layer, i32& rowIndex, const TSculptStamp& s) {
    const TReliefHeader h = layer.header;
    const f64 dx = h.dx, dy = h.dy, dz = h.dz, x0 = h.x0, y0 = h.y0;
    if (!(dx > 0) || !(dy > 0) || !(dz > 0)) return;
    // An ellipse with a half axis smaller than one cell is not stamped at all.
    if (s.ex < dx || s.ey < dy) return;
    std::vector<TVectorRecord> outline;
    EllipseOutline(s, outline);
    // The outline's extent (locals: the records are packed).
    f32 x1 = 100000.0f, y1 = 100000.0f, x2 = -100000.0f, y2 = -100000.0f;
    for (const TVectorRecord& r : outline) {
        const f32 rx = r.x, ry = r.y;
        x1 = std::min(x1, rx);
        y1 = std::min(y1, ry);
        x2 = std::max(x2, rx);
        y2 = std::max(y2, ry);
    }
    TExtent2D extent{};
    extent.min = TQ2RRecord{1, x1, y1};
    extent.max = TQ2RRecord{5, x2, y2};
    f64 y = 0, yEnd = 0;
    GridScanRange(y, yEnd, h, extent);
    TCrossingList crossings(64);
    std::vector<f64> xs;
    const i32 columns = layer.Columns();
    for (; y >= yEnd; y -= dy) {
        i32 n = 0;
        ScanLineCrossings(outline.data(), i32(outline.size()), crossings, n, dy / 20.0, y);
        if (n > 1) {
            xs.clear();
            for (i32 k = 0; k < n; ++k) xs.push_back(crossings[std::size_t(k)].coordinate);
            // Sorted from right to left, so in each pair xs[k + 1] is the left end and xs[k] the
            // right one.
            std::sort(xs.begin(), xs.end(), std::greater<f64>());
            i16* row = SelectLayerRow(layer, rowIndex, y);
            // Must follow SelectLayerRow, which sets rowIndex. The height is then taken at the
            // row's own y, not at the scan line's.
            const f64 py = rowIndex * dy + y0;
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                const i32 c1 = std::max(Round((xs[k + 1] - x0) / dx), 0);
                const i32 c2 = std::min(Round((xs[k] - x0) / dx), columns - 1);
                for (i32 j = c1; j <= c2; ++j) {
                    // Unlike the point bump, a height of 0 is not skipped here: such a cell is
                    // still raised to the base height if it lies lower.
                    const i16 value = SclValue(CushionHeightAt(s, j * dx + x0, py) + s.base, dz);
                    if (value > row[j]) row[j] = value;
                }
            }
        }
        if (ReliefEscPressed()) {
            CamError = 1;
            return;
        }
    }
}

void StampReliefFile(TReliefRaster& layer, i32& rowIndex, const TSculptStamp& s, f64 height, const std::string& form,
                     const TExtent3D& formExtent) {
    const f64 width = f64(formExtent.max.x) - formExtent.min.x, depth = f64(formExtent.max.y) - formExtent.min.y;
    const f64 range = f64(formExtent.max.value) - formExtent.min.value;
    if (!(width > 0) || !(depth > 0)) return;
    // The form is stretched to the stamp's full extents: one 40 mm wide with ex = 10 gets the
    // factor 0.5. A form without any height range keeps factor 1 instead of dividing by zero.
    const f64 sx = 2 * s.ex / width, sy = 2 * s.ey / depth, sz = range > 0 ? height / range : 1.0;
    const f64 mx = (f64(formExtent.max.x) + formExtent.min.x) / 2, my = (f64(formExtent.max.y) + formExtent.min.y) / 2;
    // Places the form's origin so that its middle falls on the path point: with sx = 0.5, mx = 20
    // and s.x = 100, px is 90. The origin is then turned about that point, so the middle stays put
    // when the form is turned by the same angle.
    f32 px = f32(s.x - sx * mx), py = f32(s.y - sy * my);
    RotateAboutB(px, py, MakeRecord(0, f32(s.x), f32(s.y)), s.angle);
    const TVectorRecord p = MakeRecord(0, px, py, f32(s.base));
    const TVectorRecord scale = MakeRecord(0, f32(sx), f32(sy), f32(sz));
    RasterReliefFile(layer, rowIndex, p, f32(s.angle), scale, form, formExtent, 0);
}

void SculptSmoothPass(TReliefRaster& layer, f32 radius) {
    TReliefRaster relief;
    ReadReliefRecordFlipped(CurrentReliefFile, relief);
    // Without a readable relief the pass is skipped and the stamped layer stays as it is.
    if (relief.Rows() == 0) return;
    EdgeRunLayer(layer, relief, gtCubic, radius, 1.0f);
}

void StampAtPathPoint(TReliefRaster& layer, i32& rowIndex, const TSculptRun& run, const TSculptPathPoint& q) {
    const TSculptParams& p = run.params;
    const TReliefHeader h = layer.header;
    TSculptStamp s;
    s.x = q.x;
    s.y = q.y;
    s.ex = p.extentX;
    s.ey = p.extentY;
    s.base = p.baseHeight;
    s.positionX = p.positionX;
    s.positionY = p.positionY;
    s.profile = run.profile;
    f64 height = p.height;
    // The z of the path is used as a plain factor without its sign, and kSculptMinZ keeps a point
    // at z = 0 from shrinking the form to nothing.
    const f64 z = std::max(f64(std::fabs(q.z)), f64(kSculptMinZ));
    // The extents have to be scaled before the reach test and the profile below, which both depend
    // on them. With z = -3, an extent of 5 becomes 15 and, in this mode, a height of 2 becomes 6.
    if (p.heightMode == shExtent) {
        s.ex *= z;
        s.ey *= z;
    }
    // A form that lies wholly beside the grid writes nothing.
    const f64 gx0 = h.x0, gy0 = h.y0;
    const f64 gx1 = gx0 + f64(h.dx) * (layer.Columns() - 1), gy1 = gy0 + f64(h.dy) * (layer.Rows() - 1);
    // The diagonal of the half extents bounds the form at any angle, so the test needs no
    // rotation. Its negated form also drops points with NaN.
    const f64 reach = std::hypot(s.ex, s.ey);
    if (!(s.x + reach >= gx0 && s.x - reach <= gx1 && s.y + reach >= gy0 && s.y - reach <= gy1)) return;
    // Declared at function level because s.profile may point to it until the stamp is done. Modes
    // that leave the height alone use the profile made once for the whole run.
    TProfileCurve scaled;
    if (p.heightMode == shExtent || p.heightMode == shHeight) {
        height *= z;
        SclStampProfile(scaled, p, f32(s.ey), f32(height));
        s.profile = &scaled;
    } else if (p.heightMode == shBase) {
        s.base *= z;
    }
    s.angle = f64(p.angle) * std::numbers::pi / 180.0;
    // The path direction is already in radians, so it is added only after the set angle has been
    // converted.
    if (p.rotateWithPath != 0) s.angle += q.direction;
    switch (p.procedure) {
    case spPointBump: StampPointBump(layer, rowIndex, s); break;
    case spReliefFile: StampReliefFile(layer, rowIndex, s, height, run.form, run.formExtent); break;
    default: StampCushion(layer, rowIndex, s); break;
    }
}

void SculptLayer(const TSculptParams& params, const TVectorRecord* records, i32 count, f32 step,
                 TReliefRaster& layer, i32& rowIndex) {
    CamError = 0;
    TSculptParams p = params;
    ClampSculptParams(p);
    const TReliefHeader h = layer.header;
    const f32 dx = h.dx, dy = h.dy;
    // A step that is too small, NaN or infinite is replaced by the sum of the two cell sizes.
    if (!(step >= kSculptMinStep) || !std::isfinite(step)) step = dx + dy;
    std::vector<TSculptPathPoint> path;
    ResamplePathPoints(records, count, step, path);
    if (CamError != 0) return;
    std::string form;
    TExtent3D formExtent{};
    switch (p.procedure) {
    case spPointBump:
        // The bump stamp reads neither angle nor position, so both are cleared.
        p.angle = 0;
        p.rotateWithPath = 0;
        p.positionX = p.positionY = 0;
        break;
    case spReliefFile:
        p.positionX = p.positionY = 0;
        form = p.reliefFile;
        // From here on form has to name the work copy, not the user's relief, because the file of
        // that name is erased after the last stamp.
        if (form.empty() || !FileExistsStr(form) || !PrepareReliefWorkCopy(form, 255)) {
            CamError = 1;
            return;
        }
        ReliefFileExtentAtOrigin(form, formExtent);
        break;
    case spSmoothCushion:
        // Checked before the first stamp, so an unusable radius ends the run with the layer still
        // untouched.
        if (!(p.smoothRadius >= 0.01f)) {
            CamError = 1;
            return;
        }
        [[fallthrough]];
    default:
        p.angle = std::clamp(p.angle, -180.0f, 180.0f);
        break;
    }
    TProfileCurve profile;
    // Made at full size, before any scaling by z. The run keeps a pointer to this local, so it
    // must outlive the loop below.
    SclStampProfile(profile, p, p.extentY, p.height);
    TSculptRun run{.params = p, .profile = &profile, .form = form, .formExtent = formExtent};
    ReliefProgressBegin(i32(std::min<std::size_t>(path.size(), 0x7fffffff)));
    i32 done = 0;
    for (const TSculptPathPoint& q : path) {
        StampAtPathPoint(layer, rowIndex, run, q);
        ReliefProgressShow(++done);
        if (CamError != 0) break;
    }
    // Runs after a stop as well, so the work copy does not stay behind.
    if (p.procedure == spReliefFile) EraseIfExists(form);
    // Smoothing comes once, after all stamps, and is left out when the run was stopped.
    if (CamError == 0 && p.procedure == spSmoothCushion) SculptSmoothPass(layer, p.smoothRadius);
}

void RunSculpting(const TSculptParams& params, f32 step, i32 backupFlag) {
    std::vector<TVectorRecord> records;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    // Skipped when loading or opening has set CamError, yet CloseLayer below is called in either
    // case. The count is held to the records really loaded.
    if (CamError == 0) SculptLayer(params, records.data(), std::min(count, i32(records.size())), step, layer, rowIndex);
    CloseLayer(layer, backupFlag, params.mode);
}

}  // namespace quor
