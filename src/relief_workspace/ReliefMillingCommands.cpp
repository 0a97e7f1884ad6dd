/*
 * Carries out the relief milling commands through one shared routine and sends finished stage
 * paths on to the export menu. A run checks the relief, reads the stored stages and the parked
 * boundary, shows the dialog, and tests the chosen tools and the boundary's crossings; up to there
 * the paths of an earlier run are untouched. It then deletes those paths and calls the stage
 * engines in the order 1, 2, 3. The stages are tied together by ReliefIoState and CamError: the
 * first failure or cancel keeps the later stages from starting and removes what was written.
 */
#include "relief_workspace/ReliefMillingCommands.h"

#include <array>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "drawing/RecordScans.h"
#include "drawing/RedrawCommands.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/FormatMenus.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief_workspace/ReliefMilling.h"
#include "relief_workspace/ReliefMillingDialog.h"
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

// 30 is 2 + 4 + 8 + 16, the same bits that ShowToolFieldMessage sorts into size, feed and station.
constexpr i32 kToolFieldMask = 30;
constexpr i16 kStageInfoColour = 261, kStageInfoBackground = 274;
constexpr i16 kToolInitColour = 274;

// Stage tool caption for the info line and the tool messages.
std::string StageCaption(int k) { return MessageText(kMsgStageCaption[k], 39); }

// Which milling command runs.
enum class TMillingRun : u8 { AllStages, StageOne, StageThree };

// Slot 0 is a usable tool, so the sign decides and not zero.
bool StageActive(const TReliefStage& s) { return s.tool >= 0; }

// The stage's caption over what its tool lacks: a size (flag 2), a feed
// (4 or 8) or a station (16).
void ShowToolFieldMessage(int stage, u8 missing) {
    std::string text = StageCaption(stage) + "\r\n";
    // One lack is named per stage, size before feed before station: a value of 6 (size and one
    // feed) gives the size message alone.
    if (missing & 2) text += MessageText(kMsgToolNoSize, 39);
    else if (missing & (4 | 8)) text += MessageText(kMsgToolNoFeed, 39);
    else text += MessageText(kMsgToolNoStation, 39);
    ShowError(text);
}

// Checks the stage tools' fields; false after the messages when any failed.
bool StageToolsComplete(const TReliefStages& st, const std::array<TToolRecord, 3>& tools, TMillingRun run) {
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
        // Stages that are off or not part of this command are passed over, as their tool records
        // need not be filled. The loop goes on after a failure, so one attempt reports every
        // incomplete tool.
        if (!StageActive(st.stage[std::size_t(k)])) continue;
        if (run == TMillingRun::StageOne && k != 0) continue;
        if (run == TMillingRun::StageThree && k != 2) continue;
        const u8 missing = ToolMissingFieldsOf(tools[std::size_t(k)], kToolFieldMask);
        if (missing == 0) continue;
        ShowToolFieldMessage(k, missing);
        ok = false;
    }
    return ok;
}

// Strategy letters whose boundary must pass the crossing test before a run. The match is
// case-sensitive; G, Q, U and q count only in the run of all stages.
bool NeedsClosedBoundary(char c, bool allStages) {
    const std::string set = allStages ? "DEFGQUq" : "DEF";
    return set.find(c) != std::string::npos;
}

