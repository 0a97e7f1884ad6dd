#include "relief_workspace/ReliefMilling.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "clearing/PathSampling.h"
#include "clearing/ReliefClearing.h"
#include "commands/SelectionCopies.h"
#include "drawing/RecordScans.h"
#include "drawing/RedrawCommands.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/FormatMenus.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "platform/PascalFile.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefReduction.h"
#include "relief/ReliefRefine.h"
#include "relief/ToolEnvelope.h"
#include "relief_workspace/ReliefMillingDialogs.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/MenuBar.h"
#include "shell/PLayerFiles.h"
#include "shell/ScreenLayout.h"
#include "toolpath/CamFiles.h"
#include "toolpath/CamInput.h"
#include "toolpath/PathCrossings.h"
#include "toolpath/ToolTable.h"
#include "ui/NumberFormat.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// Record 0 and record 5 values the engines read.
constexpr i32 kRampAngleByte = 71, kZOffsetByte = 95, kToleranceByte = 103, kSpiralAngleByte = 82;
constexpr i32 kToolFieldMask = 30;
constexpr i16 kStageInfoColour = 261, kStageInfoBackground = 274;
constexpr i16 kToolInitColour = 274;

f32 RecordFloat(i16 record, i32 at) {
    const i32 size = ParamRecordSize(record);
    if (size < at + 4) return 0;
    std::vector<u8> bytes(std::size_t(size), 0);
    ReadParamRecord(record, bytes.data(), size);
    f32 v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

i16 ClampI16(i16 v, i16 lo, i16 hi) { return std::min(hi, std::max(lo, v)); }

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
    p.zOffset = zOffset < 0 ? 0.0f : zOffset;
    p.rampAngle = rampAngle;
    p.levelCount = std::clamp(layers, 1, 100);
    p.spiralAngleStep = angle;
    p.rounding = distance;
    p.hatchAngle = f32(f64(pathAngle) * kDegToRad);
    p.tolerance = tolerance;
    p.offsets = offsets;
    return p;
}

// The stage file holds the tool's twelve header records; ReliefIoState
// 1008 when it could not be written.
void StartStageFile(const TToolRecord& tool, i32 layer) {
    const std::string name = PLayerFileName(layer);
    WriteLayerHeader(tool, u16(layer), name);
    if (ReadWholeFile(name).size() != std::size_t(kLayerHeaderRecords) && ReliefIoState == 0)
        ReliefIoState = kReliefIoRewrite;
}

void DeleteStageScratch() {
    const i16 keep = ReliefIoState;
    GuardedDeleteFile(kStageEnvelopeFile);
    GuardedDeleteFile(kStageCopyFile);
    ReliefIoState = keep;
}

void MillRoughingStage(i32 layer, bool withPrePass, std::string_view relief, std::string_view boundary,
                       const TToolRecord& tool, f32 stepPercent, bool reduce, bool zSign, u8 toolKind, char letter,
                       char side, f32 prePass, f32 zOffset, f32 rampAngle, i32 layers, f32 angle, f32 distance,
                       f32 pathAngle, const TPathParams& offsets, f32 tolerance) {
    ReliefIoState = 0;
    const f32 cell = reduce ? PercentOfSum(stepPercent, tool.FrS, tool.FrK) / 4.0f : -1.0f;
    ReduceReliefForStep(relief, kStageCopyFile, cell);
    TReliefHeader copy{};
    if (ReliefIoState == 0) ReadReliefFileHeader(kStageCopyFile, copy);
    if (ReliefIoState == 0) {
        TToolRecord wide = tool;
        WidenToolByStep(wide, toolKind, copy.dx, copy.dy);
        ToolEnvelopeRelief(kStageCopyFile, kStageEnvelopeFile, toolKind, wide.FrS, wide.FWi, wide.FrK, wide.SnR);
    }
    if (ReliefIoState != 0) {
        DeleteStageScratch();
        return;
    }
    PathZSignMode = zSign ? 1 : 0;
    StartStageFile(tool, layer);
    if (ReliefIoState == 0 && StageOneMillsLetter(letter)) {
        const TReliefStageParams p = StageParams(tool, stepPercent, letter, side, zOffset, rampAngle, layers, angle,
                                                 distance, pathAngle, offsets, tolerance);
        const std::string path = PLayerFileName(layer);
        if (withPrePass) ReliefBoundaryPass(kStageEnvelopeFile, path, prePass, p);
        ClearReliefStage(kStageEnvelopeFile, path, boundary, p);
    }
    DeleteStageScratch();
}

// Stage tool caption for the info line and the tool messages.
std::string StageCaption(int k) { return MessageText(kMsgStageCaption[k], 39); }

// Which milling command runs.
enum class TMillingRun : u8 { AllStages, StageOne, StageThree };

