/*
 * Cuts a relief at a series of z levels and turns each cut into contours. A level is sliced into
 * the scan bitmap, optionally eroded, and traced back into vector records in relief coordinates.
 * ClearReliefByLayers turns each level's contours into depth passes at once, SliceContoursByLayers
 * gathers them over the levels and orders them at the end, and TraceReliefLevel handles a single
 * depth. They share the scan bitmap, the VekAR work files and CamError, so the levels must run one
 * after another and CamError must be looked at after each step.
 */
#include "clearing/LayerContours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "clearing/ZLevelSlicing.h"
#include "cycles/ContourDirection.h"
#include "drawing/ArcFitting.h"
#include "drawing/CornerSmoothing.h"
#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/ScanRasterSize.h"
#include "foundation/geometry/Geometry2D.h"
#include "pictures/scan/ContourTracers.h"
#include "pictures/scan/RasterNeighbourhood.h"
#include "pictures/scan/ScanPictures.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefSlices.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamFiles.h"
#include "toolpath/LevelDepthPasses.h"
#include "toolpath/PathOptimiser.h"
#include "toolpath/PointCleanup.h"

namespace quor {

namespace {

constexpr u8 kLayerMoveKind = 11, kLayerPointKind = 12;
constexpr i32 kLayerInfoBackground = 261, kLayerInfoText = 274;

// Nothing is put between the two parts, so WorkDir has to end with its own separator.
std::string LayerWorkPath(const char* name) { return WorkDir + name; }

// Rewriting and closing leaves the file in place with no records, so a later read or append does
// not meet old contours.
void LayerEmptyFile(const std::string& name) {
    TFile f;
    GuardedRewrite(f, name, 13);
    if (f.IsOpen()) GuardedClose(f);
}

// A relief the loop may trust: its file holds its grid, steps and limits
// are finite.
bool LayerReliefUsable(const std::string& reliefName, const TReliefHeader& header, const TExtent3D& extent) {
    // The file check comes first, then the numbers. Finite values alone are not enough: the steps
    // must also be positive, because the tracing tolerances and the last cut are derived from
    // them.
    if (CheckReliefFile(reliefName) != TReliefCheck::Ok) return false;
    const f32 v[] = {header.dx, header.dy, header.dz, extent.min.x, extent.min.y, extent.min.value,
                     extent.max.x, extent.max.y, extent.max.value};
    for (const f32 x : v)
        if (!std::isfinite(x)) return false;
    return header.dx > 0.0f && header.dy > 0.0f && header.dz > 0.0f;
}

void LayerShowProgress(const TLayerLevel& l, i32 count) {
    char cut[32];
    std::snprintf(cut, sizeof cut, "%9.3f", f64(l.cut));
    KernelInfoLine(0, {}, 0, 0);
    KernelInfoLine(1,
                   MessageText(kMsgLayerSlicing, -39) + " " + std::to_string(l.index) + "/" + std::to_string(count) +
                       cut + "mm",
                   kLayerInfoBackground, kLayerInfoText);
}

// Slices one level into Scan0.TMP and erodes it; false when there is
// nothing to trace.
bool LayerSliceLevel(const std::string& reliefName, bool absolute, f32 level, i32 erosionCount) {
    if (SliceReliefToBitmap(reliefName, ScanRasterPath(), absolute, level) != 1) return false;
    if (!ScanDataPresent()) return false;
    // A count outside 1 to 10 means no erosion at all; it is not clamped, so 11 erodes as little
    // as 0 does.
    if (erosionCount >= 1 && erosionCount <= 10)
        for (i32 k = 0; k < erosionCount; ++k)
            if (!ErodeScanBitmap()) return false;
    return true;
}

}  // namespace

// Divides the z range into equal bands and gives each level a cut, a depth and a band top. With
// minZ -10, maxZ 0, dz 0.1, four levels and an offset of 0.5, the step is 9.5 / 4 = 2.375. Level 1
// gets cut -7.125, depth -7.625 and band top -10; level 2 gets -4.75, -5.25 and -7.625. Each band
// top is the depth of the level before it, so the bands meet without a gap.
std::vector<TLayerLevel> LayerLevels(f32 minZ, f32 maxZ, f32 dz, i32 levelCount, f32 levelOffset) {
    std::vector<TLayerLevel> out;
    if (!(std::isfinite(minZ) && std::isfinite(maxZ) && std::isfinite(levelOffset) && std::isfinite(dz))) return out;
    // A relief lying wholly above 0 is still divided from 0, so minZ 3 and maxZ 10 give a range of
    // 10, not 7.
    if (minZ > 0.0f) minZ = 0.0f;
    const i32 count = std::min(levelCount, kLayerMaxLevels);
    if (count <= 0) return out;
    const f64 step = (f64(maxZ) - minZ - levelOffset) / count;
    // An offset as large as the range or larger leaves no step and therefore no levels; the
    // negated test would also catch a NaN.
    if (!(step > 0.0)) return out;
    const f64 bottom = f64(maxZ) - levelOffset;
    for (i32 i = 1; i <= count; ++i) {
        TLayerLevel l;
        l.index = i;
        f64 c = i * step + minZ + levelOffset;
        f64 b = c - levelOffset;
        // The tolerance absorbs rounding in i * step, so the last depth lands exactly on maxZ
        // minus the offset.
        if (b >= bottom - 1e-6) {
            b = bottom;
            l.last = true;
        }
        if (l.last || i == count) {
            l.last = true;
            // The last cut is moved halfway between its depth and maxZ, but stays at least dz
            // below maxZ. In the example above it is min(-0.25, -0.1) = -0.25; with an offset of 0
            // it would be -dz, where the plain formula would give maxZ itself.
            c = std::min((f64(maxZ) + b) / 2.0, f64(maxZ) - dz);
        }
        l.cut = f32(c);
        l.depth = f32(b);
        l.bandTop = f32(i == 1 ? f64(minZ) : minZ + (i - 1) * step);
        out.push_back(l);
        if (l.last) break;
    }
    return out;
}

// Traces the current scan bitmap into outputName and reports through CamError. Mode 2 traces
// smooth contours straight into the output; the other modes trace raw contours, smooth their
// corners and fit arcs. The origin parameters come y first, while the tracers take x first, so
// take care when changing a call.
void TraceLevelContours(const TReliefHeader& header, i32 mode, i32 tracingParameter, bool draw,
                        const std::string& outputName, i32 resolution, f32 originY, f32 originX) {
    if (mode == 2 && tracingParameter < 1) mode = 1;
    const f32 dx = header.dx, dy = header.dy;
    // Millimetres per dot at the given resolution: 254 dots per inch give 0.1 mm, and with it the
    // optimiser values 0.105 and 0.01. The lower bound of 1 prevents a division by zero.
    const f64 B = 25.4 / std::max(resolution, 1);
    const i16 colour = draw ? 269 : kOptimiseSilent;
    const i32 n = draw ? 1 : 0;
    const std::string ar1 = LayerWorkPath("VekAR1.TMP"), ar2 = LayerWorkPath("VekAR2.TMP");
    CamError = 0;
    if (mode == 2) {
        TraceSmoothContours(n, 0, false, dx, dy, originX, originY, 10, dx / 2.0f, std::min(tracingParameter, 200),
                            0.75f, 0.52f, 100000, outputName);
        // CamError is left for the caller, which decides whether the level is skipped or the run
        // stops.
        if (CamError != 0) return;
        OptimisePathFile(outputName, 3, 1, f32(1.05 * B), dx / 4.0f, f32(B * B), 0.01f, 0.0001f, colour);
        return;
    }
    // Mode 0 works with twice the value of the polygon trace. With dx and dy both 0.1 it is 0.2
    // against 0.1, and value / 8 is 0.025 against 0.0125.
    const f32 value = mode == 0 ? dx + dy : (dx + dy) / 2.0f;
    if (mode == 0) TraceScanContours(n, 0, false, dx, dy, originX, originY, ar2);
    else TracePolygonContours(n, 0, false, dx, dy, originX, originY, ar2);
    if (CamError == 0) {
        SmoothCorners(ar2, ar1, 0, value);
        FitArcsToFile(ar1, outputName, 71, 9999.0f, value / 8.0f, f32(kTwoPi));
        if (mode == 0) {
            OptimisePathScaled(outputName, dx / 8.0f);
        } else {
            OptimisePathFile(outputName, 3, 1, f32(1.05 * B), dx / 40.0f, f32(B * B), 0.01f, 0.0001f, colour);
            RemoveContourLoops(outputName);
        }
    }
    LayerEmptyFile(ar2);
    LayerEmptyFile(ar1);
}

// Appends the depth passes of every level to outputName, which may already hold earlier passes.
// Returns 0 or the CamError that stopped the loop, after reporting it.
i32 ClearReliefByLayers(const std::string& reliefName, const std::string& outputName, i16 colour, f32 rampAngle,
                        const TReliefHeader& header, const TExtent3D& extent, i32 levelCount,
                        i32 tracingParameter, i32 erosionCount, f32 levelOffset) {
    CamError = 0;
    if (!LayerReliefUsable(reliefName, header, extent)) {
        CamError = ceNoData;
        ReportCamError();
        return ceNoData;
    }
    const std::vector<TLayerLevel> levels =
        LayerLevels(extent.min.value, extent.max.value, header.dz, levelCount, levelOffset);
    // No levels is not an error: the output stays untouched.
    if (levels.empty()) return 0;
    // What the output held before, for an error that stops the loop.
    const bool hadOutput = ReliefFileExists(outputName);
    // The levels append straight to the output, so its old records must be read before the loop;
    // afterwards they could not be told from the new ones.
    const std::vector<TVectorRecord> before = hadOutput ? ReadWholeFile(outputName) : std::vector<TVectorRecord>{};
    const f32 lowZ = extent.min.value;
    // The same step as in LayerLevels, with minZ limited to 0 and the count capped in the same
    // way. The count cannot be 0 here, because the level table was not empty.
    const f64 step = (f64(extent.max.value) - std::min(lowZ, 0.0f) - levelOffset) /
                     std::min(levelCount, kLayerMaxLevels);
    // Horizontal length needed to descend one step at the ramp angle: a step of 2 mm takes 2 mm at
    // 45 degrees and about 3.46 mm at 30.
    const f64 rampLength = step / f64(SafeTan(f64(rampAngle) * kDegToRad));
    const std::string ar2 = LayerWorkPath("VekAR2.TMP"), ar3 = LayerWorkPath("VekAR3.TMP");
    {
        TScanRasterKeep keep;
        for (const TLayerLevel& l : levels) {
            if (colour >= 0) LayerShowProgress(l, std::min(levelCount, kLayerMaxLevels));
            if (LayerSliceLevel(reliefName, false, extent.max.value - l.cut, erosionCount)) {
                // The origin is moved one cell in x and two cells in y below the extent's minimum,
                // and y is passed first.
                TraceLevelContours(header, 2, tracingParameter, colour >= 0, ar2, kLayerTraceResolution,
                                   extent.min.y - 2.0f * header.dy, extent.min.x - header.dx);
                // Error 2 from the trace concerns this level alone, so it is cleared and the next
                // level is tried. Other errors end the loop.
                if (CamError == 2) {
                    CamError = 0;
                    continue;
                }
                if (CamError > 0) break;
                const std::vector<TVectorRecord> traced = ReadWholeFile(ar2);
                if (!traced.empty()) {
                    // The trace is moved to the third work file so that the tagged copy can be
                    // written back into the second without reading and writing one file at once.
                    if (!WriteContourRecords(ar3, traced, false) ||
                        !CopyContoursTagged(ar3, ar2, true, colour, l.depth)) {
                        // A failed write may leave CamError at 0; without a code here the loop
                        // would end as if it had succeeded and the output would not be restored.
                        if (CamError == 0) CamError = ceIoFirst + 1;
                        break;
                    }
                    // A ramp length that is not finite is passed on as 0.
                    AppendDepthPasses(ar2, outputName, std::isfinite(rampLength) ? f32(rampLength) : 0.0f, l.depth,
                                      l.bandTop);
                }
            }
            if (CamError == 2) CamError = 0;
            if (CamError > 0) break;
            // Leaving on Esc sets no error here, so the passes of the levels finished so far stay
            // in the output.
            if (ReliefEscPressed()) break;
        }
        LayerEmptyFile(ar2);
        GuardedDeleteFile(LayerWorkPath("VekQ2R0.Q2R"));
        GuardedDeleteFile(LayerWorkPath("VekQ2R1.Q2R"));
    }
    if (colour >= 0) KernelInfoLine(0, {}, 0, 0);
    // Restoring the output and reporting may change CamError, so the code is saved here and set
    // again afterwards.
    const i32 error = CamError;
    if (error > 0) {
        // No partial stage: the output goes back to what it held.
        if (hadOutput) WriteContourRecords(outputName, before, false);
        else GuardedDeleteFile(outputName);
        ReportCamError();
        CamError = error;
    }
    return error;
}

// Unlike ClearReliefByLayers, this one does not report its errors; the caller must look at the
// returned code.
i32 SliceContoursByLayers(const std::string& reliefName, const std::string& outputName, bool showProgress,
                          const TReliefHeader& header, const TExtent3D& extent, bool reverse, i32 levelCount,
                          i32 tracingParameter, i32 erosionCount, f32 levelOffset) {
    CamError = 0;
    if (!LayerReliefUsable(reliefName, header, extent)) {
        CamError = ceNoData;
        return ceNoData;
    }
    const std::vector<TLayerLevel> levels =
        LayerLevels(extent.min.value, extent.max.value, header.dz, levelCount, levelOffset);
    const std::string ar2 = LayerWorkPath("VekAR2.TMP"), ar3 = LayerWorkPath("VekAR3.TMP");
    // The levels count down from the relief's top, the extent's lower z
    // (at most 0, as the level table takes it): a level's cut lies the
    // level offset below its depth, so the passes keep that much above the
    // relief at their contours.
    const f32 lowZ = extent.min.value;
    const f32 top = lowZ < 0.0f ? lowZ : 0.0f;
    // Each level appends its contours to this file, so it has to start empty.
    LayerEmptyFile(ar3);
    {
        TScanRasterKeep keep;
        for (const TLayerLevel& l : levels) {
            if (showProgress) LayerShowProgress(l, std::min(levelCount, kLayerMaxLevels));
            // The slice height is measured from the top. With the numbers given at LayerLevels the
            // top is -10, so the first cut of -7.125 slices at 2.875.
            if (LayerSliceLevel(reliefName, false, l.cut - top, erosionCount)) {
                TraceLevelContours(header, 2, tracingParameter, showProgress, ar2, kLayerTraceResolution,
                                   extent.min.y - 2.0f * header.dy, extent.min.x - header.dx);
                if (CamError == 2) {
                    CamError = 0;
                    continue;
                }
                if (CamError > 0) break;
                // Reversal has to come before the read below, which takes the contours on to the
                // collected file.
                if (reverse) ReverseContours(ar2, -1);
                std::vector<TVectorRecord> traced = ReadWholeFile(ar2);
                // The chains descend from the relief's top: the move-tos carry
                // the level's depth below the top, so that deeper means lower.
                const f32 below = l.depth - top;
                // Only the move-tos are changed, so one value per chain carries the depth. In the
                // same example the four levels get 2.375, 4.75, 7.125 and 9.5.
                for (TVectorRecord& r : traced)
                    if (r.kind == kLayerMoveKind) r.value = below;
                if (!traced.empty() && !WriteContourRecords(ar3, traced, true)) {
                    CamError = ceIoFirst + 1;
                    break;
                }
            }
            if (CamError > 0) break;
            if (ReliefEscPressed()) break;
        }
        LayerEmptyFile(ar2);
        GuardedDeleteFile(LayerWorkPath("VekQ2R0.Q2R"));
        GuardedDeleteFile(LayerWorkPath("VekQ2R1.Q2R"));
    }
    if (showProgress) KernelInfoLine(0, {}, 0, 0);
    // Ordering needs the contours of all levels together, so it waits for the loop to end. After
    // an error it is skipped; after Esc it still runs on the levels collected so far.
    if (CamError == 0) OrderLevelContours(header, ar3, outputName, false);
    LayerEmptyFile(ar3);
    return CamError;
}

i32 TraceReliefLevel(const std::string& reliefName, const std::string& outputName, i32 erosionCount, bool zSign,
                     i32 tracingParameter, f32 depth) {
    CamError = 0;
    TReliefHeader header{};
    TExtent3D extent{};
    if (!ReadReliefHeaderFile(reliefName, header)) {
        CamError = ceNoData;
        return ceNoData;
    }
    // The extent is worked out with the same zSign that the slice uses below, so the depth and the
    // maximum refer to one z direction.
    ReliefHeaderExtent(header, extent, zSign);
    if (!LayerReliefUsable(reliefName, header, extent) || !std::isfinite(depth)) {
        CamError = ceNoData;
        return ceNoData;
    }
    TScanRasterKeep keep;
    // With zSign set, the level is the negated distance from the maximum: maximum 5 and depth 2
    // give -3. Otherwise the depth is used as it is.
    const f32 level = zSign ? -(extent.max.value - depth) : depth;
    if (LayerSliceLevel(reliefName, zSign, level, erosionCount)) {
        TraceLevelContours(header, 2, tracingParameter, false, outputName, kLayerTraceResolution,
                           extent.min.y - 2.0f * header.dy, extent.min.x - header.dx);
    } else {
        // A level with nothing to trace empties the output, so contours from an earlier call
        // cannot pass for this one's result.
        LayerEmptyFile(outputName);
    }
    return CamError;
}

}  // namespace quor
