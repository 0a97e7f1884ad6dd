/*
 * Turns a stored relief into tool path files for up to three milling stages and keeps the settings
 * of those stages in parameter records. A roughing stage goes from the relief to a grid copy, from
 * the copy to the envelope of a widened tool, and from the envelope to paths; the third stage
 * builds its envelope straight from the relief. The paths are then lifted against heights computed
 * from the relief itself. The steps share ReliefIoState, where a nonzero value makes later steps
 * stand aside, and PathZSignMode, which has to be set before paths are lifted. The scratch files
 * have fixed names, so two stages cannot run at the same time.
 */
#include "relief_workspace/ReliefMilling.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "clearing/PathSampling.h"
#include "clearing/ReliefClearing.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefReduction.h"
#include "relief/ReliefRefine.h"
#include "relief/ToolEnvelope.h"
#include "relief/ToolHeights.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

// The clearing drivers and the reduction under the names the stage engines
// call them by (the same routines, the arguments in the same order).
constexpr auto& ReliefStrategyPaths = ClearReliefStage;
constexpr auto& ReliefFinishPaths = FinishReliefStage;
constexpr auto& ReliefPrePass = ReliefBoundaryPass;
constexpr auto& ReduceReliefToCell = ReduceReliefForStep;

// Record 0 and record 5 values the engines read. The path tolerance is the
// f32 at 99 that the options dialog edits (0..0.1 mm); byte 103 beside it
// is the depth-pass switch letter, and a float read there took that letter
// and the next three bytes (about 0.25 mm with the defaults).
constexpr i32 kRampAngleByte = 71, kZOffsetByte = 95, kToleranceByte = 99, kSpiralAngleByte = 82;

i16 StageClamp(i16 v, i16 lo, i16 hi) { return std::min(hi, std::max(lo, v)); }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The stage's clearing settings for the drivers.
TReliefStageParams StageParams(const TToolRecord& tool, f32 stepPercent, char letter, char side, f32 zOffset,
                               f32 rampAngle, i32 layers, f32 angle, f32 distance, f32 pathAngle,
                               const TPathParams& offsets, f32 tolerance) {
    TReliefStageParams p;
    p.direction = side;
    p.letter = letter;
    p.tipWidth = tool.FrS;
    p.radius = tool.FrK;
    p.stepPercent = stepPercent;
    // A negative allowance becomes 0 here, which is why the lift later takes p.zOffset and not the
    // raw argument.
    p.zOffset = zOffset < 0 ? 0.0f : zOffset;
    p.rampAngle = rampAngle;
    p.levelCount = std::clamp(layers, 1, 100);
    p.spiralAngleStep = angle;
    p.rounding = distance;
    // Degrees become radians at this point, 45 giving about 0.785. The spiral angle above is
    // passed on unchanged because LoadStageSettings has already converted it.
    p.hatchAngle = f32(f64(pathAngle) * kDegToRad);
    p.tolerance = tolerance;
    p.offsets = offsets;
    return p;
}

// The stage file holds the tool's twelve header records; ReliefIoState
// 1008 when it could not be written.
void StartStageFile(const TToolRecord& tool, i32 layer) {
    // An error code already present is kept, so the first cause is the one reported.
    if (!StartStagePathFile(layer, tool) && ReliefIoState == 0) ReliefIoState = kReliefIoRewrite;
}

// The state is put back after the deletes, so whatever they leave in it cannot hide the result of
// the stage.
void DeleteStageScratch() {
    const i16 keep = ReliefIoState;
    GuardedDeleteFile(kStageEnvelopeFile);
    GuardedDeleteFile(kStageCopyFile);
    ReliefIoState = keep;
}

// The exact tip heights of the stage's own cutter over the relief as made.
void LoadStageHeights(std::string_view relief, const TToolRecord& tool, TToolHeights& exact) {
    if (ReliefIoState == 0) LoadToolHeights(relief, tool.FrS, tool.FWi, tool.FrK, tool.SnR, exact);
}

// No feed move of what the stage appended to its file lies deeper than the
// exact heights plus the allowance by more than the tolerance.
void LiftStagePaths(const std::string& path, i64 first, const TToolHeights& exact, f32 allowance, f32 tolerance) {
    if (ReliefIoState != 0) return;
    // The reference depends on PathZSignMode, so the stage must set that mode before it lifts.
    const f64 reference = ToolHeightsDepthReference(exact, PathZSignMode != 0);
    if (!LiftPathFileAboveRelief(path, first, exact, reference, allowance, tolerance) && ReliefIoState == 0)
        ReliefIoState = kReliefIoBlock;
}

