/*
 * Turns cubic ridge curves and closed contours into a height layer, and splices an edited object
 * back into a parked record file. For the layer, the selection's contours and the curve file are
 * loaded and each curve is flattened to a polyline. Every computed cell then weighs a curve height
 * by its distance to the contour edge against its distance to the curve. Cells left out for speed
 * are filled afterwards, before any smoothing. The curves come from their file and not from an
 * editor's memory, so they must be written before a computation starts.
 */
#include "relief_forms/PolyEqualiseForm.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief/LayerGaps.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"
#include "toolpath/PropertyContours.h"

namespace quor {

namespace {

bool RpaFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value); }

}  // namespace

// Each group takes five records: the inner step of 4 and the loop's own step carry k from one move
// to the next. With seven records and moves at 0 and 5, the first group gives a curve and the
// second ends the reading, because 5 + 4 lies past the last index. Records before a move are
// passed over.
TRidgeCurves RidgeCurvesOf(const std::vector<TVectorRecord>& records) {
    TRidgeCurves curves;
    for (std::size_t k = 0; k < records.size(); ++k) {
        if (records[k].kind != 11) continue;
        if (k + 4 >= records.size()) break;
        TRidgeCurve c{};
        bool whole = true, finite = true;
        for (std::size_t j = 0; j < 4; ++j) {
            const TVectorRecord r = records[k + 1 + j];
            if (r.kind == 11) whole = false;
            finite = finite && RpaFinite(r);
            c[j] = r;
        }
        if (!whole) break;
        // A curve with a bad number is dropped, but its five records are still consumed, so the
        // groups behind it stay aligned.
        if (finite) curves.push_back(c);
        k += 4;
    }
    return curves;
}

// An unreadable file counts as no curves; PolyEqualiseHeight then gives 0 for every cell instead
// of an error.
TRidgeCurves ReadRidgeCurveFile(const std::string& file) {
    std::vector<TVectorRecord> records;
    if (!ReadRecordFile(file, records)) return {};
    return RidgeCurvesOf(records);
}

std::vector<TVectorRecord> RidgeCurveRecords(const TRidgeCurves& curves) {
    std::vector<TVectorRecord> out;
    out.reserve(curves.size() * 5);
    for (const TRidgeCurve& c : curves) {
        // The move only marks where a curve starts: RidgeCurvesOf reads the four records after it,
        // so P0 is written a second time with its height.
        out.push_back(MakeRecord(11, c[0].x, c[0].y, 0));
        for (const TVectorRecord& p : c) out.push_back(MakeRecord(12, p.x, p.y, p.value));
    }
    return out;
}

bool WriteRidgeCurves(const TRidgeCurves& curves, const std::string& file) {
    const std::vector<TVectorRecord> records = RidgeCurveRecords(curves);
    return WriteRecordFile(file, records.data(), i32(records.size()));
}

i32 RidgeCurveSegments() { return std::clamp<i32>(CurveSegmentCount, 1, kRidgeSegmentsMax); }

std::vector<TVectorRecord> SampleRidgeCurve(const TRidgeCurve& c, i32 n) {
    // At least one segment keeps the division by n below valid. The loop includes a = n, so n
    // segments give n + 1 points, from exactly P0 to P3.
    n = std::clamp(n, 1, kRidgeSegmentsMax);
    std::vector<TVectorRecord> out;
    out.reserve(std::size_t(n + 1));
    for (i32 a = 0; a <= n; ++a) {
        const f64 t = f64(a) / n, u = 1 - t;
        // Bernstein weights, which add up to 1. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125,
        // so the heights 0, 1, 1, 0 give 0.75: the inner control points pull the curve without
        // lying on it.
        const f64 w0 = u * u * u, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
        auto mix = [&](f64 p0, f64 p1, f64 p2, f64 p3) { return w0 * p0 + w1 * p1 + w2 * p2 + w3 * p3; };
        out.push_back(MakeRecord(12, f32(mix(c[0].x, c[1].x, c[2].x, c[3].x)), f32(mix(c[0].y, c[1].y, c[2].y, c[3].y)),
                                 f32(mix(c[0].value, c[1].value, c[2].value, c[3].value))));
    }
    return out;
}

