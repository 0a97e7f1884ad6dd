/*
 * Turns the selected contours into a list of placements and rasters one form per placement into a
 * relief layer. Each contour is walked by arc length; its sizes are set only after a last
 * placement that fell back on the start has been dropped, because the size sequence depends on
 * that. The builder then takes one of two ways: a relief file through a working copy, or a library
 * form, with a profile from the work file for forms above 5. CamError carries a failure out and
 * stops the placing loops.
 */
#include "relief_tools/PatternLine.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/PointPatternForms.h"
#include "relief_tools/PatternTool.h"
#include "relief_tools/ReliefRasterInsert.h"

namespace quor {

namespace {

// Length of the profile buffer in PatternLineIntoLayer, and the limit its point count is clamped
// to.
constexpr i32 kPlnProfilePoints = 5001;
// The walk's allowance at the contour's end, and the distance under which
// the last placement of a contour is its first one again.
constexpr f64 kPlnEndAllowance = 0.002, kPlnSamePoint = 0.01;

// The finite test comes first because std::clamp hands a NaN back unchanged; an infinite value
// takes the fallback too, not the nearer limit.
f32 PlnClamp(f32 v, f32 lo, f32 hi, f32 fallback) { return std::clamp(std::isfinite(v) ? v : fallback, lo, hi); }

// Direction of the segment, counter-clockwise from +x in (0, 2 pi]; a
// segment of length 0 has pi.
f32 PlnDirection(f64 dx, f64 dy) {
    if (dx == 0 && dy == 0) return f32(kPi);
    f64 a = std::atan2(dy, dx);
    // atan2 gives -pi..pi, so 0 and below move up a full turn: (0, -1) gives -pi/2 and becomes 3
    // pi/2, (1, 0) gives 0 and becomes 2 pi.
    if (a <= 0) a += 2 * kPi;
    return f32(a);
}

// The number of steps on a contour of length L for the equalisation mode.
f64 PlnSteps(f64 L, f64 d, i16 mode) {
    const f64 q = L / d;
    if (mode == kLineStepNearest) return std::nearbyint(q);  // halves to even
    if (mode == kLineStepFewer) return std::trunc(q);
    // Rounds up, unless the excess is at most 0.05 of a step: q = 4.03 stays at 4, q = 4.2 becomes
    // 5.
    const f64 whole = std::trunc(q);
    return q - whole <= 0.05 ? std::nearbyint(q) : whole + 1;
}

// The sizes of one contour's m placements.
void PlnSizes(std::span<TLinePlacement> placed, i16 mode, f32 factor, bool dropped) {
    const i32 m = i32(placed.size());
    if (m == 0) return;
    if (mode == kLineSizeEqual) {
        for (TLinePlacement& q : placed) q.size = factor;
        return;
    }
    // The factor sets an added amount, not a ratio: 1.5 growing gives 1, 1.5, 2, 2.5. A factor
    // below 1 runs down to 0 and beyond, where the builder leaves the placements out.
    const f32 step = factor - 1.0f;
    i32 up = m, hold = m;  // growing: every step grows
    if (mode == kLineSizeUpDown) {
        // The index up is the last step that grows, hold the last that keeps its size. With factor
        // 1.5, five placements get 1, 1.5, 2, 1.5, 1 and six get 1, 1.5, 2, 2, 1.5, 1. After a
        // drop the sequence must close on the first form instead: six get 1, 1.5, 2, 2.5, 2, 1.5
        // and five get 1, 1.5, 2, 2, 1.5.
        const i32 h = m / 2;
        up = h - 1;
        hold = h - 1;
        if (dropped) {
            if (m % 2 == 1) hold = h;
        } else if (m % 2 == 0) {
            up -= 1;
        }
    }
    placed[0].size = 1.0f;
    for (i32 i = 0; i + 1 < m; ++i) {
        const f32 s = placed[std::size_t(i)].size;
        placed[std::size_t(i + 1)].size = i <= up ? s + step : (i <= hold ? s : s - step);
    }
}

// One contour's placements appended to out; false when the list is full.
bool PlnWalk(std::span<const TVectorRecord> pts, f64 distance, i16 equalisation, i16 sizeMode, f32 factor,
             std::vector<TLinePlacement>& out) {
    // Needs at least two points, which the caller checks: the length is read at n - 1 and the walk
    // starts on the segment from point 0 to point 1.
    const std::size_t n = pts.size();
    std::vector<f64> len(n, 0.0);
    for (std::size_t i = 1; i < n; ++i) len[i] = len[i - 1] + f64(RecordDistanceB(pts[i - 1], pts[i]));
    const f64 L = len[n - 1];
    if (!std::isfinite(L)) return true;  // points that are not numbers place nothing
    f64 d = distance;
    const std::size_t first = out.size();
    bool single = false;
    if (equalisation != kLineStepFixed) {
        const f64 steps = PlnSteps(L, d, equalisation);
        // Too short for one step: one form at the contour's start.
        if (steps < 1) single = true;
        else d = L / steps;
    }
    std::size_t seg = 1;
    for (i64 k = 0;; ++k) {
        // Multiplied out for each step, not summed up, so rounding does not build up along a long
        // contour.
        const f64 s = f64(k) * d;
        if (k > 0 && (single || s > L + kPlnEndAllowance)) break;
        // The limit counts the placements of all contours so far. On this return the current
        // contour's sizes are still the 1 they were entered with.
        if (out.size() >= kPatternRecordLimit) return false;
        // Forward to the first point at or past s; segments of length 0
        // are passed over. The last point counts as reached a little past
        // its length (a sum of steps may overshoot it), while the place is
        // interpolated on the true lengths.
        while (seg + 1 < n && (len[seg] < s || len[seg] == len[seg - 1])) ++seg;
        // A place exactly on a corner belongs to the segment that ends there, so it takes the
        // incoming direction. The segment index is kept between steps, as s only grows.
        const TVectorRecord a = pts[seg - 1], b = pts[seg];
        const f64 l0 = len[seg - 1], l1 = len[seg];
        const f64 e = l1 > l0 ? std::clamp((s - l0) / (l1 - l0), 0.0, 1.0) : 0.0;
        const f64 ax = a.x, ay = a.y, bx = b.x, by = b.y;
        out.push_back({f32(ax + (bx - ax) * e), f32(ay + (by - ay) * e), PlnDirection(bx - ax, by - ay), 1.0f});
        // With a fixed step, a contour of length 0 gets this one form and no second one within the
        // end allowance.
        if (k == 0 && L <= 0) break;
    }
    bool dropped = false;
    // On a closed contour the last step lands on the start again and would place a second form
    // there. A single placement must not be compared with itself.
    if (out.size() - first >= 2) {
        const TLinePlacement& p0 = out[first];
        const TLinePlacement& pl = out.back();
        if (std::hypot(f64(pl.x) - p0.x, f64(pl.y) - p0.y) < kPlnSamePoint) {
            out.pop_back();
            dropped = true;
        }
    }
    // The span is taken only now, since adding to the list can move its storage.
    PlnSizes(std::span<TLinePlacement>(out.data() + first, out.size() - first), sizeMode, factor, dropped);
    return true;
}

}  // namespace

TPatternLineProps PatternLineDefaults() {
    TPatternLineProps p;
    p.form = 1;
    p.distance = 10;
    p.stepEqualisation = kLineStepNearest;
    p.scaleX = p.scaleY = p.scaleZ = 1;
    p.sizeMode = kLineSizeEqual;
    p.sizeFactor = 1;
    p.turn = 'N';
    p.baseHeight = 0;
    p.mode = cmMax;
    return p;
}

// Numbers out of range go to the nearer limit, but a bad choice of equalisation or size mode goes
// back to its default. The base height has no limits and only has to be finite.
void SanitizePatternLineValues(TPatternLineProps& p) {
    const TPatternLineProps d = PatternLineDefaults();
    if (p.form != kPatternLineOwnFile && (p.form < 1 || p.form > kPatternLineLastForm)) p.form = 0;
    p.distance = PlnClamp(p.distance, 0.01f, 1000.0f, d.distance);
    if (p.stepEqualisation < kLineStepFixed || p.stepEqualisation > kLineStepMore)
        p.stepEqualisation = d.stepEqualisation;
    p.scaleX = PlnClamp(p.scaleX, 0.1f, 10.0f, 1.0f);
    p.scaleY = PlnClamp(p.scaleY, 0.1f, 10.0f, 1.0f);
    p.scaleZ = PlnClamp(p.scaleZ, 0.1f, 10.0f, 1.0f);
    if (p.sizeMode < kLineSizeEqual || p.sizeMode > kLineSizeUpDown) p.sizeMode = d.sizeMode;
    p.sizeFactor = PlnClamp(p.sizeFactor, 0.1f, 10.0f, d.sizeFactor);
    p.turn = p.turn == 'J' || p.turn == 'j' ? 'J' : 'N';
    if (!std::isfinite(p.baseHeight)) p.baseHeight = 0;
}

void ReadMUSTLIObject(i32 n, TPatternLineProps& p) {
    TPatternLineProps read;
    ReadMustliProps(n, read);
    // Without a line every number reads 0: the defaults then.
    const bool none = read.form == 0 && read.distance == 0 && read.scaleX == 0 && read.sizeFactor == 0;
    p = none ? PatternLineDefaults() : read;
    SanitizePatternLineValues(p);
}

bool WriteMUSTLIObject(const std::string& file, const TPatternLineProps& p) { return WriteMustliProps(file, p); }

bool PlacementsAlongContours(const TVectorRecord* records, i32 count, f32 distance, i16 equalisation,
                             i16 sizeMode, f32 sizeFactor, std::vector<TLinePlacement>& out) {
    out.clear();
    // Guarded here as well for callers that have not sanitised: the distance is a divisor and the
    // step of the walk, so it must stay above 0.
    const f64 d = std::max<f64>(0.01, std::isfinite(distance) ? distance : 10.0);
    std::vector<TVectorRecord> contour;
    auto walk = [&]() {
        const bool ok = contour.size() < 2 || PlnWalk(contour, d, equalisation, sizeMode, sizeFactor, out);
        contour.clear();
        return ok;
    };
    for (i32 i = 0; i < count; ++i) {
        const TVectorRecord r = records[i];
        // A move closes the contour before it, so the walk runs before the move is stored as the
        // next contour's first point. Records of other kinds are passed over without ending the
        // contour.
        if (r.kind == 11 && !walk()) return false;
        if (r.kind == 11 || r.kind == 10 || r.kind == 12) contour.push_back(r);
    }
    // No move follows the last contour, so it is walked here.
    return walk();
}

void PatternLineIntoLayer(const TPatternLineProps& given, const std::string& fileName, u8 interactive,
                          TReliefRaster& layer, i32& rowIndex) {
    CamError = 0;
    TPatternLineProps p = given;
    SanitizePatternLineValues(p);
    const i32 form = p.form;
    if (form == 0) return;
    std::vector<TVectorRecord> contours;
    TExtent2D E{};
    i32 count = 0;
    LoadSelectionWithExtent(contours, E, count);
    if (count < 2) {
        CamError = 1;
        return;
    }
    std::vector<TLinePlacement> placed;
    if (!PlacementsAlongContours(contours.data(), count, p.distance, p.stepEqualisation, p.sizeMode,
                                 p.sizeFactor, placed)) {
        ShowError(MessageText(kMsgPatternTooLarge, -39));
        CamError = 1;
        return;
    }
    const bool turn = p.turn == 'J';
    if (form == kPatternLineOwnFile) {
        std::string work = fileName;
        if (!PrepareReliefWorkCopy(work, 255)) {
            CamError = 1;
            return;
        }
        TExtent3D F{};
        ReliefFileExtentAtOrigin(work, F);
        ReliefProgressBegin(i32(placed.size()));
        i32 done = 0;
        for (const TLinePlacement& q : placed) {
            // A failed placement ends the loop; what is already in the layer stays there.
            if (CamError != 0) break;
            ++done;
            // Written as a negated comparison so that a size that is not a number is left out too.
            if (!(q.size >= kPatternLineLeastSize)) continue;
            TVectorRecord at = MakeRecord(10, q.x, q.y, p.baseHeight);
            // The size scales the height as well as x and y here. The library forms below take no
            // z scale.
            const TVectorRecord s = MakeRecord(10, q.size * p.scaleX, q.size * p.scaleY, q.size * p.scaleZ);
            RasterReliefFileCentred(layer, rowIndex, at, turn ? q.direction : 0.0f, s, work, F, interactive);
            ReliefProgressShow(done);
        }
        return;
    }
    std::vector<TProfilePoint> profile(static_cast<std::size_t>(kPlnProfilePoints));
    i32 pc = 0;
    if (form > 5) LoadProfilePoints(kProfileWorkFile, profile.data(), pc);
    // Empty for the solid forms, which use no profile.
    const std::span<const TProfilePoint> points(profile.data(), std::size_t(std::clamp(pc, 0, kPlnProfilePoints)));
    for (const TLinePlacement& q : placed) {
        if (CamError != 0) break;
        if (!(q.size >= kPatternLineLeastSize)) continue;
        const f64 angle = turn ? f64(q.direction) : 0.0;
        // Solid forms take no angle, so turning has no effect on them, and their y scale is passed
        // before the x scale. The profile forms take the x scale alone. Each group numbers its
        // forms from 1: form 6 is gradient form 1, form 24 is outline form 1.
        if (form <= 5) PlaceSolidForm(form, q.x, q.y, q.size * p.scaleY, q.size * p.scaleX, p.baseHeight, layer,
                                      rowIndex);
        else if (form <= 23)
            PlaceGradientForm(form - 5, q.x, q.y, angle, q.size * p.scaleX, points, layer, rowIndex, p.baseHeight);
        else PlaceOutlineForm(form - 23, q.x, q.y, angle, q.size * p.scaleX, points, layer, rowIndex, p.baseHeight);
    }
    // The gradient forms pass their outlines through the selection file.
    SaveSelectionRecords(contours.data(), count);
}

void GeneratePatternLine(const TPatternLineProps& p, const std::string& fileName, u8 interactive) {
    TReliefRaster layer;
    i32 rowIndex = 0;
    // The layer is closed whatever CamError says, so each open has its close.
    OpenLayer(layer, rowIndex);
    PatternLineIntoLayer(p, fileName, interactive, layer, rowIndex);
    CloseLayer(layer, -1, p.mode);
}

}  // namespace quor
