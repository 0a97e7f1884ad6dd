/*
 * Roughs a relief level by level: each cut becomes contours, the contours become tool passes, and
 * the passes of all levels are appended to one stage file. ReliefLevelRoughing works out the
 * heights and hands a filled TLevelRoughingRun to RoughOneLevel, which slices, traces and calls
 * one strategy function. VekAR2.TMP is the hand-over file between them: the contours go in, and
 * the strategy leaves its finished passes under the same name. CamError is the shared state that
 * stops the steps. The remaining functions prepare the stage file and keep two values in parameter
 * record 5.
 */
#include "relief/LevelRoughing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "clearing/ZLevelSlicing.h"
#include "drawing/CornerSmoothing.h"
#include "drawing/ScanRaster.h"
#include "exchange/Clipping.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/RealText.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/scan/RasterNeighbourhood.h"
#include "pictures/scan/ScanPictures.h"
#include "relief/LevelCurves.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefSlices.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamFiles.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/Hatching.h"
#include "toolpath/LevelDepthPasses.h"
#include "toolpath/LineClearing.h"
#include "toolpath/OffsetPockets.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PathOptimiser.h"
#include "toolpath/PathOutput.h"
#include "toolpath/PathParams.h"
#include "toolpath/PieceLinking.h"
#include "toolpath/ToolTable.h"






