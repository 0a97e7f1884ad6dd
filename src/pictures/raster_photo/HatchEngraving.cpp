/*
 * Turns a relief into engraving paths in stages that hand work files to each other.
 * HatchEngraveBuildPaths reads the relief header, derives the line spacing from the tool and has
 * RunHatchStrategy lay a flat pattern into VekAR1.TMP. SampleAndLevelPattern then samples that
 * pattern over the relief into VekAR2.TMP, grades the depths and appends the levelled or clamped
 * result to the target. ReliefIoState is the error state the stages share: they test it and stop,
 * so it must be clear before a run starts.
 */
#include "pictures/raster_photo/HatchEngraving.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "foundation/base/MathConstants.h"
#include <string>
#include <vector>

#include "clearing/ConcentricLaps.h"
#include "clearing/LetterStrategies.h"
#include "clearing/PathSampling.h"
#include "clearing/ReliefClearing.h"
#include "clearing/ZLevelSlicing.h"
#include "drawing/VectorCopies.h"
#include "exchange/Clipping.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/raster_photo/GradationCurve.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ToolHeights.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

constexpr i32 kClampBufferRecords = 5000;
// A value must lie above this to count as lit in ClampPointValues, whatever the lower cutoff: with
// a cutoff of 0.001 a value of 0.002 passes the cutoff but is still treated as dark.
constexpr f32 kLitValue = 0.003f;

// Records of a whole vector file; false when it could not be read whole.
bool ReadRecords(std::string_view name, std::vector<TVectorRecord>& out) {
    // An empty file is a success with no records. On false the vector may hold zeroed or partly
    // read records, so the caller must not use it; an error already standing in ReliefIoState also
    // gives false.
    out.clear();
    TFile f;
    GuardedReset(f, name, 13, 0);
    if (!f.IsOpen()) return false;
    const i64 n = sys::FileSize(f);
    bool ok = n >= 0;
    if (ok && n > 0) {
        out.resize(std::size_t(n));
        i32 done = 0;
        GuardedBlockRead(f, out.data(), i32(n), done);
        ok = done == i32(n);
    }
    GuardedClose(f);
    return ok && ReliefIoState == 0;
}

}  // namespace

// The method number is the row index, so the rows of kHatchMethods must stay in the order of
// THatchMethod. Numbers such as -1 or 10 fall back to row 0.
const THatchMethodInfo& HatchMethodInfo(i16 method) {
    if (method < 0 || method > 9) method = 0;
    return kHatchMethods[method];
}

TToolRecord BuiltInHatchTool() {
    // Value-initialised first, so the fields not set below are zero. The FWi of 45 passes the
    // minimum of 5 in CheckHatchTool.
    TToolRecord t{};
    t.version = 53;
    t.FEt = 0;
    t.Off = 1.0f;
    t.FrS = 0.001f;
    t.FWi = 45.0f;
    t.FrK = 0;
    t.SnR = 2.0f;
    t.VXY = 2.0f;
    t.EVZ = 1.0f;
    t.Spd = 20000.0f;
    t.StZ = 0;
    t.WSt = 1;
    t.colour = 7;
    return t;
}

void HatchToolFor(TToolRecord& tool, i32 slot) {
    if (slot >= 0 && slot <= 199) GetTool(tool, slot);
    else if (slot == kHatchToolSlot) tool = BuiltInHatchTool();
}

bool CheckHatchTool(const TToolRecord& tool) {
    if (!CheckToolWithMessage(tool, 30)) return false;
    // Written as a negated comparison so that a FWi that is no number is refused too.
    if (!(tool.FWi >= 5.0f)) {
        ShowInfo(MessageText(i16(kMsgHatchFlankTooSmall), -39));
        return false;
    }
    return true;
}

f32 HatchLineSpacing(const TToolRecord& tool, f32 percent, f32 depth) {
    // The depth is passed to the width calculation in FEt, so a copy is changed and the caller's
    // tool keeps its own value. A width of 0.8 at 50 per cent gives a spacing of 0.4.
    TToolRecord t = tool;
    t.FEt = depth;
    return ToolWidthAtDepth(t) * percent / 100.0f;
}