// The run failed or was cancelled: nothing of it may reach the machine.
void DiscardStagePaths() {
    // Put back after the deletion, so the file calls in between cannot alter the state that the
    // caller reports on.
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
        ShowError(MessageText(kMsgDamagedRelief, 39) + "\r\n" + DisplayPath(reliefName));
        CamError = 1;
        return;
    }
    TExtent3D extent{};
    WorkReliefExtent(extent, ZSignMode != 0);
    if (!ReliefZRangeWarning(extent)) return;
    f32 topZ;
    // Height of the relief top for the paths. With extent.min -3 and extent.max 5 this gives 3
    // under ZSignMode and 8 otherwise, which is the whole range.
    if (ZSignMode) {
        topZ = -extent.min.value;
    } else {
        topZ = extent.max.value - extent.min.value;
    }
    std::array<TToolRecord, 3> tools{};
    // The dialogs replace only the records of active stages; the others keep this initial state.
    for (TToolRecord& t : tools) InitToolRecord(t, kToolInitColour);
    TReliefStages stages{};
    LoadReliefStages(stages);
    // Asked before the dialog, because the answer decides which strategy letters the dialog
    // offers. It may also rewrite the boundary file.
    const u8 boundary = CheckMillingBoundary();

    u8 result = kStageDialogCancelled;
    if (run == TMillingRun::AllStages) {
        result = ReliefStagesDialog(stages, tools, boundary);
        if (result == kStageDialogCancelled) return;
        SaveReliefStages(stages);
    } else {
        const std::size_t k = run == TMillingRun::StageOne ? 0 : 2;
        // Finishing alone with its stage switched off starts from the defaults. They name tool
        // 199, so that slot is seen to first.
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
        // Only this stage's block is replaced; the other two go back as the record holds them.
        stages.stage[k] = work;
        SaveReliefStages(stages);
    }
    if (!StageToolsComplete(stages, tools, run)) return;

    const TReliefStage& s1 = stages.stage[0];
    const TReliefStage& s2 = stages.stage[1];
    const TReliefStage& s3 = stages.stage[2];
    // A roughing tool with a smaller FWi than the finishing tool brings one notice, whichever
    // roughing stage causes it. Equal values pass, and the run goes on after the notice.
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
    // A true answer ends the command while the earlier paths still exist.
    if (closed && CheckPathCrossings(kMillingBoundaryFile, false, true, true)) return;

    RedrawDefault();
    if (run != TMillingRun::AllStages) StartStopwatch();
    // The old paths go before the first engine starts, so a stage that does not run cannot leave a
    // stale layer file beside the new ones.
    DeletePLayerFiles(0);
    ClearMillingMark();
    TStageSettings set;
    LoadStageSettings(set);

    u8 last = 0;
    bool stopped = false;
    // Decides whether a stage is due and, if so, shows its caption. Once stopped is set it refuses
    // each later stage, so the calls below need no further test.
    auto stageRuns = [&](int k) {
        if (stopped || !StageActive(stages.stage[std::size_t(k)])) return false;
        if (run == TMillingRun::StageOne && k != 0) return false;
        if (run == TMillingRun::StageThree && k != 2) return false;
        ShowInfoLine(-1, StageCaption(k), kStageInfoBackground, kStageInfoColour);
        return true;
    };
    auto afterStage = [&] {
        // Taken after each stage, so a result belongs to the stage just run and is not carried
        // into the next.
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
        // After stage 1 the finishing stage cuts one layer without a pre-pass. With s3.layers 4 it
        // cuts 1 layer when stage 1 ran, but 4 layers with the pre-pass on when finishing runs
        // alone or stage 1 is off.
        const bool roughed = run == TMillingRun::AllStages && StageActive(s1);
        const i32 layers = roughed ? 1 : s3.layers;
        // The smoothing switch sits in stage 2's block and is read from there even when stage 2 is
        // off.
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
    // After Esc, last is still 0, and the cancel shows in CamError alone.
    ReportReliefResult(last);
}

}  // namespace

// ---- Commands --------------------------------------------------------------------------

u8 CheckMillingBoundary() {
    std::vector<TVectorRecord> recs = ReadWholeFile(kMillingBoundaryFile);
    // Fewer than four records, too few for a move and three lines, count as no boundary.
    if (recs.size() < 4) return 0;
    bool low = false;
    for (const TVectorRecord& r : recs) low = low || (r.kind == 10 && r.value <= -10000.0f);
    // After a yes, a kind 10 record at (3, 4) with value -10000 becomes a kind 11 record at (3, 4)
    // with value 0, which splits the contour there. After a no the file stays as it is, and the
    // boundary still counts.
    if (low && AskQuestion(MessageText(kMsgUngroupBoundary, 39) + "?")) {
        for (TVectorRecord& r : recs)
            if (r.kind == 10 && r.value <= -10000.0f) r = MakeRecord(11, r.x, r.y, 0.0f);
        WriteVectorRecords(kMillingBoundaryFile, recs);
    }
    // Tested after the rewrite, since the new moves change which contours are closed. Open ones
    // bring a notice only; the result stays 1.
    if (!AllContoursClosed(kMillingBoundaryFile)) ShowInfo(MessageText(kMsgBoundaryOnlyClosed, 39));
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
    // Layer files in use are not enough: they must carry the mark that they came from a relief
    // run.
    if (!StagePathsFromRelief()) {
        ShowErrorNumber(1254);
        return false;
    }
    // View and menu set are saved before the layout is reset, and restored below whichever output
    // mode ran.
    const TExtent2D view = CurrentViewWindow();
    const i16 menuSet = CurrentMenuSet;
    ResetViewLayout();
    WriteLayersToFile(kCamInputFile, 2);
    bool done = false;
    // Modes 0 and 1 open the export menu, and mode 2 runs the queued export as command 3113. With
    // another mode the input file is written but goes nowhere, and the result is false.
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