bool StageActive(const TReliefStage& s) { return s.tool >= 0; }

// Checks the stage tools' fields; false after the messages when any failed.
bool StageToolsComplete(const TReliefStages& st, const std::array<TToolRecord, 3>& tools, TMillingRun run) {
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
        if (!StageActive(st.stage[std::size_t(k)])) continue;
        if (run == TMillingRun::StageOne && k != 0) continue;
        if (run == TMillingRun::StageThree && k != 2) continue;
        const u8 missing = ToolMissingFieldsOf(tools[std::size_t(k)], kToolFieldMask);
        if (missing == 0) continue;
        std::string text = StageCaption(k) + "\r\n";
        if (missing & 2) text += MessageText(kMsgToolNoSize, 39);
        else if (missing & (4 | 8)) text += MessageText(kMsgToolNoFeed, 39);
        else text += MessageText(kMsgToolNoStation, 39);
        ShowError(text);
        ok = false;
    }
    return ok;
}

bool NeedsClosedBoundary(char c, bool allStages) {
    const std::string set = allStages ? "DEFGQUq" : "DEF";
    return set.find(c) != std::string::npos;
}

// The run failed or was cancelled: nothing of it may reach the machine.
void DiscardStagePaths() {
    const i16 keep = ReliefIoState;
    DeletePLayerFiles(0);
    ClearMillingMark();
    ReliefIoState = keep;
}

void RunReliefMilling(TMillingRun run) {
    CamError = 0;
    if (!CheckReliefPresent()) return;
    std::string reliefName;
    WorkReliefName(reliefName);
    if (CheckReliefFile(reliefName) != TReliefCheck::Ok) {
        ShowError(MessageText(kMsgDamagedRelief, 39) + "\r\n" + reliefName);
        CamError = 1;
        return;
    }
    TExtent3D extent{};
    WorkReliefExtent(extent, ZSignMode != 0);
    if (!ReliefZRangeWarning(extent)) return;
    f32 topZ;
    if (ZSignMode) {
        topZ = -extent.min.value;
    } else {
        topZ = extent.max.value - extent.min.value;
    }
    std::array<TToolRecord, 3> tools{};
    for (TToolRecord& t : tools) InitToolRecord(t, kToolInitColour);
    TReliefStages stages{};
    LoadReliefStages(stages);
    const u8 boundary = CheckMillingBoundary();

    u8 result = kStageDialogCancelled;
    if (run == TMillingRun::AllStages) {
        result = ReliefStagesDialog(stages, tools, boundary);
        if (result == kStageDialogCancelled) return;
        SaveReliefStages(stages);
    } else {
        const std::size_t k = run == TMillingRun::StageOne ? 0 : 2;
        if (run == TMillingRun::StageThree && stages.stage[2].tool < 0) {
            EnsureReliefStartTool(kStageToolMax);
            ReliefStageThreeDefaults(stages.stage[2]);
            SaveReliefStages(stages);
        }
        TReliefStage work = stages.stage[k];
        const bool last = run == TMillingRun::StageThree;
        result = ReliefStageDialog(stages, work, tools[k], boundary, last ? 1 : 0,
                                   last ? kMsgFinishingTitle : kMsgClearingTitle, last ? 1787 : 1788, last ? 1 : 0);
        if (result == kStageDialogCancelled) return;
        LoadReliefStages(stages);
        stages.stage[k] = work;
        SaveReliefStages(stages);
    }
    if (!StageToolsComplete(stages, tools, run)) return;

    const TReliefStage& s1 = stages.stage[0];
    const TReliefStage& s2 = stages.stage[1];
    const TReliefStage& s3 = stages.stage[2];
    if (run == TMillingRun::AllStages && StageActive(s3)) {
        bool warned = false;
        if (StageActive(s1) && tools[0].FWi < tools[2].FWi) warned = true;
        else if (StageActive(s2) && tools[1].FWi < tools[2].FWi) warned = true;
        if (warned)
            ShowInfo(MessageText(kMsgAngleWarning[0], 39) + "\r\n" + MessageText(kMsgAngleWarning[1], 39) + "\r\n" +
                     MessageText(kMsgAngleWarning[2], 39));
    }
    bool closed = false;
    if (run == TMillingRun::AllStages) {
        for (const TReliefStage& s : stages.stage) closed = closed || NeedsClosedBoundary(s.letter, true);
    } else {
        closed = NeedsClosedBoundary(stages.stage[run == TMillingRun::StageOne ? 0 : 2].letter, false);
    }
    if (closed && CheckPathCrossings(kMillingBoundaryFile, false, true, true)) return;

    RedrawDefault();
    if (run != TMillingRun::AllStages) StartStopwatch();
    DeletePLayerFiles(0);
    ClearMillingMark();
    TStageSettings set;
    LoadStageSettings(set);

    u8 last = 0;
    bool stopped = false;
    auto stageRuns = [&](int k) {
        if (stopped || !StageActive(stages.stage[std::size_t(k)])) return false;
        if (run == TMillingRun::StageOne && k != 0) return false;
        if (run == TMillingRun::StageThree && k != 2) return false;
        ShowInfoLine(-1, StageCaption(k), kStageInfoBackground, kStageInfoColour);
        return true;
    };
    auto afterStage = [&] {
        last = TakeReliefResult();
        // Esc leaves CamError 1 without a relief result: the later stages
        // do not start after the user stopped the run.
        if (last != 0 || CamError != 0) stopped = true;
    };
    const bool zSign = ZSignMode != 0;
    if (stageRuns(0)) {
        MillStageOne(reliefName, kMillingBoundaryFile, tools[0], f32(s1.stepPercent), s1.reduce != 0, zSign, 2,
                     s1.letter, s1.side, f32(s1.prePass), set.zOffset, set.rampAngle, s1.layers, set.angle,
                     s1.spiralDistance, s1.pathAngle, set.offsets, set.tolerance);
        afterStage();
    }
    if (stageRuns(1)) {
        MillStageTwo(reliefName, kMillingBoundaryFile, tools[1], f32(s2.stepPercent), s2.reduce != 0, zSign, 2,
                     s2.letter, s2.side, set.zOffset, set.rampAngle, s2.layers, set.angle, s2.spiralDistance,
                     s2.pathAngle, set.offsets, set.tolerance);
        afterStage();
    }
    if (stageRuns(2)) {
        const bool roughed = run == TMillingRun::AllStages && StageActive(s1);
        const i32 layers = roughed ? 1 : s3.layers;
        MillStageThree(reliefName, kMillingBoundaryFile, tools[2], f32(s3.stepPercent), s2.switch27 != 0,
                       s3.switch27 != 0, zSign, 2, !roughed, s3.letter, s3.side, f32(s3.prePass), set.zOffset,
                       set.rampAngle, layers, set.angle, s3.spiralDistance, s3.pathAngle, set.offsets,
                       set.tolerance);
        afterStage();
    }
    if (stopped) {
        DiscardStagePaths();
    } else {
        SetMillingTopZ(topZ);
    }
    ReportReliefResult(last);
}

}  // namespace