f32 ReliefHeightRange(const TReliefHeader& header) {
    TExtent3D e{};
    ReliefHeaderExtent(header, e, true);
    return e.max.value - e.min.value;
}

i32 HatchLevelCount(f32 range, f32 zStep) {
    // A step of 0 (a damaged record) gives as many levels as allowed; a
    // range or step that is no number, one level.
    const f64 levels = std::trunc(f64(range) / f64(zStep)) + 1;
    // A range of 1.0 with a step of 0.3 gives trunc(3.33) + 1 = 4 levels, and a range of 0 gives
    // 1. The negated test also catches a quotient that is no number before it is cast to an
    // integer.
    if (!(levels >= 1)) return 1;
    return levels > 99 ? 99 : i32(levels);
}

i32 HatchLineCount(f32 x, f32 y, f32 lineAngle, f32 spacing, i16 method) {
    if (!(spacing >= kHatchSpacingMin)) return 0;
    // The corners turned about the origin; only their y matters.
    const f64 a = f64(lineAngle) * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    // For a picture of 100 by 50 at 0 degrees the turned y runs from 0 to 50; a spacing of 0.5
    // then gives 100 - 1 = 99 lines, or 198 for the cross method.
    const f64 xs[4] = {0, x, x, 0}, ys[4] = {0, 0, y, y};
    f64 lo = 0, hi = 0;
    for (int k = 0; k < 4; ++k) {
        const f64 turned = xs[k] * s + ys[k] * c;
        lo = std::min(lo, turned);
        hi = std::max(hi, turned);
    }
    const f64 count = std::trunc(f64(hi - lo) / f64(spacing)) - 1;
    if (!(count > 0)) return 0;
    // The cap keeps the cast within i32 and leaves room for the doubling: 2 * 1e9 still fits.
    const i32 lines = count > 1e9 ? i32(1e9) : i32(count);
    return method == i16(THatchMethod::Cross) ? 2 * lines : lines;
}

f32 ReliefStrategyAngle() { return f32(f64(ReadParamFloat(5, 82)) * kPi / 180.0); }

f32 HatchPathTolerance() { return ReadParamFloat(0, 99); }

// A range of -2 to 3 becomes -3 to 2 with the sign mode set, else 0 to 5. In the second branch the
// maximum must be reduced before the minimum is zeroed, or the offset would be lost.
void NormaliseDepthRange(TExtent3D& extent) {
    if (PathZSignMode != 0) {
        const f32 lo = extent.min.value, hi = extent.max.value;
        extent.min.value = -hi;
        extent.max.value = -lo;
    } else {
        extent.max.value -= extent.min.value;
        extent.min.value = 0;
    }
}

void HatchStrategy(const TExtent3D& extent, char letter, f64 spacing, f64 dx, f64 dy, f64 angle) {
    HatchRectangle(extent, letter, spacing, dx, dy, angle * kPi / 180.0);
}

void ConcentricStrategy(char letter, char mode, std::string_view target, f64 x0, f64 y0, f64 x1, f64 y1,
                        f64 spacing) {
    ConcentricLaps(letter, mode, target, x0, y0, x1, y1, spacing);
}

void LetterStrategy(char letter, char mode, std::string_view target, f64 x0, f64 y0, f64 x1, f64 y1, f64 spacing,
                    f64 angle) {
    ClearRectangleByLetter(letter, mode, target, x0, y0, x1, y1, spacing, angle);
}

void RoundSpiralStrategy(char letter, char mode, std::string_view target, f64 x0, f64 y0, f64 x1, f64 y1,
                         f64 spacing, f64 rounding) {
    RoundedSpiral(letter, mode, target, x0, y0, x1, y1, spacing, rounding);
}

