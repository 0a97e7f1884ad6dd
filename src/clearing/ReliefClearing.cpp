/*
 * Turns a strategy letter into a levelled path over a relief: flat passes go into a work file, are
 * draped over the relief into a second one, linked where the letter needs it, and sliced by Z
 * level into the caller's path file. Roughing and finishing share one driver and differ by a flag;
 * the boundary pass follows the same chain with a frame of its own and a level count taken from
 * the depth met. The steps pass data through fixed file names and report through the global
 * ReliefIoState, so their order matters and two stages cannot run at once.
 */
#include "clearing/ReliefClearing.h"

#include <cmath>
#include <string>
#include <vector>

#include "clearing/ConcentricLaps.h"
#include "clearing/ContourPatterns.h"
#include "clearing/InsideContours.h"
#include "clearing/PathSampling.h"
#include "clearing/ZLevelSlicing.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRasters.h"
#include "toolpath/Hatching.h"
#include "toolpath/Q2RFiles.h"

namespace quor {

namespace {

// Angle step of the boundary ellipse (5 degrees).
constexpr f64 kBoundaryEllipseStep = 0.0872664626;

// An empty list still rewrites the file, leaving it with no records; callers use this to clear
// passes left by an earlier stage.
void StageWriteRecords(std::string_view name, const std::vector<TVectorRecord>& recs) {
    TFile f;
    GuardedRewrite(f, name, 13);
    if (!f.IsOpen()) return;
    i32 done = 0;
    if (!recs.empty()) GuardedBlockWrite(f, recs.data(), i32(recs.size()), done);
    GuardedClose(f);
}

bool StageFinite(f64 v) { return std::isfinite(v); }

// The usable rectangle: the extent less 0.8 grid steps on every side.
void StageUsableRect(const TExtent3D& e, const TReliefHeader& h, f64& x1, f64& y1, f64& x2, f64& y2) {
    // With an extent from 0 to 100 and a grid step of 0.5, the usable range is 0.4 to 99.6.
    x1 = f64(e.min.x) + 0.8 * h.dx;
    y1 = f64(e.min.y) + 0.8 * h.dy;
    x2 = f64(e.max.x) - 0.8 * h.dx;
    y2 = f64(e.max.y) - 0.8 * h.dy;
}

bool StageRectangleLetter(TStrategyLetter c) {
    switch (c) {
        case 'H': case 'I': case 'K': case 'L': case 'M': case 'N': case 'O': case 'P': case 'V': case 'W':
        case 'h': case 'v':
            return true;
        default: return false;
    }
}

bool StageContourLetter(TStrategyLetter c, bool finishing) {
    return IsContourPatternLetter(c) || IsInsideContoursLetter(c) || c == 'E' || c == 'F' || (finishing && c == 'y');
}

// Records of the contour file (0 when it is missing).
i64 StageContourRecords(std::string_view name) {
    // A missing file is answered before any guarded open, and RunStage then turns the count of 0
    // into its own refusal.
    if (!ReliefFileExists(name)) return 0;
    TFile f;
    GuardedReset(f, name, 13, 0);
    if (!f.IsOpen()) return 0;
    const i64 n = sys::FileSize(f);
    GuardedClose(f);
    return n;
}

// Lays out the flat passes of the letter in VekAR1.TMP; false when the
// stage must stop (the state says why).
bool StageLayout(const TReliefStageParams& p, bool finishing, const TReliefHeader& h, const TExtent3D& e, f64 s,
                 std::string_view contourName) {
    f64 x1, y1, x2, y2;
    StageUsableRect(e, h, x1, y1, x2, y2);
    TStrategyLetter c = p.letter;
    // Only the local copy changes: finishing lays R out as S, while RunStage goes on testing the
    // original letter.
    if (finishing && c == 'R') c = 'S';
    if (StageRectangleLetter(c) || c == 'R' || c == 'S') {
        ClearRectangleByLetter(c, p.direction, kStagePassFile, x1, y1, x2, y2, s, p.spiralAngleStep);
    } else if (c == 'k' || c == 't') {
        ConcentricLaps(c, p.direction, kStagePassFile, x1, y1, x2, y2, s);
    } else if (c == 'C' || c == 'T') {
        RoundedSpiral(c, p.direction, kStagePassFile, x1, y1, x2, y2, s, p.rounding);
    } else if (c == 'r' || c == 's') {
        // The slanted lines take the full extent, not the usable rectangle of the branches above.
        HelixLines(c, kStagePassFile, e.min.x, e.min.y, e.max.x, e.max.y, s);
    } else if (c == 'B' || c == 'Y' || c == 'b') {
        if (!HatchRectangle(e, c, s, h.dx, h.dy, p.hatchAngle)) return false;
    } else if (StageContourLetter(c, finishing)) {
        const std::string contours(contourName);
        const TQ2RRecord lo{10, e.min.x, e.min.y}, hi{10, e.max.x, e.max.y};
        if (IsContourPatternLetter(c)) {
            ClearContourGroups(contours, c, p.direction, kStagePassFile, 1.5 * s, p.spiralAngleStep, s);
            // The contour kernel reports through CamError, which the later steps do not test, so
            // it is carried over into ReliefIoState. A file error already recorded there is kept.
            if (ReliefIoState == 0 && CamError > 0) ReliefIoState = kReliefIoContourClearingFailed;
        } else if (IsInsideContoursLetter(c)) {
            ClearInsideContours(contours, p.direction, c, lo, hi, p.offsets, p.hatchAngle, s);
        } else if (c == 'E' || c == 'F') {
            HatchAndOffsetContours(contours, c, p.offsets, lo, hi, p.hatchAngle, s);
        } else {
            // Only y is left here, and only when finishing, because StageContourLetter admits it
            // under that flag alone.
            ContoursToFlatPath(contourName, kStagePassFile);
        }
    } else {
        ReliefIoState = kReliefIoUnknownStrategy;
        return false;
    }
    // Most layout kernels return nothing, so the shared state is their result.
    return ReliefIoState == 0;
}

// Letter, numbers and contour file are checked before any work file is touched, so a refused stage
// leaves the path file as it was. After that the state is tested between steps, because a later
// step would otherwise work on a missing or half-written file.
void RunStage(std::string_view reliefName, std::string_view pathName, std::string_view contourName,
              const TReliefStageParams& p, bool finishing) {
    if (ReliefIoState > 0) return;
    if (!IsStageStrategyLetter(p.letter, finishing)) {
        ReliefIoState = kReliefIoUnknownStrategy;
        return;
    }
    const f64 s = StageStepOver(p);
    if (!StageFinite(s) || s <= 0 || !StageFinite(p.zOffset) || !StageFinite(p.tolerance)) {
        ReliefIoState = kReliefIoRefused;
        return;
    }
    if (StageContourLetter(p.letter, finishing) && StageContourRecords(contourName) < 4) {
        // A state set while counting the contours says more than a plain refusal, so it is not
        // overwritten.
        if (ReliefIoState == 0) ReliefIoState = kReliefIoRefused;
        return;
    }
    TReliefHeader h{};
    ReadReliefFileHeader(reliefName, h);
    if (ReliefIoState > 0) return;
    TExtent3D e{};
    ReliefExtentRecords(h, e);
    if (!StageLayout(p, finishing, h, e, s, contourName)) return;
    f32 maxDepth = 0;
    // Finishing drapes with offset 0 and holds the move to the exact heights on both sides.
    // Roughing passes its step-over as the sample step, of which the sampler takes an eighth: 4 mm
    // on a 0.2 mm grid walks in 0.5 mm steps, while 1 mm falls back to the grid's 0.2 mm.
    if (finishing)
        SamplePathFile(kStagePassFile, kStageDrapedFile, reliefName, h, 0.0f, h.dx, maxDepth, p.tolerance, p.exact,
                       TExactSides::Both);
    else
        SamplePathFile(kStagePassFile, kStageDrapedFile, reliefName, h, p.zOffset, f32(s), maxDepth, p.tolerance,
                       p.exact);
    if (ReliefIoState > 0) return;
    const TStrategyLetter c = p.letter;
    // These letters arrive as separate one-way passes. Roughing joins b into a meander here,
    // whereas finishing leaves it one-way; B and Y were already linked by the hatch.
    if (c == 'h' || c == 'v' || (!finishing && c == 'b')) LinkPassesAlternating(kStageDrapedFile);
    if (ReliefIoState > 0) return;
    // Has to come before the comparison with maxDepth below, which is a depth and not a relief
    // height.
    AdjustExtentForZSign(e);
    // The finishing's last level reaches the deepest exact height it met:
    // a V-cutter's tip drops between the grid points below the lowest
    // point of the envelope, and a level clamped there would ride above it.
    if (finishing && p.exact != nullptr && maxDepth > e.max.value) e.max.value = maxDepth;
    // The slanted lines ignore the stage's ramp angle and are always sliced with 90 degrees.
    const f32 ramp = (c == 'r' || c == 's') ? 90.0f : p.rampAngle;
    SliceByZLevels(kStageDrapedFile, pathName, e, p.levelCount, ramp, finishing && p.firstDepth, p.tolerance);
}

}  // namespace

// A radius of 2 and a tip width of 1 at 50 percent give 1.5 mm.
f64 StageStepOver(const TReliefStageParams& p) {
    return (f64(p.radius) + f64(p.tipWidth)) * f64(p.stepPercent) / 100.0;
}

bool IsStageStrategyLetter(TStrategyLetter letter, bool finishing) {
    if (StageRectangleLetter(letter) || StageContourLetter(letter, finishing)) return true;
    switch (letter) {
        case 'R': case 'k': case 't': case 'C': case 'T': case 'r': case 's': case 'B': case 'Y': case 'b':
            return true;
        case 'S': return finishing;
        default: return false;
    }
}

void ClearReliefStage(std::string_view reliefName, std::string_view pathName, std::string_view contourName,
                      const TReliefStageParams& p) {
    RunStage(reliefName, pathName, contourName, p, false);
}

void FinishReliefStage(std::string_view reliefName, std::string_view pathName, std::string_view contourName,
                       const TReliefStageParams& p) {
    RunStage(reliefName, pathName, contourName, p, true);
}

void BoundaryFrameByLetter(TStrategyLetter letter, f64 x1, f64 y1, f64 x2, f64 y2,
                           std::vector<TVectorRecord>& frame) {
    frame.clear();
    if (letter == 'K' || letter == 'M' || letter == 'N') {
        const f64 cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, a = (x2 - x1) / 2, b = (y2 - y1) / 2;
        // Clockwise from angle 0; the last step lands on the start (the
        // rounding of the step would otherwise leave the frame open).
        for (i32 k = 0; f64(k) * kBoundaryEllipseStep <= kTwoPi + 1e-6; ++k) {
            // 72 steps come to 6.2831853072, a hair above two pi, so the small allowance in the
            // loop condition is what admits the closing point: k runs from 0 to 72 and gives 73
            // records.
            const f64 t = -f64(k) * kBoundaryEllipseStep;
            frame.push_back(MakeRecord(k == 0 ? 11 : 10, f32(cx + a * std::cos(t)), f32(cy + b * std::sin(t)), 0.0f));
        }
    } else if (letter != 'S') {
        const f64 pts[5][2] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
        for (int i = 0; i < 5; ++i) frame.push_back(MakeRecord(i == 0 ? 11 : 10, f32(pts[i][0]), f32(pts[i][1]), 0.0f));
    }
}

void ReliefBoundaryPass(std::string_view reliefName, std::string_view pathName, f32 levelPercent,
                        const TReliefStageParams& p) {
    if (ReliefIoState > 0) return;
    static const std::string allowed = "BCHIKLMNOPRSTVWYbhv";
    const bool wanted = p.direction == 'A' && levelPercent > 9.999f && levelPercent < 999.0f &&
                        allowed.find(p.letter) != std::string::npos;
    // A stage that wants no boundary pass is no error: the pass file is emptied, the state is not
    // set to a refusal and nothing is appended.
    if (!wanted) {
        StageWriteRecords(kStagePassFile, {});
        return;
    }
    const f64 s = StageStepOver(p);
    if (!StageFinite(s) || s <= 0) {
        ReliefIoState = kReliefIoRefused;
        return;
    }
    TReliefHeader h{};
    ReadReliefFileHeader(reliefName, h);
    if (ReliefIoState > 0) return;
    TExtent3D e{};
    ReliefExtentRecords(h, e);
    f64 x1, y1, x2, y2;
    StageUsableRect(e, h, x1, y1, x2, y2);
    std::vector<TVectorRecord> frame;
    BoundaryFrameByLetter(p.letter, x1, y1, x2, y2, frame);
    StageWriteRecords(kStagePassFile, frame);
    // The letter S gives an empty frame and ends here, after the pass file has been emptied.
    if (ReliefIoState > 0 || frame.empty()) return;
    f32 maxDepth = 0;
    SamplePathFile(kStagePassFile, kStageDrapedFile, reliefName, h, p.zOffset, f32(s), maxDepth, p.tolerance, p.exact);
    if (ReliefIoState > 0) return;
    AdjustExtentForZSign(e);
    const f64 level = (f64(p.radius) + f64(p.tipWidth)) * f64(levelPercent) / 100.0;
    // The count follows the depth met under the frame, not p.levelCount. With a level of 1.5 and a
    // depth of 4, 4 / 1.5 truncates to 2 and the count is 3.
    f64 count = std::trunc(f64(maxDepth) / level) + 1;
    // The negated test also turns a count that is not a number into 1. With the upper limit below,
    // the value fits an i32 before it is converted.
    if (!(count >= 1)) count = 1;
    if (count > kMaxZLevels) count = kMaxZLevels;
    SliceByZLevels(kStageDrapedFile, pathName, e, i32(count), p.rampAngle, false, p.tolerance);
}

bool HatchRectangle(const TExtent3D& extent, TStrategyLetter letter, f64 stepOver, f64 dx, f64 dy,
                    f64 hatchAngle) {
    const f64 x1 = f64(extent.min.x) + dx / 2, y1 = f64(extent.min.y) + dy / 2;
    const f64 x2 = f64(extent.max.x) - dx / 2, y2 = f64(extent.max.y) - dy / 2;
    // Emptied before the numbers are checked, so a refused hatch leaves no passes from an earlier
    // stage behind.
    StageWriteRecords(kStagePassFile, {});
    if (ReliefIoState > 0) return false;
    // Writes the closed box as the hatch source, hatches it at one angle and converts the lines
    // into the pass file. With append set they follow the passes already there, which is how the
    // crossing pass joins the first.
    auto hatchOnce = [&](f64 angle, bool append) -> bool {
        const TQ2RRecord box[5] = {{11, f32(x1), f32(y1)}, {10, f32(x1), f32(y2)}, {10, f32(x2), f32(y2)},
                                   {10, f32(x2), f32(y1)}, {10, f32(x1), f32(y1)}};
        TFile f;
        GuardedRewrite(f, kStageHatchSource, 9);
        if (!f.IsOpen()) return false;
        i32 done = 0;
        GuardedBlockWrite(f, box, 5, done);
        GuardedClose(f);
        if (ReliefIoState > 0) return false;
        THatchParams hp{};
        hp.x0 = extent.min.x;
        hp.x1 = extent.max.x;
        hp.y1 = extent.max.y;
        hp.y0 = extent.min.y;
        hp.spacing = f32(stepOver);
        hp.inset = f32(stepOver / 2);
        hp.angle = f32(angle);
        hp.boundsFromData = 1;
        hp.linkSegments = (letter == 'B' || letter == 'Y') ? 1 : 0;
        hp.oneWay = 1;
        u8 error = 0;
        HatchQ2R(kStageHatchSource, kStageHatchLines, -1, hp, error);
        if (error != 0) {
            CamError = i32(error) + 20;
            ReliefIoState = kReliefIoHatchFailed;
            return false;
        }
        Q2RToVector(kStageHatchLines, kStagePassFile, append);
        return ReliefIoState == 0;
    };
    bool ok = StageFinite(x1) && StageFinite(y1) && StageFinite(x2) && StageFinite(y2) && StageFinite(stepOver) &&
              stepOver > 0;
    if (!ok) {
        ReliefIoState = kReliefIoRefused;
    } else {
        ok = hatchOnce(hatchAngle, false);
        if (ok && (letter == 'Y' || letter == 'y')) ok = hatchOnce(hatchAngle + kPi / 2, true);
    }
    // The guarded deletes below work on the same state, so the outcome of the hatch is saved first
    // and put back afterwards; the caller then sees why the hatch failed.
    const i16 keep = ReliefIoState;
    GuardedDeleteFile(kStageHatchSource);
    GuardedDeleteFile(kStageHatchLines);
    ReliefIoState = keep;
    // Drops partial results too: if the crossing pass of Y fails, the finished first pass is
    // discarded with it. The rewrite may touch the state, hence the second restore.
    if (!ok) StageWriteRecords(kStagePassFile, {}), ReliefIoState = keep;
    return ok;
}

// Each line crosses the full width while moving one step in y, and the next starts at x1 at the
// height where the last one ended. Input that is not finite, or a step of 0 or less, gives an
// empty file.
void HelixLines(TStrategyLetter letter, std::string_view outputName, f64 x1, f64 y1, f64 x2, f64 y2, f64 s) {
    std::vector<TVectorRecord> recs;
    const bool ok = StageFinite(x1) && StageFinite(y1) && StageFinite(x2) && StageFinite(y2) && StageFinite(s) &&
                    s > 0 && (letter == 'r' || letter == 's');
    if (ok) {
        const f64 sign = letter == 'r' ? -1.0 : 1.0;
        const f64 base = letter == 'r' ? y2 : y1, far = letter == 'r' ? y1 : y2;
        // A second bound on the loop by line count: a height of 11 with step 3 gives about 5.7.
        const f64 cap = std::fabs(y2 - y1) / s + 2;
        i64 k = 0;
        for (;; ++k) {
            const f64 ys = base + sign * f64(k) * s, ye = base + sign * f64(k + 1) * s;
            // The first line is written even if the extent is lower than one step; later ones only
            // while they end short of the far edge.
            if (k > 0 && !(sign * (far - ye) > 0)) break;
            if (f64(k) > cap) break;
            recs.push_back(MakeRecord(11, f32(x1), f32(ys), 0.0f));
            recs.push_back(MakeRecord(10, f32(x2), f32(ye), 0.0f));
        }
        const f64 start = base + sign * f64(k) * s;
        // The rest is covered by a half line of the same slope, ending at mid-width, if more than
        // half a step remains. For s from 0 to 11 with step 3, full lines end at 3, 6 and 9; the
        // remaining 2 exceeds 1.5, so one more runs from 9 to 10.5. With a far edge of 10 the
        // remaining 1 adds nothing.
        if (sign * (far - start) > s / 2) {
            recs.push_back(MakeRecord(11, f32(x1), f32(start), 0.0f));
            recs.push_back(MakeRecord(10, f32((x1 + x2) / 2), f32(start + sign * s / 2), 0.0f));
        }
    }
    StageWriteRecords(outputName, recs);
}

}  // namespace quor