// Rises from 0 at the edge (de = 0) to 1 on the curve (dc = 0). With de = 1 and dc = 3, linear
// gives 0.25, parabola 1 - 0.75 * 0.75 = 0.4375 and cubic 0.1875 - 0.03125 = 0.15625. An unknown
// rule is treated as linear.
f64 BlendFactor(i16 rule, f64 de, f64 dc) {
    const f64 c = de + dc;
    // Written as a negated test so that a sum that is not a number also ends here, along with the
    // division by zero.
    if (!(c > 0)) return 0.0;
    if (rule == kBlendParabola) {
        const f64 q = dc / c;
        return 1.0 - q * q;
    }
    if (rule == kBlendCubic) {
        const f64 f = de / c;
        return 3 * f * f - 2 * f * f * f;
    }
    return de <= 0 ? 0.0 : de / c;
}

// Drops a perpendicular onto each segment and interpolates the height at its foot. An empty
// polyline leaves the distance at 1e300 and the height at 0, so it loses against any real curve.
void NearestSampledPoint(const std::vector<TVectorRecord>& s, f64 x, f64 y, f64& distance, f64& height) {
    distance = 1e300;
    height = 0;
    for (std::size_t k = 1; k < s.size(); ++k) {
        const f64 ax = s[k - 1].x, ay = s[k - 1].y, bx = s[k].x, by = s[k].y;
        const f64 vx = bx - ax, vy = by - ay, l2 = vx * vx + vy * vy;
        // A segment of no length gets t = -1 and is measured by its end point, which avoids
        // dividing by zero.
        const f64 t = l2 > 0 ? ((x - ax) * vx + (y - ay) * vy) / l2 : -1.0;
        f64 d = 0, z = 0;
        if (t >= 0 && t <= 1) {
            d = std::hypot(x - (ax + t * vx), y - (ay + t * vy));
            z = f64(s[k - 1].value) + t * (f64(s[k].value) - s[k - 1].value);
        } else {
            d = std::hypot(x - bx, y - by);
            z = s[k].value;
        }
        if (d < distance) {
            distance = d;
            height = z;
        }
    }
    // The loop measures end points only, since a segment's start is the end of the one before. The
    // very first point has no such predecessor and is checked here.
    if (!s.empty()) {
        const f64 d = std::hypot(x - s[0].x, y - s[0].y);
        if (d < distance) {
            distance = d;
            height = s[0].value;
        }
    }
}

f64 EdgeDistance(const std::vector<TVectorRecord>& contours, f64 x, f64 y) {
    f64 best = kPolyEqualiseEdgeLimit;
    for (std::size_t k = 1; k < contours.size(); ++k) {
        // A segment runs from the preceding record to a record of kind 10. Skipping the other
        // kinds keeps the jump between two figures from counting as an edge.
        if (contours[k].kind != 10) continue;
        f32 d2 = 0;
        bool inside = false;
        SegmentFootDist2(contours[k - 1], contours[k], d2, x, y, inside);
        const f64 d = inside ? std::sqrt(f64(d2)) : std::hypot(x - contours[k].x, y - contours[k].y);
        best = std::min(best, d);
    }
    return best;
}

// The two choices differ where a far curve is high. Take de = 2, a curve of height 1 at distance 1
// and one of height 3 at distance 2, with the linear rule: nearest gives 1 * 2/3 = 0.67, highest
// gives 3 * 0.5 = 1.5. Only the nearest choice can return a negative height, as the highest starts
// from 0.
f64 PolyEqualiseHeight(const std::vector<std::vector<TVectorRecord>>& sampled,
                       const std::vector<TVectorRecord>& contours, i16 rule, u8 choice, f64 x, f64 y) {
    if (sampled.empty()) return 0.0;
    const f64 de = EdgeDistance(contours, x, y);
    if (choice == kCurveChoiceHighest) {
        f64 h = 0.0;
        for (const std::vector<TVectorRecord>& s : sampled) {
            f64 dc = 0, zc = 0;
            NearestSampledPoint(s, x, y, dc, zc);
            h = std::max(h, zc * BlendFactor(rule, de, dc));
        }
        return h;
    }
    f64 dc = 1e300, zc = 0;
    for (const std::vector<TVectorRecord>& s : sampled) {
        f64 d = 0, z = 0;
        NearestSampledPoint(s, x, y, d, z);
        if (d < dc) {
            dc = d;
            zc = z;
        }
    }
    return zc * BlendFactor(rule, de, dc);
}