namespace quor {

namespace {

constexpr u8 kLrLine = 10, kLrMove = 11, kLrPoint = 12;
constexpr i32 kLrBlock = 5000;
constexpr i32 kLrInfoBackground = 261, kLrInfoText = 274;
constexpr i32 kLrAngleByte = 67;
constexpr i32 kLrViewValueByte = 13, kLrViewFlagByte = 2723;

const char* const kAr1 = "VekAR1.TMP";
const char* const kAr2 = "VekAR2.TMP";
const char* const kAr3 = "VekAR3.TMP";
const char* const kAr4 = "VekAR4.TMP";
const char* const kAr8 = "VekAR8.TMP";
const char* const kAr10 = "VekAR10.TMP";
const char* const kAr11 = "VekAR11.TMP";
const char* const kAr12 = "VekAR12.TMP";
const char* const kQ2r0 = "VekQ2R0.Q2R";
const char* const kQ2r1 = "VekQ2R1.Q2R";

// Rewriting creates the file or cuts it to nothing, so records of an earlier level or run cannot
// remain in it.
void LrEmpty(const std::string& name) {
    TFile f;
    GuardedRewrite(f, name, 13);
    if (f.IsOpen()) GuardedClose(f);
}

i32 LrRecordCount(const std::string& name) { return i32(ReadWholeFile(name).size()); }

bool LrClip(const std::string& source, const std::string& target, const TExtent2D& box) {
    return ClipVectorFile(source, target, 0, box.min.x, box.min.y, box.max.x, box.max.y, 0.0f, 0.0f);
}

// The negated cut height SliceReliefToBitmap takes: absolute heights, or
// the depth below the relief's top.
f32 LrSliceLevel(const TReliefHeader& h, f32 cutZ, bool absolute) {
    if (absolute) return -cutZ;
    // With zmax 1000, dz 0.01 and cutZ 3 this gives -(3 - 10) = 7, the depth below the top; z0
    // plays no part in this branch.
    return -(cutZ - f32(h.zmax) * h.dz);
}

}  // namespace

void ShowRoughingLevel(i32 i, i32 n, f32 levelZ) {
    // The strip cleared first: the text is drawn without a box of its own,
    // and a shorter one would leave the last one's digits standing.
    KernelInfoLine(-1,
                   MessageText(kMsgRoughingLevel, -15) + " " + std::to_string(i) + "/" + std::to_string(n) +
                       FormatReal(9, 3, levelZ) + "mm",
                   kLrInfoBackground, kLrInfoText);
}

// The inner box lies inside the level extent on purpose: ClampContoursToBox puts overshooting
// contour points exactly on the extent's border, and clipping to the inner box then removes the
// pieces that run along it. With min y 0 and dy 0.1, outer starts at -0.17 and inner at 0.17.
void LevelRoughingBoxes(const TExtent3D& e, f32 dy, TExtent2D& outer, TExtent2D& inner) {
    const f32 t = kRoughingBoxTolerance;
    outer.min.x = e.min.x - t;
    outer.max.x = e.max.x + t;
    outer.min.y = e.min.y - t - 1.5f * dy;
    outer.max.y = e.max.y + t;
    inner.min.x = e.min.x + t;
    inner.max.x = e.max.x - t;
    inner.min.y = e.min.y + t + 1.5f * dy;
    inner.max.y = e.max.y - t;
    outer.min.kind = inner.min.kind = 1;
    outer.max.kind = inner.max.kind = 5;
}

// Works block by block in the same file, so it needs no second file. 12000 records go as 5000,
// 5000 and 2000; with exactly 10000, a third read returns nothing and ends the loop.
bool ClampContoursToBox(const std::string& name, const TExtent2D& box) {
    TFile f;
    GuardedReset(f, name, 13, 2);
    if (!f.IsOpen()) return false;
    std::vector<TVectorRecord> block(kLrBlock);
    i32 at = 0;
    bool ok = true;
    for (;;) {
        sys::Seek(f, at);
        (void)IOResult();
        i32 done = 0;
        GuardedBlockRead(f, block.data(), kLrBlock, done);
        if (done <= 0) break;
        for (i32 k = 0; k < done; ++k) {
            TVectorRecord& r = block[std::size_t(k)];
            if (r.kind == kLrLine || r.kind == kLrMove || r.kind == kLrPoint) {
                const f32 x = r.x, y = r.y;
                // std::clamp needs min not above max on both axes, so the box has to be passed in
                // order.
                r.x = std::clamp(x, f32(box.min.x), f32(box.max.x));
                r.y = std::clamp(y, f32(box.min.y), f32(box.max.y));
            }
        }
        // Reading moved the position past the block; without going back, the clamped records would
        // land on the next block.
        sys::Seek(f, at);
        (void)IOResult();
        i32 written = 0;
        GuardedBlockWrite(f, block.data(), done, written);
        if (written != done) {
            ok = false;
            break;
        }
        at += done;
        if (done < kLrBlock) break;
    }
    GuardedClose(f);
    return ok;
}

// The clip drops what lies on the border of the extent, so only true relief outlines are milled.
// The tagged copy goes back into VekAR2.TMP, where RoughOneLevel expects it.
void LevelContourPasses(TLevelRoughingRun& run) {
    LrClip(kAr2, kAr3, run.inner);
    CopyContoursTagged(kAr3, kAr2, true, run.colour, run.levelZ);
}

// The traced contours are needed three times: whole in VekAR11 for the boundary, clipped in
// VekAR10 for the offset loop, and whole in VekAR1 for linking. The rename has to follow the two
// copies, which still read VekAR2, and it frees that name for the result.
void LevelOffsetPasses(TLevelRoughingRun& run) {
    TransferVectorFile(kAr2, kAr11, kTransferReplace, -1);
    LrClip(kAr2, kAr10, run.inner);
    GuardedRename(kAr2, kAr1);
    TPathParams params = ReadPathParams();
    // The rings run in the free area between the frame and the level's
    // contours: the frame turns against the contours, the rings go to the
    // side away from them.
    const u8 contoursCcw = LeftmostContourIsCcw(kAr11) ? 1 : 0;
    params.GL = contoursCcw;
    AppendBoundary(kAr11, kAr12, run.frameFile, run.outer, contoursCcw, run.colour);
    LrEmpty(kAr8);
    OffsetPassLoop(kAr10, 3, run.colour, params, run.toolWidth);
    LrEmpty(kAr3);
    LinkPathPieces(kAr10, kAr3, kAr1, 0, 0, run.colour, 2.0f * run.toolWidth);
    CopyContoursTagged(kAr3, kAr2, true, run.colour, run.levelZ);
}

// Hatches across the outer box, so the lines reach past the extent, and then trims them to the
// inner box. VekAR2 keeps the contours until the last step, because both the boundary passes and
// the linking still read them.
void LevelHatchPasses(TLevelRoughingRun& run) {
    TransferVectorFile(kAr2, kQ2r0, kTransferReplace, -1);
    THatchParams p{};
    p.x0 = run.outer.min.x;
    p.x1 = run.outer.max.x;
    p.y1 = run.outer.max.y;
    p.y0 = run.outer.min.y;
    p.spacing = run.toolWidth;
    p.inset = run.toolWidth / 4.0f;
    p.angle = f32(f64(run.hatchAngle) * kPi / 180.0);
    p.boundsFromData = run.cutResult == 0 ? 1 : 0;
    p.linkSegments = 1;
    p.blockWise = 0;
    u8 error = 0;
    HatchQ2R(kQ2r0, kQ2r1, run.colour, p, error);
    if (error != 0) {
        // Hatching error 1 becomes 21, which keeps it apart from the 1 used for a level without
        // contours or a stopped run.
        CamError = i32(error) + 20;
        return;
    }
    TransferVectorFile(kQ2r1, kAr4, kTransferReplace, -1);
    LrClip(kAr4, kAr3, run.inner);
    // The outlines join the hatch lines before linking, so that both are linked in one go.
    if (run.passBoundary) {
        LrClip(kAr2, kAr4, run.inner);
        const std::vector<TVectorRecord> more = ReadWholeFile(kAr4);
        if (!more.empty()) AppendRecordsToFile(kAr3, more.data(), i32(more.size()));
    }
    // Too little is left to link. VekAR2 must be emptied here, since it still holds the contours
    // and RoughOneLevel would append them as passes.
    if (LrRecordCount(kAr3) < 4) {
        LrEmpty(kAr2);
        return;
    }
    LrEmpty(kAr4);
    LinkPathPieces(kAr3, kAr4, kAr2, 1, 0, run.colour, 2.0f * run.toolWidth);
    CopyContoursTagged(kAr4, kAr2, true, run.colour, run.levelZ);
}

// An unreadable header gives cutResult -1. That, a refused slice or a raster of at most 3 rows
// skips the level without an error, and the run goes on.
void RoughOneLevel(TLevelRoughingRun& run) {
    TReliefHeader h{};
    run.cutResult = ReadReliefHeaderFile(kRoughingRelief, h)
                        ? SliceReliefToBitmap(kRoughingRelief, ScanRasterPath(), run.absolute, LrSliceLevel(h, run.cutZ, run.absolute))
                        : -1;
    if (run.cutResult >= 0 && ScanDataPresent() && ScanHeight > 3) {
        // The set area grows by one pixel: the passes keep clear of it.
        ErodeScanBitmap();
        // The contours lie where the slice's own header puts them.
        TraceSliceContours(h, kAr2, h.x0 - h.dx, h.y0 - 2.0f * h.dy);
        if (CamError <= 0) {
            TExtent2D box{};
            box.min = TQ2RRecord{1, run.extent.min.x, run.extent.min.y};
            box.max = TQ2RRecord{5, run.extent.max.x, run.extent.max.y};
            ClampContoursToBox(kAr2, box);
            // The plain contour strategy mills the outlines themselves, so they stay as traced;
            // the others get them simplified with a quarter of the pixel width, 0.05 at dx 0.2.
            if (run.strategy != kLevelContours) OptimisePathScaled(kAr2, h.dx / 4.0f);
            // Code 1 is a signal within this function: it skips the strategy and is set back to 0
            // below. A 1 raised later, inside a strategy, is not cleared and ends the run.
            if (LrRecordCount(kAr2) < 4) CamError = 1;
        }
        if (CamError <= 0) {
            if (run.strategy == kLevelOffsets) LevelOffsetPasses(run);
            else if (run.strategy == kLevelHatching) LevelHatchPasses(run);
            else LevelContourPasses(run);
            if (CamError <= 0) {
                LrEmpty(kAr3);
                SmoothCorners(kAr2, kAr3, 5, run.toolWidth / 2.0f);
                AppendDepthPasses(kAr3, run.stageFile, run.offsetPerLevel, run.levelZ, run.lowerZ);
            }
        } else if (CamError == 1) {
            // No contour at this level: the next one follows.
            CamError = 0;
        }
    }
    // Reached by skipped levels as well, so no slice outlives its level.
    GuardedDeleteFile(ScanRasterPath());
}

i32 ReliefLevelRoughing(const std::string& stageFile, bool passBoundary, TLevelStrategy strategy, i16 colour,
                        const TReliefHeader& header, const TExtent3D& levelExtent, i32 levelCount, f32 allowance,
                        f32 hatchAngle, f32 toolWidth, bool absolute, const std::string& frameFile,
                        const TLevelDepths& depths) {
    TLevelRoughingRun run;
    run.absolute = absolute;
    run.frameFile = frameFile;
    run.stageFile = stageFile;
    run.passBoundary = passBoundary;
    run.strategy = strategy;
    run.colour = colour;
    run.header = header;
    run.extent = levelExtent;
    // The levels then start at 0 and not at the lowest point: an extent of 2 to 10 in 5 levels
    // gets steps of 2, not 1.6.
    if (run.extent.min.value > 0.0f) run.extent.min.value = 0.0f;
    run.hatchAngle = hatchAngle;
    run.toolWidth = toolWidth;
    LevelRoughingBoxes(run.extent, header.dy, run.outer, run.inner);
    // More levels than the limit give coarser steps; the whole height is still covered.
    const i32 n = std::min(levelCount, kRoughingMaxLevels);
    const f32 minZ = run.extent.min.value, maxZ = run.extent.max.value;
    const f32 step = n > 0 ? (maxZ - minZ) / f32(n) : 0.0f;
    // Written as a negation so that NaN is caught too. Nothing has been touched yet, neither
    // CamError nor a file.
    if (!(step > 0.0f) || !std::isfinite(step)) return 0;
    // The sideways run of a wall at the set angle over one level: a step of 2 gives 2 at 45
    // degrees and about 1.15 at 60.
    run.offsetPerLevel = f32(f64(step) / f64(SafeTan(f64(ReliefAngleSetting()) * kPi / 180.0)));
    if (!std::isfinite(run.offsetPerLevel)) run.offsetPerLevel = 0.0f;
    CamError = 0;
    if (colour >= 0) KernelInfoLine(0, {}, 0, 0);
    {
        // The braces limit the keep to the loop, so the user's raster is back before an error is
        // reported.
        TScanRasterKeep keep;
        for (i32 i = 1; i <= n; ++i) {
            // From 0 to 10 in 4 levels, levelZ runs 2.5, 5, 7.5, 10 and lowerZ 0, 2.5, 5, 7.5.
            run.lowerZ = i == 1 ? std::min(minZ, 0.0f) : f32(i - 1) * step + minZ;
            run.levelZ = f32(i) * step + minZ;
            bool last = i == n;
            // Rounding in i * step could miss maxZ slightly; the last level is set to it exactly,
            // and a level that gets there early ends the run.
            if (last || run.levelZ >= maxZ) {
                run.levelZ = maxZ;
                last = true;
            }
            f32 cut = std::min(run.levelZ + allowance, maxZ);
            // levelZ equals maxZ by now, so the halfway term is maxZ as well and the cut lands at
            // maxZ - dz. The allowance has no effect on this cut.
            if (last && depths.halfwayLastCut)
                cut = std::min(0.5f * (run.levelZ + maxZ), maxZ - header.dz);
            // A depth of 5 below a topHeight of 12 is cut at height 7. With absolute, LrSliceLevel
            // negates once more, so the slice gets the cut value itself.
            run.cutZ = !depths.depths ? cut : absolute ? -cut : depths.topHeight - cut;
            if (colour >= 0) ShowRoughingLevel(i, n, run.levelZ);
            RoughOneLevel(run);
            // Leaving before the Esc question means that a run whose last level is done cannot be
            // marked as stopped.
            if (last || CamError > 0) break;
            if (ReliefEscPressed()) {
                // Stopped between levels: the run is not whole.
                CamError = 1;
                break;
            }
        }
    }
    if (colour >= 0) KernelInfoLine(1, {}, 0, 0);
    // Taken before reporting, so the returned code does not depend on what reporting does to
    // CamError.
    const i32 error = CamError;
    ReportCamError();
    GuardedDeleteFile(kQ2r0);
    GuardedDeleteFile(kQ2r1);
    LrEmpty(kAr2);
    return error;
}

bool StartStagePathFile(i32 n, i32 toolSlot) {
    TToolRecord tool{};
    GetTool(tool, toolSlot);
    return StartStagePathFile(n, tool);
}

bool StartStagePathFile(i32 n, const TToolRecord& tool) {
    TPathHeader header{};
    BuildPathHeader(u16(n), tool, header, 40.0f);
    TFile f;
    GuardedRewrite(f, PLayerTmpName(n), 13);
    if (!f.IsOpen()) return false;
    // Stays 0 if nothing is written, so a failed or partial header returns false.
    i32 done = 0;
    GuardedBlockWrite(f, header.rec, 12, done);
    GuardedClose(f);
    return done == 12;
}

f32 PercentOfSum(f32 p, f32 b, f32 c) { return (c + b) * p / 100.0f; }

// With b 0.5 and c 0.2, both values grow by 1.0 for kind 1 and by 0.5 for kind 2.
void AddToolAllowance(f32& value1, f32& value2, i32 toolKind, f32 b, f32 c) {
    const f32 m = std::max(b, c);
    const f32 grow = toolKind < 2 ? 2.0f * m : m;
    value1 += grow;
    value2 += grow;
}

void ReportReliefResult(u8 result) {
    if (result == 1) ShowErrorNumber(kMsgReliefWriteStopped);
    else if (result >= 2 && result <= 4) ShowErrorNumber(kMsgReliefRefused);
}

// Reads the record, changes two places and writes it back, so the other bytes survive. Each change
// is made only if the stored record reaches that far: 17 bytes for the value, 2724 for the mark.
// The value is copied bytewise because byte 13 is not aligned for an f32.
void SetMillingTopZ(f32 value) {
    std::vector<u8> record(std::size_t(kReliefViewRecordBytes), 0);
    const i32 size = std::min(kReliefViewRecordBytes, ParamRecordSize(kReliefViewRecord));
    ReadParamRecord(kReliefViewRecord, record.data(), size);
    if (size >= kLrViewValueByte + 4) std::memcpy(record.data() + kLrViewValueByte, &value, 4);
    if (size > kLrViewFlagByte) record[std::size_t(kLrViewFlagByte)] = 1;
    WriteParamRecord(kReliefViewRecord, record.data(), size);
}

void ClearMillingMark() {
    std::vector<u8> record(std::size_t(kReliefViewRecordBytes), 0);
    const i32 size = std::min(kReliefViewRecordBytes, ParamRecordSize(kReliefViewRecord));
    // A record too short to hold the mark has nothing to clear and is not rewritten.
    if (size <= kLrViewFlagByte) return;
    ReadParamRecord(kReliefViewRecord, record.data(), size);
    record[std::size_t(kLrViewFlagByte)] = 0;
    WriteParamRecord(kReliefViewRecord, record.data(), size);
}

f32 ReliefAngleSetting() { return ReadParamFloat(0, kLrAngleByte); }

}  // namespace quor