// The envelope of a roughing stage: a copy of the tool widened by one step
// of the copy's grid, over the copy.
void StageEnvelopeWidened(const TReliefHeader& copy, const TToolRecord& tool, u8 toolKind) {
    // Only this copy grows. The caller's tool keeps its size for the path file's tool records, the
    // stage parameters and the exact heights.
    TToolRecord wide = tool;
    WidenToolByStep(wide, toolKind, copy.dx, copy.dy);
    ToolEnvelopeRelief(kStageCopyFile, kStageEnvelopeFile, toolKind, wide.FrS, wide.FWi, wide.FrK, wide.SnR);
}

// Common engine of the first two stages; layer picks the path file. Everything that can fail on
// the relief is prepared first, so an error there returns before the stage file is started.
void MillRoughingStage(i32 layer, bool withPrePass, std::string_view relief, std::string_view boundary,
                       const TToolRecord& tool, f32 stepPercent, bool reduce, bool zSign, u8 toolKind, char letter,
                       char side, f32 prePass, f32 zOffset, f32 rampAngle, i32 layers, f32 angle, f32 distance,
                       f32 pathAngle, const TPathParams& offsets, f32 tolerance) {
    ReliefIoState = 0;
    // With reduction the cell is a quarter of the PercentOfSum value. Without it a negative cell
    // is passed, and the call is still needed because the envelope is built from the copy.
    const f32 cell = reduce ? PercentOfSum(stepPercent, tool.FrS, tool.FrK) / 4.0f : -1.0f;
    ReduceReliefToCell(relief, kStageCopyFile, cell);
    TReliefHeader copy{};
    // The widening needs the grid steps of the copy, which can differ from those of the relief.
    if (ReliefIoState == 0) ReadReliefFileHeader(kStageCopyFile, copy);
    if (ReliefIoState == 0) StageEnvelopeWidened(copy, tool, toolKind);
    TToolHeights exact;
    // Taken from the relief, not from the copy, so the lift also corrects errors that the coarser
    // grid brought in.
    LoadStageHeights(relief, tool, exact);
    if (ReliefIoState != 0) {
        DeleteStageScratch();
        return;
    }
    PathZSignMode = zSign ? 1 : 0;
    StartStageFile(tool, layer);
    // A letter outside the list leaves a stage file holding just the tool records and sets no
    // error.
    if (ReliefIoState == 0 && StageOneMillsLetter(letter)) {
        TReliefStageParams p = StageParams(tool, stepPercent, letter, side, zOffset, rampAngle, layers, angle,
                                           distance, pathAngle, offsets, tolerance);
        p.exact = &exact;
        const std::string path = PLayerTmpName(layer);
        // Counted after the tool records are written and before the pre-pass, so one lift covers
        // both passes and leaves the header alone.
        const i64 first = PathFileRecords(path);
        if (withPrePass) ReliefPrePass(kStageEnvelopeFile, path, prePass, p);
        ReliefStrategyPaths(kStageEnvelopeFile, path, boundary, p);
        LiftStagePaths(path, first, exact, p.zOffset, tolerance);
    }
    DeleteStageScratch();
}

}  // namespace

// ---- Record 25 -----------------------------------------------------------------------

void BoundReliefStage(TReliefStage& s) {
    // Bad values are treated in two ways: the step, pre-pass and layer numbers move to the nearest
    // limit, the other fields fall back to a fixed value.
    if (s.tool < -1 || s.tool > kStageToolMax) s.tool = -1;
    s.stepPercent = StageClamp(s.stepPercent, kStepPercentMin, kStepPercentMax);
    s.prePass = StageClamp(s.prePass, 0, kPrePassMax);
    s.layers = StageClamp(s.layers, kStageLayersMin, kStoredLayersMax);
    // A full turn is out of range, so 360 becomes 0 while -90 stays.
    if (!std::isfinite(s.pathAngle) || std::fabs(s.pathAngle) > 359.999f) s.pathAngle = 0;
    // The value is replaced, not clamped: 0.05 becomes 5.0, not 0.1.
    if (!std::isfinite(s.spiralDistance) || s.spiralDistance < 0.1f || s.spiralDistance > 1000.0f)
        s.spiralDistance = 5.0f;
    if (!std::isfinite(s.allowance)) s.allowance = 0.5f;
    if (!IsAsciiLetter(s.letter)) s.letter = 'B';
    if (s.side != 'A' && s.side != 'I') s.side = 'A';
}

