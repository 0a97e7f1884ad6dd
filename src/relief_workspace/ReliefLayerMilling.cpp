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
#include "toolpath/CamErrors.h"

namespace quor {

namespace {

constexpr i32 kLayerRecord0Bytes = 165;
constexpr u8 kLayerToolKind = 2;

bool LayerStageSwitch(char c) { return c == 'J' || c == 'N'; }

std::vector<u8> LayerRecord0() {
    std::vector<u8> r(std::size_t(kLayerRecord0Bytes), 0);
    const i32 size = std::min(kLayerRecord0Bytes, ParamRecordSize(0));
    if (size > 0) ReadParamRecord(0, r.data(), size);
    return r;
}

// A run that did not end: nothing of it may reach the machine.
void DiscardLayerPaths() {
    const i16 keep = ReliefIoState;
    GuardedDeleteFile(PLayerTmpName(0));
    ClearMillingMark();
    ReliefIoState = keep;
}

}  // namespace

void BoundLayerStage(TReliefStage& s) {
    // Packed fields: read into values, clamped, written back.
    const i16 step = s.stepPercent, layers = s.layers;
    const f32 angle = s.pathAngle, allowance = s.allowance;
    s.stepPercent = std::clamp<i16>(step, kLayerStepMin, kLayerStepMax);
    s.layers = std::clamp<i16>(layers, kLayerCountMin, kLayerCountMax);
    s.pathAngle = std::isfinite(angle) ? std::clamp(angle, -kLayerAngleLimit, kLayerAngleLimit) : 0.0f;
    s.allowance = std::isfinite(allowance) ? std::clamp(allowance, 0.0f, kLayerAllowanceMax) : 0.5f;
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
    if (v < kLayerResolutionMin || v > kLayerResolutionMax) return kLayerResolutionDefault;
    return v;
}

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

f32 LayerSideAllowance(f32 a) { return a <= 0.2f ? a : 0.2f + (a - 0.2f) * 0.25f; }

f32 LayerCellSize(i16 choice, f32 step, bool outlines) {
    static constexpr f32 kRough[5] = {32, 16, 10, 6, 4};
    static constexpr f32 kOutline[5] = {64, 32, 16, 8, 4};
    if (choice <= 1 || choice > kLayerResolutionMax) return 0.0f;
    return step / (outlines ? kOutline : kRough)[choice - 2];
}

void WidenToolByCell(TToolRecord& tool, f32 dx, f32 dy) { WidenToolByStep(tool, kLayerToolKind, dx, dy); }

void BackUpMillingRelief() { GuardedRename(kLayerReliefFile, kLayerBackupFile); }

i32 ClearReliefInLayers(const std::string& output, bool outline, char mode, const TReliefHeader& header,
                        const TExtent3D& extent, i32 layers, f32 allowance, f32 lineAngle, f32 stepover,
                        bool absolute, f32 topHeight, bool halfwayLastCut) {
    TLevelRoughingRun run;
    run.absolute = absolute;
    run.stageFile = output;
    run.passBoundary = outline;
    run.strategy = TLevelStrategy(mode);
    run.colour = 0;
    run.header = header;
    run.extent = extent;
    run.hatchAngle = lineAngle;
    run.toolWidth = stepover;
    LevelRoughingBoxes(run.extent, header.dy, run.outer, run.inner);
    const f32 topDepth = extent.min.value, bottom = extent.max.value;
    const f32 top = std::min(topDepth, 0.0f);
    const i32 n = std::min(layers, kRoughingMaxLevels);
    const f32 step = n > 0 ? (bottom - top) / f32(n) : 0.0f;
    if (!(step > 0.0f) || !std::isfinite(step)) return 0;
    run.offsetPerLevel = f32(f64(step) / std::tan(f64(ReliefAngleSetting()) * kDegToRad));
    if (!std::isfinite(run.offsetPerLevel)) run.offsetPerLevel = 0.0f;
    // The slices are taken at heights: below Z 0 in the Z mode, else below
    // the relief's top.
    auto height = [&](f32 depth) { return absolute ? -depth : topHeight - depth; };
    CamError = 0;
    {
        TScanRasterKeep keep;
        for (i32 i = 1; i <= n; ++i) {
            const bool last = i == n;
            const f32 depth = last ? bottom : top + f32(i) * step;
            f32 cut = std::min(depth + allowance, bottom);
            if (last && halfwayLastCut) cut = std::min(0.5f * (depth + bottom), bottom - header.dz);
            // The passes lie at their depth (the stage files' Z, downwards);
            // the slice is taken at the cut's height.
            run.levelZ = depth;
            run.cutZ = height(cut);
            run.lowerZ = top + f32(i - 1) * step;
            ShowRoughingLevel(i, n, depth);
            RoughOneLevel(run);
            if (CamError > 0) break;
            if (!last && ReliefEscPressed()) {
                // Stopped between layers: the run is not whole.
                CamError = 1;
                break;
            }
        }
    }
    KernelInfoLine(1, {}, 0, 0);
    const i32 error = CamError;
    ReportCamError();
    const i16 keep = ReliefIoState;
    GuardedDeleteFile("VekQ2R0.Q2R");
    GuardedDeleteFile("VekQ2R1.Q2R");
    WriteContourRecords("VekAR2.TMP", {}, false);
    ReliefIoState = keep;
    return error;
}

i32 OutlineReliefByLayers(const std::string& output, f32 stepover, f32 lineAngle, const TReliefHeader& header,
                          const TExtent3D& extent, i32 layers, bool absolute, f32 topHeight) {
    return ClearReliefInLayers(output, false, kLevelContours, header, extent, layers, 0.0f, lineAngle, stepover,
                               absolute, topHeight, true);
}

void LayerZRange(TExtent3D& e, bool zMode) {
    const f32 lo = e.min.value, hi = e.max.value;
    if (zMode) {
        e.min.value = -hi;
        e.max.value = -lo;
    } else {
        e.min.value = 0.0f;
        e.max.value = hi - lo;
    }
}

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
        tool.FrS += LayerSideAllowance(s.allowance);
        cell = LayerCellSize(job.resolution, PercentOfSum(percent, tool.FrS, corner), false);
    }
    ReduceWorkReliefForStep(cell);
    TReliefHeader reduced{};
    if (ReliefIoState == 0 && !ReadReducedReliefHeader(reduced) && ReliefIoState == 0) ReliefIoState = 2;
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
        extent.min.x -= w;
        extent.min.y -= w;
        extent.max.x += w;
        extent.max.y += w;
    }
    TReliefHeader envelope{};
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
        error = ClearReliefInLayers(PLayerTmpName(0), s.addOutline == 'J', s.clearingMode == 'J' ? kLevelOffsets : kLevelHatching,
                                    envelope, extent, s.layers, s.allowance, s.pathAngle,
                                    PercentOfSum(percent, storedTip + d, corner), job.absolute, job.topHeight);
    }
    if (error > 0) {
        DiscardLayerPaths();
        return error;
    }
    SetMillingTopZ(job.topZ);
    return 0;
}

}  // namespace quor