// ---- Record 25 -----------------------------------------------------------------------

void BoundReliefStage(TReliefStage& s) {
    if (s.tool < -1 || s.tool > kStageToolMax) s.tool = -1;
    s.stepPercent = ClampI16(s.stepPercent, kStepPercentMin, kStepPercentMax);
    s.prePass = ClampI16(s.prePass, 0, kPrePassMax);
    s.layers = ClampI16(s.layers, kStageLayersMin, kStageLayersMax);
    if (!std::isfinite(s.pathAngle) || std::fabs(s.pathAngle) > 359.999f) s.pathAngle = 0;
    if (!std::isfinite(s.spiralDistance) || s.spiralDistance < 0.1f || s.spiralDistance > 1000.0f)
        s.spiralDistance = 5.0f;
    if (!std::isfinite(s.allowance)) s.allowance = 0.5f;
    if (!IsAsciiLetter(s.letter)) s.letter = 'B';
    if (s.side != 'A' && s.side != 'I') s.side = 'A';
}

void LoadReliefStages(TReliefStages& stages) {
    std::memset(&stages, 0, sizeof stages);
    const i32 size = std::min<i32>(i32(sizeof stages), ParamRecordSize(kReliefStagesRecord));
    if (size > 0) ReadParamRecord(kReliefStagesRecord, &stages, size);
    for (TReliefStage& s : stages.stage) BoundReliefStage(s);
}

void SaveReliefStages(const TReliefStages& stages) {
    const i32 size = std::min<i32>(i32(sizeof stages), ParamRecordSize(kReliefStagesRecord));
    if (size > 0) WriteParamRecord(kReliefStagesRecord, &stages, size);
}

void ReliefStageThreeDefaults(TReliefStage& s) {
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
    set.zOffset = std::max(0.0f, RecordFloat(0, kZOffsetByte));
    set.rampAngle = RecordFloat(0, kRampAngleByte);
    set.tolerance = RecordFloat(0, kToleranceByte);
    set.angle = f32(f64(RecordFloat(kReliefViewRecord, kSpiralAngleByte)) * kDegToRad);
    if (!std::isfinite(set.zOffset)) set.zOffset = 0;
    set.offsets = TPathParams{};
    const i32 size = std::min<i32>(i32(sizeof set.offsets), ParamRecordSize(7));
    if (size > 0) ReadParamRecord(7, &set.offsets, size);
}