void LoadReliefStages(TReliefStages& stages) {
    // Zeroing first gives defined contents when the record is shorter than the structure or
    // absent. Bounding then makes them usable: a zero letter becomes 'B', a zero side 'A' and a
    // zero spiral distance 5.0.
    std::memset(&stages, 0, sizeof stages);
    const i32 size = std::min<i32>(i32(sizeof stages), ParamRecordSize(kReliefStagesRecord));
    if (size > 0) ReadParamRecord(kReliefStagesRecord, &stages, size);
    for (TReliefStage& s : stages.stage) BoundReliefStage(s);
}

void SaveReliefStages(const TReliefStages& stages) {
    // The smaller of the two sizes keeps the write inside both the structure and the record. The
    // values are stored as they are, since bounding happens on loading.
    const i32 size = std::min<i32>(i32(sizeof stages), ParamRecordSize(kReliefStagesRecord));
    if (size > 0) WriteParamRecord(kReliefStagesRecord, &stages, size);
}

void ReliefStageThreeDefaults(TReliefStage& s) {
    // The highest tool number that BoundReliefStage accepts.
    s.tool = kStageToolMax;
    s.toolKind = 2;
    s.letter = 'b';
    s.side = 'A';
    s.stepPercent = 50;
    s.prePass = 0;
    s.layers = 1;
    s.fullEnvelope = 'J';
    s.widenArea = 'N';
    s.addOutline = 'J';
    s.pathAngle = 45.0f;
    s.spiralDistance = 5.0f;
    s.clearingMode = 'N';
    s.allowance = 0.5f;
    s.switch27 = 1;
    s.reduce = 1;
}

void LoadStageSettings(TStageSettings& set) {
    // With 0 as the first argument, std::max also turns a NaN into 0; an infinite value gets
    // through and is caught by the isfinite test below.
    set.zOffset = std::max(0.0f, ReadParamFloat(0, kZOffsetByte));
    set.rampAngle = ReadParamFloat(0, kRampAngleByte);
    set.tolerance = ReadParamFloat(0, kToleranceByte);
    set.angle = f32(f64(ReadParamFloat(kReliefViewRecord, kSpiralAngleByte)) * kDegToRad);
    if (!std::isfinite(set.zOffset)) set.zOffset = 0;
    // Reset first, so a short or absent record leaves the default offsets in the part not read.
    set.offsets = TPathParams{};
    const i32 size = std::min<i32>(i32(sizeof set.offsets), ParamRecordSize(7));
    if (size > 0) ReadParamRecord(7, &set.offsets, size);
}

// ---- Engines ---------------------------------------------------------------------------

void WidenToolByStep(TToolRecord& tool, u8 kind, f32 dx, f32 dy) {
    // Only the low three bits of the kind count. With dx 0.1 and dy 0.2, kind 1 adds 0.4 to SnR
    // and FrS, kind 2 adds 0.2; FWi and FrK stay.
    const f32 f = (kind & 7) <= 1 ? 2.0f : 1.0f;
    const f32 d = f * std::max(dx, dy);
    tool.SnR += d;
    tool.FrS += d;
}

// The target must not be kStageEnvelopeFile: that name holds the reduced grid in between and is
// deleted at the end, even when nothing was reduced.
void ReducedToolEnvelope(std::string_view source, std::string_view target, f32 FrS, f32 FWi, f32 FrK, f32 SnR,
                         u8 kind, bool reduce) {
    if (reduce) {
        ReduceReliefToCell(source, kStageEnvelopeFile, PercentOfSum(25.0f, FrS, FrK));
        if (ReliefIoState > 0) return;
        TReliefHeader h{};
        ReadReliefFileHeader(kStageEnvelopeFile, h);
        if (ReliefIoState == 0) {
            TToolRecord t{};
            t.FrS = FrS;
            t.FWi = FWi;
            t.FrK = FrK;
            t.SnR = SnR;
            WidenToolByStep(t, kind, h.dx, h.dy);
            ToolEnvelopeRelief(kStageEnvelopeFile, target, kind, t.FrS, t.FWi, t.FrK, t.SnR);
        }
    } else {
        ToolEnvelopeRelief(source, target, kind, FrS, FWi, FrK, SnR);
    }
    const i16 keep = ReliefIoState;
    GuardedDeleteFile(kStageEnvelopeFile);
    ReliefIoState = keep;
}

