/*
 * Turns contour files into paths for a given tool radius by running correction, extraction, chain
 * building and the gouge guard one after the other, with retries around them. The steps hand data
 * on through work files with fixed names, so two runs must not overlap. Results travel in the
 * global CamError: 100 means nothing is left, 102 makes RunPathRetries enlarge the radius, and 103
 * makes CorrectAndBuildPath start over with other settings. An extraction relies on the correction
 * run just before it. OffsetUntilEmpty feeds the chain its own output until no path remains.
 */
#include "toolpath/CorrectionInterface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cycles/ContourThinning.h"
#include "drawing/VectorCopies.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNames.h"
#include "toolpath/ChainBuilder.h"
#include "toolpath/CorrectionGuard.h"
#include "toolpath/CorrectionPrep.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/LineClearing.h"
#include "toolpath/RadiusCorrection.h"
#include "toolpath/RadiusExtract.h"

namespace quor {

namespace {

constexpr f32 kPiF = 3.14159265f;
constexpr i32 kChainNoData = 100;
constexpr i32 kChainPieceLeft = 102;
constexpr i32 kErrPathImpossible = 103;
constexpr i32 kFileErrFirst = 1001;
constexpr i32 kFileErrLast = 1011;

// --- work-file helpers (guarded: a failure sets CamError to its code) -----

void CarryIoFailure() {
    // An error already pending wins, so the first cause is what the caller sees. 1011 stands in
    // when the file layer gave no code of its own.
    if (CamError <= 0) CamError = CorrIoState != 0 ? CorrIoState : 1011;
}

// On failure recs may still hold the blocks read so far, so callers must look at the result before
// using them.
bool CorrectionInterfaceReadRecords(const std::string& name, std::vector<TVectorRecord>& recs) {
    recs.clear();
    WorkFile f(name, 13, CorrIoFamily::Guarded);
    CorrIoState = 0;
    if (!f.Reset()) { CarryIoFailure(); return false; }
    constexpr i32 kBlock = 5000;
    for (;;) {
        std::size_t at = recs.size();
        // Room for a whole block is made first and then cut back to the count really read; a short
        // block marks the end of the file.
        recs.resize(at + kBlock);
        i32 n = f.BlockRead(recs.data() + at, kBlock);
        recs.resize(at + std::size_t(n));
        if (CorrIoState != 0) { CarryIoFailure(); return false; }
        if (n < kBlock) break;
    }
    if (!f.Close()) { CarryIoFailure(); return false; }
    return true;
}

bool IsFileFailure(i32 code) { return code >= kFileErrFirst && code <= kFileErrLast; }

}  // namespace

void RadiusCorrectFile(const std::string& name, u8 side, f32 d, f32 roundAngle, f32 cornerLimit) {
    std::string copy = name;
    RunRadiusCorrection(copy, side, d, roundAngle, cornerLimit);
}

void RadiusCorrectToFile(const std::string& secondName, const std::string& outName, u8 side, f32 c, f32 b, f32 a,
                         u8 skip, i16 colour, i16 toleranceIndex, f32 room) {
    if (colour >= 0) CorrSetDrawMode(kDrawModeCopy, colour);
    // After a core run that refused in its walks the path is the buffered
    // offset at the tool radius.
    if (ExtractFromBufferInstead(secondName, outName, b, a)) return;
    ExtractRadiusPath(secondName, outName, side, c, b, a, skip, colour, toleranceIndex, room);
}

// Widens the plain tolerance for large drawings: an extent of 1000 in x gives at least 0.2,
// whatever the radius.
f32 CorrectionTolerance(const TExtent2D& extent, f32 x) {
    f32 t = CorrectionToleranceOf(x);
    t = std::max(t, f32(0.0002f * (extent.max.x - extent.min.x)));
    t = std::max(t, f32(0.0002f * (extent.max.y - extent.min.y)));
    return t;
}

// The largest of three margins wins: for x = 0.01 the floor 0.03, for x = 0.1 the sum 0.11, for x
// = 3 the factor, 3.15. The result therefore stays above x, which leaves RunPathRetries room to
// enlarge the radius.
f32 CorrectionToleranceOf(f32 x) { return std::max({f32(1.05f * x), 0.03f, f32(x + 0.01f)}); }

void BuildPathFromCorrection(const std::string& source, const std::string& dest, u8 side, f32 d, f32 c, u8 passOn,
                             i16 colour) {
    RadiusCorrectToFile(source, "VekAR2.TMP", side, d, c, 0.0f, 1, colour, 1);
    // A failed extraction leaves a truncated path: nothing to build from.
    if (CamError > 0) return;
    BuildCorrectedChains("VekAR2.TMP", dest, passOn, c);
    // No path reaches its caller before the guard has held it against the
    // contours, nor "no data" before it has looked for the exact offset.
    if (CamError == 0 || CamError == kChainNoData) GuardCorrectedPath(dest, c);
}

void BuildRestPieces(u8 side, i16 colour, i16 toleranceIndex, f32 d, f32 c, f32 a) {
    RadiusCorrectToFile("VekAR1.ECK", "VekAR2.TMP", side, d, c, a, 1, colour, toleranceIndex);
    // Only file failures reach the caller from the extraction. Other codes are cleared, so the
    // chains are still built from the rest pieces.
    if (IsFileFailure(CamError)) return;
    CamError = 0;
    BuildCorrectedChains("VekAR1.ECK", "VekAR12.TMP", 0, a);
}

// Builds at c and, while pieces are left over (102), again at a slightly larger radius. With d =
// 3.15 and c = 3 the step is 0.01, so up to six builds run, from 3.00 to 3.05, before 103 is set.
// Any other result, good or bad, ends the loop at once.
void RunPathRetries(f32 d, f32 c, const std::function<void(f32)>& build) {
    f32 step = std::min(f32((d - c) / 2.0f), 0.01f);
    i32 attempts = 0;
    for (;;) {
        build(c);
        if (CamError != kChainPieceLeft) return;
        c = f32(c + step);
        f32 top = f32(0.999f * d);
        if (c > top) {
            c = top;
            // At the ceiling further steps would repeat the same radius, so the counter jumps
            // ahead and leaves at most one more build.
            if (attempts < 4) attempts = 4;
        }
        CamError = 0;
        if (++attempts > 5) {
            CamError = kErrPathImpossible;
            return;
        }
    }
}

void BuildPathRetry(const std::string& source, const std::string& dest, u8 side, f32 d, f32 c, i16 colour,
                    u8 ignored) {
    (void)ignored;
    if (colour >= 0) CorrSetDrawMode(kDrawModeCopy, colour);
    RunPathRetries(d, c, [&](f32 cc) { BuildPathFromCorrection(source, dest, side, d, cc, 0, colour); });
}

// Steep angles drop to 45 at once, later calls take off one degree: 90 becomes 45, then 44.
f32 ReducedRoundingAngle(f32 degrees) { return degrees > 45.0f ? 45.0f : f32(degrees - 1.0f); }

void CorrectAndBuildPath(const std::string& source, const std::string& dest, i16 colour, f32 x, f32 thinning,
                         const TPathParams& params, f32 cornerLimit) {
    // The retries change the rounding angle of a working copy only.
    f32 roundDegrees = params.A2;
    const u8 side = params.GL;
    f32 d = CorrectionToleranceOf(x);
    f32 t = 0.001f;
    // A missing source would leave the thinned copy of an earlier run.
    if (!FileExistsStr(source)) {
        CamError = kFileErrFirst;
        return;
    }
    for (i32 attempt = 1; attempt <= 3; ++attempt) {
        CopyThinnedVectorFile(source, "VekAR9.TMP", colour, t, -f32(params.PN), d, thinning);
        if (CorrIoState != 0) CarryIoFailure();
        if (CamError > 0) return;
        const i32 thinned = CountVectorRecords("VekAR9.TMP");
        if (CorrIoState != 0) CarryIoFailure();
        // A closed triangle with its first point repeated already takes four records, so three or
        // fewer hold no area to correct.
        if (thinned <= 3) {
            if (CamError <= 0) CamError = kChainNoData;
            return;
        }
        RadiusCorrectFile("VekAR9.TMP", side, d, f32(roundDegrees * kPiF / 180.0f), cornerLimit);
        if (CamError > 0) return;
        BuildPathRetry("VekAR9", dest, side, d, x, i16(colour - 1), attempt == 3 ? 1 : 0);
        // Only 103 earns another attempt, and after the third it stays set for the caller.
        if (CamError != kErrPathImpossible || attempt >= 3) return;
        CamError = 0;
        // For x = 3 the three attempts use d = 3.15, 3.465 and 3.003, while the thinning tolerance
        // t goes 0.001, 0.002, 0.004.
        d = attempt == 1 ? f32(d * 1.1f) : f32(x * 1.001f);
        roundDegrees = ReducedRoundingAngle(roundDegrees);
        t = t < 0.01f ? f32(t * 2.0f) : f32(t * 1.1f);
    }
}

// Each pass takes one step off both sides, so a 100 by 60 area with step 5 needs about 100 / 10 =
// 10 passes, and 4 are added as reserve. An unusable step or extent gives just 4, and the cap
// keeps the conversion to i32 from overflowing.
i32 OffsetPassLimit(f64 width, f64 height, f32 step) {
    if (!(step > 0.0f) || !std::isfinite(width) || !std::isfinite(height)) return 4;
    f64 n = std::ceil(std::max({width, height, 0.0}) / (2.0 * f64(step))) + 4.0;
    return n > 1e9 ? 1000000000 : i32(n);
}

// Passes alternate between VekAR11 and VekAR8, each reading what the other wrote, and each result
// is appended to output. The starting contours themselves are not appended. A forced side is
// written into params and stays there for the caller.
void OffsetUntilEmpty(const std::string& input, const std::string& output, const std::string& boundary,
                      TPathParams& params, f32 d, f32 c, f32 b, u16 flags, const TExtent2D& bounds, i16 colour) {
    const bool correctFirst = (flags & 1) != 0;
    const bool forceSide = (flags & 2) != 0;
    if (forceSide) params.GL = 1;
    if (correctFirst) BuildPathRetry(input, "VekAR11.TMP", params.GL, d, c, colour, 1);
    else CopyVectorFile(input, "VekAR11.TMP");
    if (CamError != 0) {
        // Nothing left after the first correction ends the run as an empty
        // pass does: no data is not an error here.
        if (CamError == kChainNoData) CamError = 0;
        return;
    }
    if (!forceSide) {
        // A counter-clockwise contour matches side 0 and a clockwise one side 1. On a mismatch, as
        // with side 1 on a counter-clockwise contour, the offset runs outward and would grow, so
        // the boundary is added.
        if (u8(LeftmostContourIsCcw(input) ? 0 : 1) != params.GL) {
            AppendBoundary("VekAR11.TMP", "VekAR10.TMP", boundary, bounds, params.GL, colour);
            if (CorrIoState != 0) CarryIoFailure();
        }
    } else if (LeftmostContourIsCcw("VekAR11.TMP")) {
        AppendBoundary("VekAR11.TMP", "VekAR10.TMP", boundary, bounds, params.GL, colour);
        if (CorrIoState != 0) CarryIoFailure();
    }
    // The passes shrink the area by b each; more than its extent allows
    // means the passes do not shrink.
    std::vector<TVectorRecord> start;
    f64 w = 0.0, h = 0.0;
    if (CamError == 0 && CorrectionInterfaceReadRecords("VekAR11.TMP", start) && !start.empty()) {
        f32 x0 = start[0].x, x1 = x0, y0 = start[0].y, y1 = y0;
        for (const TVectorRecord& r : start) {
            x0 = std::min(x0, f32(r.x));
            x1 = std::max(x1, f32(r.x));
            y0 = std::min(y0, f32(r.y));
            y1 = std::max(y1, f32(r.y));
        }
        w = f64(x1) - f64(x0);
        h = f64(y1) - f64(y0);
    }
    const i32 limit = OffsetPassLimit(w, h, b);
    i32 passes = 0;
    while (CamError == 0) {
        if (passes >= limit) {
            CamError = kErrPathImpossible;
            break;
        }
        // Two passes are counted per round before they run, so an odd limit can be exceeded by
        // one.
        passes += 2;
        CorrectAndBuildPath("VekAR11.TMP", "VekAR8.TMP", -1, b, b, params);
        if (CamError != 0) break;
        CopyOrAppendFile("VekAR8.TMP", output, true);
        if (CamError != 0) break;
        CorrectAndBuildPath("VekAR8.TMP", "VekAR11.TMP", -1, b, b, params);
        if (CamError != 0) break;
        CopyOrAppendFile("VekAR11.TMP", output, true);
    }
    // Running out of data is the normal end of the loop; other codes stay set.
    if (CamError == kChainNoData) CamError = 0;
}

// Finds the leftmost corner of all contours and reads the direction from its two neighbours. An
// unreadable or too short file counts as counter-clockwise, and CamError is put back so that the
// question raises no error.
bool LeftmostContourIsCcw(const std::string& name) {
    std::vector<TVectorRecord> r;
    i32 saved = CamError;
    bool read = CorrectionInterfaceReadRecords(name, r);
    CamError = saved;
    if (!read || r.size() <= 3) return true;
    struct Pick {
        bool found = false;
        TVectorRecord a{}, b{}, c{};
    } best;
    auto consider = [&](const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c) {
        // A spike that returns to the point it came from has no direction to read.
        if (a.x == c.x && a.y == c.y) return;
        if (!best.found || b.x <= best.b.x) best = {true, a, b, c};
    };
    std::size_t contourStart = 0;
    for (std::size_t i = 2; i <= r.size(); ++i) {
        const TVectorRecord& a = r[i - 2];
        const TVectorRecord& b = r[i - 1];
        // The end of a contour (a move-to or the end of the file): its last
        // point is tested against the point after the contour's start.
        bool ends = i == r.size() || r[i].kind == 11;
        if (ends) {
            // The last point is taken to repeat the first, so its successor is the second point of
            // the contour. This is how the start corner gets tested, as a move-to is never the
            // middle point.
            if ((b.kind == 10 || b.kind == 12) && contourStart + 1 < r.size() && contourStart + 1 < i)
                consider(a, b, r[contourStart + 1]);
            contourStart = i;
        } else if (b.kind == 10 || b.kind == 12) {
            consider(a, b, r[i]);
        }
    }
    if (!best.found || best.b.x >= 10000.0f) return true;
    const f64 ax = best.a.x, ay = best.a.y, bx = best.b.x, by = best.b.y, cx = best.c.x, cy = best.c.y;
    if (cy != ay) {
        f64 t = (by - ay) / (cy - ay);
        if (t == 0.0) return by > cy;
        // The corner lies between its neighbours in height, so at the left edge travelling down
        // means counter-clockwise: from (5,10) over (0,5) to (5,0), t is 0.5 and 5 < 10 gives
        // true.
        if (t > 0.0 && t <= 1.0) return by < ay;
    }
    // Both neighbours lie above or both below, so the edges are compared at half the height of the
    // shorter one, which both cross. For (4,10), (0,0), (10,2) that height is 1, with xa = 0.4 and
    // xc = 5; the incoming edge is further left and comes down, hence counter-clockwise.
    f64 y0 = std::fabs(by - ay) >= std::fabs(by - cy) ? (by + cy) / 2.0 : (by + ay) / 2.0;
    auto meet = [y0](f64 px, f64 py, f64 qx, f64 qy) {
        // 10000 stands for no crossing and so counts as far right; corners at or beyond that x
        // were turned away above.
        if (qy == py) return 10000.0;
        f64 u = (y0 - py) / (qy - py);
        if (!(u > 0.0 && u < 1.0)) return 10000.0;
        return px + u * (qx - px);
    };
    f64 xa = meet(ax, ay, bx, by);
    f64 xc = meet(bx, by, cx, cy);
    return xc > xa ? by < ay : by > cy;
}

}  // namespace quor