void PolyEqualiseLayer(const TPolyEqualise& p, TReliefRaster& layer, i32& rowIndex) {
    std::vector<TVectorRecord> contours;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(contours, extent, count);
    // The count is held to the records really loaded as well as to the limit, because it sizes the
    // vector and is passed on with the raw pointer.
    count = std::clamp<i32>(count, 0, std::min<i32>(kPolyEqualiseRecordsMax, i32(contours.size())));
    contours.resize(std::size_t(count));
    if (contours.size() < 2) return;
    ArcPointsToLinePoints(contours.data(), count);
    const i32 n = RidgeCurveSegments();
    std::vector<std::vector<TVectorRecord>> sampled;
    for (const TRidgeCurve& c : ReadRidgeCurveFile(kRidgeCurveFile)) sampled.push_back(SampleRidgeCurve(c, n));
    const i32 step = std::clamp<i32>(p.cellStep, 1, 5);
    const i16 rule = p.rule;
    const u8 choice = p.choice;
    const TReliefHeader& h = layer.header;
    const f64 dx = h.dx, x0 = h.x0, dz = h.dz;
    const i32 columns = layer.Columns();
    WalkContourSpanRanges(contours, layer, rowIndex, [&](const TFormSpan& s) {
        for (i32 c = s.first; c <= s.last; ++c) {
            // With a step above 1, only columns divisible by it are computed, plus the first two
            // and last two of the span so that the rim stays exact. For step 3 and a span of 10 to
            // 20 these are 10, 11, 12, 15, 18, 19 and 20.
            if (step > 1 && c % step != 0 && c > s.first + 1 && c < s.last - 1) continue;
            const f64 height = PolyEqualiseHeight(sampled, contours, rule, choice, c * dx + x0, s.rowY);
            StoreFormHeight(s.row, c, columns, height, dz, true);
        }
    });
    if (CamError != 0) return;
    if (step > 1) FillRowGaps(layer, step + 1);
    const i32 passes = std::clamp<i32>(p.smoothing, 0, 5);
    // CamError is tested before each pass, so an error ends the smoothing early; a smoothing of 0
    // runs no pass.
    for (i32 k = 0; k < passes && CamError == 0; ++k) SmoothLayer(layer, passes);
}

void ComputePolyEqualise(i16 rule, u8 cellStep, u8 smoothing, u8 choice, TCombineMode mode, f32 baseHeight) {
    TPolyEqualise p;
    p.rule = rule;
    p.cellStep = cellStep;
    p.smoothing = smoothing;
    p.choice = choice;
    p.mode = mode;
    p.baseHeight = baseHeight;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) PolyEqualiseLayer(p, layer, rowIndex);
    // The layer is closed even after an error, so that every opened layer gets its matching close.
    CloseLayer(layer, 0, mode);
}

bool ReplaceObjectInParkedSelection(const std::string& parked, const std::string& selection) {
    std::vector<TVectorRecord> object, old;
    if (!ReadRecordFile(selection, object) || object.empty()) return false;
    // A parked file that does not exist counts as empty, but one that exists and cannot be read
    // stops the replacement: going on would overwrite its records with the selection alone.
    if (ReliefFileExists(parked) && !ReadRecordFile(parked, old)) {
        ShowError(MessageText(kMsgParkedWriteFailed, -39));
        return false;
    }
    const f32 tag = object.front().value;
    // The size of the old list stands for "not found". Both cut positions then lie at the end, so
    // all old records are kept and the selection lands behind them.
    std::size_t start = old.size();
    if (tag != 0)
        for (std::size_t k = 0; k < old.size(); ++k)
            if (old[k].kind == 11 && f32(old[k].value) == tag) {
                start = k;
                break;
            }
    std::size_t after = old.size();
    if (start < old.size())
        for (std::size_t k = start + 1; k < old.size(); ++k)
            if (old[k].kind == 11 && f32(old[k].value) != tag) {
                after = k;
                break;
            }
    std::vector<TVectorRecord> out(old.begin(), old.begin() + std::ptrdiff_t(start));
    out.insert(out.end(), object.begin(), object.end());
    out.insert(out.end(), old.begin() + std::ptrdiff_t(after), old.end());
    // The old file is parked as .BAK while the new one is written; it comes
    // back when the new file is not whole.
    std::string bak = parked;
    const std::size_t dot = bak.find_last_of('.');
    bak = (dot == std::string::npos ? bak : bak.substr(0, dot)) + ".BAK";
    // A leftover backup goes first, so that its name is free for the rename.
    EraseIfExists(bak);
    RenameIfExists(parked, bak);
    if (WriteRecordFile(parked, out.data(), i32(out.size()))) {
        EraseIfExists(bak);
        return true;
    }
    // Whatever the failed write left must go before the backup can take its old name again.
    EraseIfExists(parked);
    RenameIfExists(bak, parked);
    ShowError(MessageText(kMsgParkedWriteFailed, -39));
    return false;
}

}  // namespace quor