// Of the capitals, J, S and X are refused. Only the roughing engine asks; the third stage passes
// its letter on unchecked.
bool StageOneMillsLetter(char c) {
    if ((c >= 'A' && c <= 'I') || (c >= 'K' && c <= 'R') || (c >= 'T' && c <= 'W')) return true;
    switch (c) {
        case 'Y': case 'Z': case 'a': case 'b': case 'q': case 'r': case 's': case 'z': return true;
        default: return false;
    }
}

// Writes layer 2 and is the roughing stage that runs the pre-pass.
void MillStageOne(std::string_view relief, std::string_view boundary, const TToolRecord& tool, f32 stepPercent,
                  bool reduce, bool zSign, u8 toolKind, char letter, char side, f32 prePass, f32 zOffset,
                  f32 rampAngle, i32 layers, f32 angle, f32 distance, f32 pathAngle, const TPathParams& offsets,
                  f32 tolerance) {
    MillRoughingStage(2, true, relief, boundary, tool, stepPercent, reduce, zSign, toolKind, letter, side, prePass,
                      zOffset, rampAngle, layers, angle, distance, pathAngle, offsets, tolerance);
}

// Writes layer 1 without a pre-pass, hence the 0 in that argument's place.
void MillStageTwo(std::string_view relief, std::string_view boundary, const TToolRecord& tool, f32 stepPercent,
                  bool reduce, bool zSign, u8 toolKind, char letter, char side, f32 zOffset, f32 rampAngle,
                  i32 layers, f32 angle, f32 distance, f32 pathAngle, const TPathParams& offsets, f32 tolerance) {
    MillRoughingStage(1, false, relief, boundary, tool, stepPercent, reduce, zSign, toolKind, letter, side, 0,
                      zOffset, rampAngle, layers, angle, distance, pathAngle, offsets, tolerance);
}

void MillStageThree(std::string_view relief, std::string_view boundary, const TToolRecord& tool, f32 stepPercent,
                    bool smooth, bool finishing, bool zSign, u8 toolKind, bool prePassOn, char letter, char side,
                    f32 prePass, f32 zOffset, f32 rampAngle, i32 layers, f32 angle, f32 distance, f32 pathAngle,
                    const TPathParams& offsets, f32 tolerance) {
    ReliefIoState = 0;
    // Neither reduction nor widening here: the envelope uses the full grid and the tool's own
    // sizes.
    ToolEnvelopeRelief(relief, kStageEnvelopeFile, toolKind, tool.FrS, tool.FWi, tool.FrK, tool.SnR);
    if (ReliefIoState == 0) {
        PathZSignMode = zSign ? 1 : 0;
        // Smooths the envelope in place. The exact heights come from the unsmoothed relief, so the
        // lift still catches moves that smoothing let go too deep.
        if (smooth) SmoothReliefFile(kStageEnvelopeFile, kStageEnvelopeFile, 5);
    }
    TToolHeights exact;
    LoadStageHeights(relief, tool, exact);
    if (ReliefIoState == 0) StartStageFile(tool, 0);
    if (ReliefIoState == 0) {
        TReliefStageParams p = StageParams(tool, stepPercent, letter, side, zOffset, rampAngle, layers, angle,
                                           distance, pathAngle, offsets, tolerance);
        p.exact = &exact;
        const std::string path = PLayerTmpName(0);
        // The pre-pass keeps the roughing allowance; the finishing none.
        if (prePassOn) {
            const i64 first = PathFileRecords(path);
            ReliefPrePass(kStageEnvelopeFile, path, prePass, p);
            LiftStagePaths(path, first, exact, p.zOffset, tolerance);
        }
        // Counted again after the pre-pass, because the lift below uses no allowance. With an
        // allowance of 0.5 the pre-pass records keep their 0.5 and only the finishing records may
        // go down to the exact heights.
        const i64 first = PathFileRecords(path);
        // Set only now, so the pre-pass runs with the field's initial value.
        p.firstDepth = finishing;
        ReliefFinishPaths(kStageEnvelopeFile, path, boundary, p);
        LiftStagePaths(path, first, exact, 0.0f, tolerance);
    }
    DeleteStageScratch();
}

}  // namespace quor