// Three rectangles are in play: the extent itself, an inner one drawn in by 0.8 grid steps and an
// outer one pushed out by 2. Patterns that overshoot are laid over the outer one and clipped back
// to the inner. The line angle affects only b, y, B and Y and stays in degrees here, because
// HatchStrategy converts it; L, P and O take the stored strategy angle, already in radians.
void RunHatchStrategy(char letter, f64 spacing, f64 lineAngle, const TExtent3D& extent, f64 dx, f64 dy) {
    const f64 x0 = extent.min.x, y0 = extent.min.y, x1 = extent.max.x, y1 = extent.max.y;
    const f64 ix0 = x0 + 0.8 * dx, iy0 = y0 + 0.8 * dy, ix1 = x1 - 0.8 * dx, iy1 = y1 - 0.8 * dy;
    const f64 ox0 = x0 - 2 * dx, oy0 = y0 - 2 * dy, ox1 = x1 + 2 * dx, oy1 = y1 + 2 * dy;
    bool clip = false;
    switch (letter) {
        case 'b':
        case 'y': HatchStrategy(extent, letter, spacing, dx, dy, lineAngle); break;
        case 'B':
        case 'Y': {
            // The hatch keeps half a grid step inside the extent it is given.
            TExtent3D outer = extent;
            // The extra half step cancels the one the hatch takes off. With x0 = 0 and dx = 0.1,
            // ox0 is -0.2 and the minimum passed is -0.25, so the lines start at -0.2.
            outer.min.x = f32(ox0 - dx / 2);
            outer.min.y = f32(oy0 - dy / 2);
            outer.max.x = f32(ox1 + dx / 2);
            outer.max.y = f32(oy1 + dy / 2);
            HatchStrategy(outer, letter, spacing, dx, dy, lineAngle);
            clip = ReliefIoState == 0;
            break;
        }
        case 't':
        case 'k': ConcentricStrategy(letter, 'I', kHatchPatternFile, ix0, iy0, ix1, iy1, spacing); break;
        case 'L':
        case 'P': LetterStrategy(letter, 'I', kHatchPatternFile, ix0, iy0, ix1, iy1, spacing, ReliefStrategyAngle()); break;
        case 'O':
            LetterStrategy(letter, 'I', kHatchPatternFile, ox0, oy0, ox1, oy1, spacing, ReliefStrategyAngle());
            clip = ReliefIoState == 0;
            break;
        case 'C': RoundSpiralStrategy(letter, 'I', kHatchPatternFile, ix0, iy0, ix1, iy1, spacing, 5.0); break;
        default: ReliefIoState = kReliefIoUnknownStrategy; return;
    }
    if (clip) {
        // The clip writes to the sampled file as scratch space and the result is copied back,
        // because the sampling reads the pattern file. A clip that fails without setting an error
        // is given one here, so that the caller stops.
        if (ClipVectorFile(kHatchPatternFile, kHatchSampledFile, 0, f32(ix0), f32(iy0), f32(ix1), f32(iy1), 0, 0))
            CopyVectorFile(kHatchSampledFile, kHatchPatternFile);
        else if (ReliefIoState == 0)
            ReliefIoState = kReliefIoBlock;
    }
}

// Keeps only the lit stretches of a path and frames each with zero values where it starts and
// where the light goes out. Point values 0, 0.5, 0.7, 0, 0, 2 with cutoffs 0.01 and 1 give: 0 and
// 0.5 at the second point, 0.7 and 0 at the third, 0 and 1 at the sixth.
void ClampPointValues(std::string_view source, std::string_view target, f32 lower, f32 upper) {
    std::vector<TVectorRecord> in;
    if (!ReadRecords(source, in)) return;
    TFile out;
    if (ReliefFileExists(target)) {
        // An existing target is extended, not replaced, since it may already hold a layer header.
        GuardedReset(out, target, 13, 2);
        if (out.IsOpen()) sys::Seek(out, sys::FileSize(out));
    } else {
        GuardedRewrite(out, target, 13);
    }
    if (!out.IsOpen()) return;
    std::vector<TVectorRecord> buffer;
    buffer.reserve(kClampBufferRecords);
    auto flush = [&] {
        if (buffer.empty()) return;
        i32 done = 0;
        GuardedBlockWrite(out, buffer.data(), i32(buffer.size()), done);
        buffer.clear();
    };
    auto write = [&](const TVectorRecord& r) {
        buffer.push_back(r);
        if (i32(buffer.size()) >= kClampBufferRecords) flush();
    };
    bool first = true, haveLast = false;
    TVectorRecord last{};
    for (const TVectorRecord& r : in) {
        if (ReliefIoState != 0) break;
        // Records of other kinds pass through unchanged and do not touch the lit or dark state.
        if (r.kind < 10 || r.kind > 12) {
            write(r);
            continue;
        }
        f32 v = r.value;
        // Kind 11 counts as dark whatever value it carries, so it ends a lit stretch.
        if (r.kind == 11) v = 0;
        if (v <= lower) v = 0;
        else if (v >= upper) v = 1;
        if (v > kLitValue) {
            if (first) {
                // The first lit point of the call opens the path with a kind 11 record; later
                // stretches open with the point's own kind.
                write(MakeRecord(11, r.x, r.y, 0.0f));
                first = false;
            } else if (haveLast && last.value < kLitValue) {
                write(MakeRecord(r.kind, r.x, r.y, 0.0f));
            }
            last = r;
            last.value = v;
            haveLast = true;
            write(last);
        } else if (haveLast && last.value > kLitValue) {
            // The zero is written at the last lit position, not at the dark point. Setting
            // last.value to 0 also makes further dark points write nothing and tells the next lit
            // point to open a new stretch.
            last.value = 0;
            write(last);
        }
    }
    flush();
    GuardedClose(out);
}

