/*
 * Turns the working relief into layer paths in PLayer0.TMP, with RunLayerJob as the driver and the
 * other functions as its steps or as the dialogs' access to the settings. RELAR1.TMR holds in turn
 * the reduced relief, the tool envelope and, when widened, the envelope with its border; the
 * layers are sliced from whatever it holds last. The relief steps share ReliefIoState: once it is
 * nonzero the following steps are skipped, so their order matters. A final pass lifts the paths
 * against the unreduced relief in CurrentReliefFile.
 */
#include "relief_workspace/ReliefLayerMilling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefExtract.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefReduction.h"
#include "relief/ReliefSlices.h"
#include "relief/ToolEnvelope.h"
#include "relief/ToolHeights.h"
#include "clearing/PathSampling.h"
#include "foundation/files/WorkFileNames.h"
#include "toolpath/CamErrors.h"

namespace quor {

namespace {

constexpr i32 kLayerRecord0Bytes = 165;
// Record 0's path tolerance (mm): the f32 at 99.
constexpr i32 kLayerToleranceByte = 99;
constexpr f32 kLayerToleranceDefault = 0.01f;
// The tool's header records at the start of the stage file.
constexpr i64 kLayerPathHeaderRecords = 12;
constexpr u8 kLayerToolKind = 2;

bool LayerStageSwitch(char c) { return c == 'J' || c == 'N'; }

// The buffer has its full size even when the stored record is shorter, so fixed offsets can be
// read without a length check; the bytes not stored read as 0.
std::vector<u8> LayerRecord0() {
    std::vector<u8> r(std::size_t(kLayerRecord0Bytes), 0);
    const i32 size = std::min(kLayerRecord0Bytes, ParamRecordSize(0));
    if (size > 0) ReadParamRecord(0, r.data(), size);
    return r;
}

// A run that did not end: nothing of it may reach the machine.
void DiscardLayerPaths() {
    // The delete may set ReliefIoState itself. The earlier value is put back because RunLayerJob's
    // last failure branch takes its result only after this call.
    const i16 keep = ReliefIoState;
    GuardedDeleteFile(PLayerTmpName(0));
    ClearMillingMark();
    ReliefIoState = keep;
}

f32 LayerPathTolerance() {
    const f32 t = ReadParamFloat(0, kLayerToleranceByte);
    return std::isfinite(t) && t > 0.0f ? t : kLayerToleranceDefault;
}

// The layers, cut from the envelope's slices, keep the allowance above the
// relief as made along every move: the working relief's exact heights of
// the tool as it is (not widened) lift what would dip below them.
bool LiftLayerPaths(const TLayerJob& job, f32 allowance) {
    TToolHeights exact;
    if (!LoadToolHeights(CurrentReliefFile, job.tool.FrS, job.tool.FWi, job.tool.FrK, job.tool.SnR, exact)) return false;
    // The layers' depths count from Z 0 (z0 included) in the Z mode, else
    // from the relief's top.
    const f64 reference = job.absolute ? -exact.z0 : f64(job.topHeight);
    return LiftPathFileAboveRelief(PLayerTmpName(0), kLayerPathHeaderRecords, exact, reference, allowance,
                                   LayerPathTolerance());
}

}  // namespace

void BoundLayerStage(TReliefStage& s) {
    // Packed fields: read into values, clamped, written back.
    const i16 step = s.stepPercent, layers = s.layers;
    const f32 angle = s.pathAngle, allowance = s.allowance;
    s.stepPercent = std::clamp<i16>(step, kLayerStepMin, kLayerStepMax);
    s.layers = std::clamp<i16>(layers, kLayerCountMin, kLayerCountMax);
    // The finite test comes first because std::clamp gives no dependable bound for NaN. An
    // infinite angle thus becomes 0, not the limit.
    s.pathAngle = std::isfinite(angle) ? std::clamp(angle, -kLayerAngleLimit, kLayerAngleLimit) : 0.0f;
    s.allowance = std::isfinite(allowance) ? std::clamp(allowance, 0.0f, kLayerAllowanceMax) : 0.5f;
    // Only the capitals J and N count; a lower-case j falls to the default like any other
    // character.
    if (!LayerStageSwitch(s.widenArea)) s.widenArea = 'N';
    if (!LayerStageSwitch(s.addOutline)) s.addOutline = 'J';
    if (!LayerStageSwitch(s.clearingMode)) s.clearingMode = 'N';
}

f32 LayerSlopeAngle() {
    const f32 a = ReadParamFloat(0, kLayerSlopeByte);
    if (!std::isfinite(a)) return kLayerSlopeDefault;
    return std::clamp(a, kLayerSlopeMin, kLayerSlopeMax);
}

i16 LayerResolutionChoice() {
    const std::vector<u8> r = LayerRecord0();
    i16 v = 0;
    std::memcpy(&v, r.data() + kLayerResolutionByte, 2);
    // Out of range gives the default, not the nearest limit: 9 becomes 3, not 6. A record too
    // short to hold the field reads as 0 and gives 3 as well.
    if (v < kLayerResolutionMin || v > kLayerResolutionMax) return kLayerResolutionDefault;
    return v;
}

// Reads the record, changes two fields and writes it back, so the other bytes read keep their
// values. A record under 91 bytes cannot hold the resolution and is left untouched. The values are
// stored unbounded; the two loaders limit them.
void SaveLayerOptions(f32 slope, i16 resolution) {
    std::vector<u8> r = LayerRecord0();
    const i32 size = std::min(kLayerRecord0Bytes, ParamRecordSize(0));
    if (size < kLayerResolutionByte + 2) return;
    std::memcpy(r.data() + kLayerSlopeByte, &slope, 4);
    std::memcpy(r.data() + kLayerResolutionByte, &resolution, 2);
    WriteParamRecord(0, r.data(), size);
}

bool LayerToolUsable(i16 slot, const TToolRecord& tool) {
    if (slot < 0 || slot > kLayerToolMax) return false;
    const f32 tip = tool.FrS, corner = tool.FrK, feed = tool.VXY, plunge = tool.EVZ;
    return (tip > 0.0f || corner > 0.0f) && feed > 0.0f && plunge > 0.0f && tool.WSt != 0;
}

// Both branches give 0.2 at 0.2, so the curve has no jump. An allowance of 1.0 widens the tip by
// 0.2 + 0.8 * 0.25 = 0.4.
f32 LayerSideAllowance(f32 a) { return a <= 0.2f ? a : 0.2f + (a - 0.2f) * 0.25f; }

f32 LayerCellSize(i16 choice, f32 step, bool outlines) {
    static constexpr f32 kRough[5] = {32, 16, 10, 6, 4};
    static constexpr f32 kOutline[5] = {64, 32, 16, 8, 4};
    if (choice <= 1 || choice > kLayerResolutionMax) return 0.0f;
    // Choices 2 to 6 map to entries 0 to 4. A step of 3.2 with choice 3 gives a cell of 3.2 / 16 =
    // 0.2 for roughing and 3.2 / 32 = 0.1 for outlines.
    return step / (outlines ? kOutline : kRough)[choice - 2];
}

void WidenToolByCell(TToolRecord& tool, f32 dx, f32 dy) { WidenToolByStep(tool, kLayerToolKind, dx, dy); }

void BackUpMillingRelief() { GuardedRename(kLayerReliefFile, kLayerBackupFile); }

i32 ClearReliefInLayers(const std::string& output, bool outline, char mode, const TReliefHeader& header,
                        const TExtent3D& extent, i32 layers, f32 allowance, f32 lineAngle, f32 stepover,
                        bool absolute, f32 topHeight, bool halfwayLastCut) {
    // The one layer loop of the relief roughing, with its levels read as
    // depths below the top; its hatch lines and passes in colour 0.
    TLevelDepths depths;
    depths.depths = true;
    depths.topHeight = topHeight;
    depths.halfwayLastCut = halfwayLastCut;
    // The strategy travels as a char and is cast back here, so the kLevel values that callers pass
    // must fit in one.
    return ReliefLevelRoughing(output, outline, TLevelStrategy(mode), 0, header, extent, layers, allowance, lineAngle,
                               stepover, absolute, {}, depths);
}

i32 OutlineReliefByLayers(const std::string& output, f32 stepover, f32 lineAngle, const TReliefHeader& header,
                          const TExtent3D& extent, i32 layers, bool absolute, f32 topHeight) {
    return ClearReliefInLayers(output, false, kLevelContours, header, extent, layers, 0.0f, lineAngle, stepover,
                               absolute, topHeight, true);
}

void LayerZRange(TExtent3D& e, bool zMode) {
    // Both ends are read before either is written, as the Z mode swaps them. Heights -10 to 2
    // become depths -2 to 10 in the Z mode, else 0 to 12.
    const f32 lo = e.min.value, hi = e.max.value;
    if (zMode) {
        e.min.value = -hi;
        e.max.value = -lo;
    } else {
        e.min.value = 0.0f;
        e.max.value = hi - lo;
    }
}

// Relief failures are reported here and return 100 plus a code; an error of the layer engine is
// returned as it is, without a report.
i32 RunLayerJob(const TLayerJob& job) {
    CamError = 0;
    ReliefIoState = 0;
    TReliefStage s = job.stage;
    BoundLayerStage(s);
    TToolRecord tool = job.tool;
    const f32 storedTip = tool.FrS, corner = tool.FrK;
    const f32 percent = f32(s.stepPercent);
    f32 cell = 0.0f;
    if (job.outlines) {
        cell = LayerCellSize(job.resolution, PercentOfSum(percent, storedTip, corner), true);
    } else {
        // The tip grows in two steps, as the cell is known only after the reduction. With FrS 3,
        // allowance 1.0 and a cell of 0.1 it becomes 3.4, then 3.5 for the envelope.
        tool.FrS += LayerSideAllowance(s.allowance);
        cell = LayerCellSize(job.resolution, PercentOfSum(percent, tool.FrS, corner), false);
    }
    ReduceWorkReliefForStep(cell);
    TReliefHeader reduced{};
    // A failed header read that left no code of its own is given one, otherwise the steps below
    // would run on an empty header.
    if (ReliefIoState == 0 && !ReadReducedReliefHeader(reduced) && ReliefIoState == 0) ReliefIoState = 2;
    // The envelope reads the .BAK and writes the .TMR, so the reduced relief must be moved aside
    // first.
    if (ReliefIoState == 0) BackUpMillingRelief();
    f32 d = 0.0f;
    if (ReliefIoState == 0 && !job.outlines) {
        const f32 dx = reduced.dx, dy = reduced.dy;
        d = std::max(dx, dy);
        WidenToolByCell(tool, dx, dy);
    }
    if (ReliefIoState == 0)
        ToolEnvelopeRelief(kLayerBackupFile, kLayerReliefFile, kLayerToolKind, tool.FrS, tool.FWi, tool.FrK, tool.SnR);
    const u8 result = TakeReliefResult();
    if (result != 0) {
        DiscardLayerPaths();
        ReportReliefResult(result);
        return 100 + result;
    }
    // Widened by the cutter: a border of the cutter's width that repeats the
    // edge heights, and the extent as much larger on every side.
    TExtent3D extent = job.extent;
    if (!job.outlines && s.widenArea == 'J') {
        TToolRecord wide = tool;
        // The width is that of the tool already widened by allowance and cell. The .BAK can be
        // overwritten now, since the envelope has been built from it.
        const f32 w = ToolWidthAtDepth(wide);
        AddReliefBorder(kLayerReliefFile, kLayerBackupFile, 'J', w, 0.0f);
        if (ReliefIoState == 0 && CopyReliefFile(kLayerBackupFile, kLayerReliefFile) && ReliefIoState == 0)
            ReliefIoState = 1011;
        const u8 widened = TakeReliefResult();
        if (widened != 0) {
            DiscardLayerPaths();
            ReportReliefResult(widened);
            return 100 + widened;
        }
        // Only x and y grow, as the border adds no new heights: with w = 6, 0 to 100 becomes -6 to
        // 106.
        extent.min.x -= w;
        extent.min.y -= w;
        extent.max.x += w;
        extent.max.y += w;
    }
    TReliefHeader envelope{};
    // Read again because the border may have changed the grid; the path file is started only when
    // this succeeds.
    if (!ReadReliefHeaderFile(kLayerReliefFile, envelope) || !StartStagePathFile(0, job.toolSlot)) {
        DiscardLayerPaths();
        ReportReliefResult(4);
        return 104;
    }
    ReliefIoState = 0;
    i32 error = 0;
    if (job.outlines) {
        error = OutlineReliefByLayers(PLayerTmpName(0), PercentOfSum(percent, storedTip, corner), s.pathAngle, envelope,
                                      extent, s.layers, job.absolute, job.topHeight);
    } else {
        // The step-over counts the stored tip plus one cell, without the side allowance: 3.1 in
        // the example above, not 3.5.
        error = ClearReliefInLayers(PLayerTmpName(0), s.addOutline == 'J', s.clearingMode == 'J' ? kLevelOffsets : kLevelHatching,
                                    envelope, extent, s.layers, s.allowance, s.pathAngle,
                                    PercentOfSum(percent, storedTip + d, corner), job.absolute, job.topHeight);
    }
    if (error > 0) {
        DiscardLayerPaths();
        return error;
    }
    // Cleared so that a code found after the lift comes from the lift alone.
    ReliefIoState = 0;
    if (!LiftLayerPaths(job, job.outlines ? 0.0f : s.allowance)) {
        DiscardLayerPaths();
        const u8 failed = TakeReliefResult();
        ReportReliefResult(failed != 0 ? failed : 4);
        return 104;
    }
    // The mark is set last, so it stands only for paths that were cut and lifted completely.
    SetMillingTopZ(job.topZ);
    return 0;
}

}  // namespace quor