// ---- Engines ---------------------------------------------------------------------------

void WidenToolByStep(TToolRecord& tool, u8 kind, f32 dx, f32 dy) {
    const f32 f = (kind & 7) <= 1 ? 2.0f : 1.0f;
    const f32 d = f * std::max(dx, dy);
    tool.SnR += d;
    tool.FrS += d;
}

void ReducedToolEnvelope(std::string_view source, std::string_view target, f32 FrS, f32 FWi, f32 FrK, f32 SnR,
                         u8 kind, bool reduce) {
    if (reduce) {
        ReduceReliefForStep(source, kStageEnvelopeFile, PercentOfSum(25.0f, FrS, FrK));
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

bool StageOneMillsLetter(char c) {
    if ((c >= 'A' && c <= 'I') || (c >= 'K' && c <= 'R') || (c >= 'T' && c <= 'W')) return true;
    switch (c) {
        case 'Y': case 'Z': case 'a': case 'b': case 'q': case 'r': case 's': case 'z': return true;
        default: return false;
    }
}

void MillStageOne(std::string_view relief, std::string_view boundary, const TToolRecord& tool, f32 stepPercent,
                  bool reduce, bool zSign, u8 toolKind, char letter, char side, f32 prePass, f32 zOffset,
                  f32 rampAngle, i32 layers, f32 angle, f32 distance, f32 pathAngle, const TPathParams& offsets,
                  f32 tolerance) {
    MillRoughingStage(2, true, relief, boundary, tool, stepPercent, reduce, zSign, toolKind, letter, side, prePass,
                      zOffset, rampAngle, layers, angle, distance, pathAngle, offsets, tolerance);
}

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
    ToolEnvelopeRelief(relief, kStageEnvelopeFile, toolKind, tool.FrS, tool.FWi, tool.FrK, tool.SnR);
    if (ReliefIoState == 0) {
        PathZSignMode = zSign ? 1 : 0;
        if (smooth) SmoothReliefFile(kStageEnvelopeFile, kStageEnvelopeFile, 5);
    }
    if (ReliefIoState == 0) StartStageFile(tool, 0);
    if (ReliefIoState == 0) {
        TReliefStageParams p = StageParams(tool, stepPercent, letter, side, zOffset, rampAngle, layers, angle,
                                           distance, pathAngle, offsets, tolerance);
        const std::string path = PLayerFileName(0);
        if (prePassOn) ReliefBoundaryPass(kStageEnvelopeFile, path, prePass, p);
        p.firstDepth = finishing;
        FinishReliefStage(kStageEnvelopeFile, path, boundary, p);
    }
    DeleteStageScratch();
}

// ---- Commands --------------------------------------------------------------------------

u8 CheckMillingBoundary() {
    std::vector<TVectorRecord> recs = ReadWholeFile(kMillingBoundaryFile);
    if (recs.size() < 4) return 0;
    bool low = false;
    for (const TVectorRecord& r : recs) low = low || (r.kind == 10 && r.value <= -10000.0f);
    if (low && AskQuestion(MessageText(kMsgUngroupBoundary, 39) + "?")) {
        for (TVectorRecord& r : recs)
            if (r.kind == 10 && r.value <= -10000.0f) r = MakeRecord(11, r.x, r.y, 0.0f);
        WriteVectorRecords(kMillingBoundaryFile, recs);
    }
    if (!AllContoursClosed(kMillingBoundaryFile)) ShowInfo(MessageText(kMsgOnlyClosed, 39));
    return 1;
}

void ReliefStagedMilling() { RunReliefMilling(TMillingRun::AllStages); }
void ReliefClearingCommand() { RunReliefMilling(TMillingRun::StageOne); }
void ReliefFinishingCommand() { RunReliefMilling(TMillingRun::StageThree); }

bool ReliefPathOutput() {
    if (!AnyLayerFileUsed(2)) {
        ShowErrorNumber(42);
        return false;
    }
    if (!StagePathsFromRelief()) {
        ShowErrorNumber(1254);
        return false;
    }
    const TExtent2D view = CurrentViewWindow();
    const i16 menuSet = CurrentMenuSet;
    ResetViewLayout();
    WriteLayersToFile(kCamInputFile, 2);
    bool done = false;
    const u8 mode = GetOutputMode();
    if (mode <= 1) {
        ExportMenu(kCamInputFile);
        done = true;
    } else if (mode == 2) {
        CurrentCommand = 3113;
        ExportImportDispatch(kCamInputFile, false);
        done = true;
    }
    SetMenuGroups(5);
    RedrawView(std::string(), view, 7);
    SelectMenu(menuSet);
    return done;
}

}  // namespace quor