void HatchEngraveBuildPaths(std::string_view envelope, std::string_view target, const THatchBuild& b) {
    if (ReliefIoState > 0) return;
    TReliefHeader header{};
    ReadReliefFileHeader(envelope, header);
    if (ReliefIoState > 0) return;
    TExtent3D extent{};
    ReliefExtentRecords(header, extent);
    const f32 depth = extent.max.value - extent.min.value;
    // The spacing comes from the tool's width at the full depth of the relief, so it must be known
    // before the pattern is laid.
    const f32 spacing = HatchLineSpacing(b.tool, b.widthPercent, depth);
    if (!(spacing >= kHatchSpacingMin)) {
        ShowErrorNumber(kMsgHatchNoData);
        return;
    }
    RunHatchStrategy(b.letter, spacing, b.lineAngle, extent, header.dx, header.dy);
    if (ReliefIoState > 0) return;
    SampleAndLevelPattern(envelope, header, target, b, 0.0f);
}

void SampleAndLevelPattern(std::string_view relief, const TReliefHeader& header, std::string_view target,
                           const THatchBuild& b, f32 gradeScale) {
    TExtent3D extent{};
    ReliefExtentRecords(header, extent);
    f32 scale = 0;
    SamplePathFile(kHatchPatternFile, kHatchSampledFile, relief, header, 0.0f, header.dx, scale, b.tolerance, b.exact,
                   TExactSides::Both);
    if (ReliefIoState > 0) return;
    const bool exact = b.exact != nullptr && b.exact->Loaded();
    const f64 reference = exact ? ToolHeightsDepthReference(*b.exact, PathZSignMode != 0) : 0.0;
    // The lift has to precede the grading, because it compares the sampled depths with the exact
    // tip heights and grading changes those depths.
    if (exact && !LiftPathFileAboveRelief(kHatchSampledFile, 0, *b.exact, reference, 0.0f, b.tolerance)) return;
    GradeFileDepths(kHatchSampledFile, b.gradation, gradeScale > 0.0f ? gradeScale : scale);
    NormaliseDepthRange(extent);
    if (b.variant == 1 || b.variant == 2) {
        ClampPointValues(kHatchSampledFile, target, b.lowerCutoff, b.upperCutoff);
        return;
    }
    // The record count before slicing marks where this run's paths begin, so the lift below leaves
    // earlier contents of the target alone.
    const i64 before = PathFileRecords(target);
    SliceByZLevels(kHatchSampledFile, target, extent, b.levels, b.rampAngle, true, b.tolerance);
    // A graded depth is the picture's shading, not the cutter over it.
    if (exact && !(std::fabs(b.gradation) >= kGradationNoEffect) && ReliefIoState == 0)
        LiftPathFileAboveRelief(target, before, *b.exact, reference, 0.0f, b.tolerance);
}

}  // namespace quor
