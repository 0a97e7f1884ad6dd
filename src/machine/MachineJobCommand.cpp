/*
 * Turns a command kind from the machine window into a tool change, a machine run or a graphic run
 * of the job. MachineJobCommand settles the start of the job first, because CountJobTools counts
 * from there and its result feeds the spindle and hand-change checks. Only machine runs pass
 * through these checks, which tell the user about a refusal themselves and hand back a plain go or
 * stop. The setup is stored after a machine run or a tool change, while graphic runs only borrow
 * it and put its changed byte back.
 */
#include "machine/MachineJobCommand.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/files/MessageTexts.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "machine/JobRunCommands.h"
#include "machine/MachineJobDialog.h"
#include "machine/MachineOps.h"
#include "machine/MachineReport.h"
#include "machine/RunStartPanel.h"
#include "machine/ToolChangeCommand.h"
#include "shell/HelpWindow.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr u16 kJobCmdZBeyondTravel = 0x604;
constexpr i16 kJobCmdHelpStationTooLong = 7803;

std::string JobCmdText(i16 n) { return MessageText(n, -kMessageTextLength); }

void ShowSecondSpindleRefusal() {
    ShowInfo(JobCmdText(kMsgJobCmdHead) + "\r\n" + JobCmdText(kMsgJobCmdSecondSpindle));
}

bool JobCmdChecksStationLengths(u8 type) {
    switch (type) {
        case kMachineMimaki:
        case kMachineZrk:
        case kMachineVhf:
        case kMachineKuhlmann:
        case kMachinePcNc:
        case kMachineIsel:
        case kMachineGravograph: return true;
        default: return false;
    }
}

// Hiding the panel does nothing unless the ZRK driver serves the setup, so the call needs no type
// test here.
void StoreJobSetup(TMachineSetup& setup) {
    WriteMachineSetup(setup);
    MachineHideStatusPanel(setup);
}

}  // namespace

// A return to an earlier station counts again: stations 1, 1, 2, 1 give 3. A leading path with
// station 0 adds nothing, because the count starts from station 0.
i32 CountJobTools(const TMachineJob& job) {
    i32 tools = 0;
    i32 station = 0;
    // Paths and tools are read in parallel, so the shortest of the two lists and the stated path
    // count sets the limit.
    const i32 paths = std::min<i32>(job.pathCount, i32(std::min(job.paths.size(), job.tools.size())));
    // Path numbers start at 1, and a start path of 0 or below is taken as 1.
    for (i32 p = std::max<i32>(job.startPath, 1); p <= paths; ++p) {
        // Stopping at the first header past the end relies on the paths lying in record order.
        if (job.paths[std::size_t(p - 1)].headerRecord > job.endRecord) break;
        const i32 s = job.tools[std::size_t(p - 1)].WSt;
        if (s != station) ++tools;
        station = s;
    }
    return tools;
}

// Refuses only when an offset is set and the job has both more than two paths and more than two
// counted tools; a job of two paths passes whatever its stations are.
bool CheckSecondSpindleJob(const TMachineSetup& setup, const TMachineJob& job, i32 tools) {
    if (SecondSpindleOffset(setup) == 0 || job.pathCount <= 2 || tools <= 2) return true;
    ShowSecondSpindleRefusal();
    return false;
}

// Stricter than CheckSecondSpindleJob: with an offset set, a second path is enough to refuse, even
// on the same station.
bool CheckSecondSpindlePaths(const TMachineSetup& setup, const TMachineJob& job) {
    if (SecondSpindleOffset(setup) == 0 || job.pathCount <= 1) return true;
    ShowSecondSpindleRefusal();
    return false;
}

// Asks only for a VHF without tool places, where two or more tools mean changes by hand; in other
// cases the run goes on without a question.
bool ConfirmVhfToolChanges(const TMachineSetup& setup, i32 tools) {
    if (tools < 2 || setup.MachineType != kMachineVhf || setup.ToolPlaces != 0) return true;
    return AskQuestion(std::to_string(tools) + " " + JobCmdText(kMsgJobCmdToolChanges) + "\r\n" +
                       JobCmdText(kMsgJobCmdToolChangesHand) + "\r\n" + JobCmdText(kMsgJobRunContinue));
}

// Machine types outside JobCmdChecksStationLengths pass at once, so the tests for reference tool,
// empty job and Z travel do not apply to them. For the others the first failing test reports and
// ends the check.
bool CheckJobFitsMachine(const TMachineSetup& setup, const TMachineJob& job) {
    if (!JobCmdChecksStationLengths(setup.MachineType)) return true;
    // The reference tool must be shorter than the probe height, or the
    // lengths measured against it mean nothing.
    if (setup.ToolLengthMode != 3) {
        const i16 m = setup.MeasureStation;
        // A measure station outside 1 to 99 counts as length 0, which also keeps the array index
        // in range.
        const f32 length = (m >= 1 && m <= 99) ? setup.Stations[m - 1].Length : 0.0f;
        // Written as a negated "less than" so that a length or height that is not a number is
        // refused too; equal values are refused as well.
        if (!(length < setup.ProbeHeight)) {
            BeepBySetting();
            std::string text = JobCmdText(kMsgJobCmdHead);
            const i16 lines[] = {kMsgJobCmdNoReference1, kMsgJobCmdNoReference2, 1593, 1594, 1595, 1596};
            for (i16 n : lines) text += "\r\n" + JobCmdText(n);
            ShowInfo(text);
            return false;
        }
    }
    if (job.pathCount <= 0) {
        ShowInfo(JobCmdText(kMsgJobCmdNoPath));
        return false;
    }
    // The index is 1-based and forced into 1 to 20 before use: 0 picks the first entry, 25 the
    // last.
    const i32 clampIndex = std::clamp<i32>(setup.ZeroPointIndex, 1, 20) - 1;
    const f32 clampZ = setup.ClampingEntries[clampIndex].Z;
    const i32 paths = std::min<i32>(job.pathCount, i32(std::min(job.paths.size(), job.tools.size())));
    bool stationTooLong = false;
    f32 deepest = 0;
    for (i32 p = 0; p < paths; ++p) {
        const i32 s = job.tools[std::size_t(p)].WSt;
        // A length equal to the clamping Z already counts as too long. Without tool places the
        // station lengths do not matter here.
        if (setup.ToolPlaces != 0 && s >= 1 && s <= 99 && setup.Stations[s - 1].Length >= clampZ) stationTooLong = true;
        deepest = std::max(deepest, job.paths[std::size_t(p)].pathDepth);
    }
    // Unless the safety height is fixed, the job's overall maximum replaces the deepest single
    // path. With a clamping Z of 60 and a depth of 25 the job needs 85 and is refused at a travel
    // of 80; a sum equal to the travel passes.
    if (setup.FixedSafetyHeight != 'J') deepest = job.extentMax.value;
    if (stationTooLong) {
        ErrorSound();
        ShowHelpResetRequest(kJobCmdHelpStationTooLong);
        return false;
    }
    // A Z that is not finite cannot be checked and does not run either.
    if (!std::isfinite(clampZ + deepest) || clampZ + deepest > setup.Travel[2]) {
        // The shared error word keeps this value after the report until something clears it, as
        // MachineOpen does.
        MachineErrorState = kJobCmdZBeyondTravel;
        ReportMachineError();
        return false;
    }
    return true;
}

namespace {

// Kind 5: the tool change that the machine type has; the changed setup
// (spindle station, measured length, position) is stored.
void JobCmdToolChange(TMachineSetup& setup, TMachineJob& job) {
    // The two types that return here leave before StoreJobSetup, so nothing is written for them.
    switch (EffectiveMachineType(setup)) {
        case kMachineMimaki:
        case kMachineZrk:
        case kMachineKuhlmann:
        case kMachinePcNc:
        case kMachineIsel: ChangeAndMeasureTool(job, setup, true, true); break;
        case kMachineVhf: ToolChangeVhf(job, setup, true); break;
        case kMachineNone:
        case kMachineDinIso: return;
        default: SetSpindleStation(setup); break;
    }
    StoreJobSetup(setup);
}

}  // namespace

// Kinds outside 1 to 5 return false before job or setup is touched. A refusal or a cancelled
// choice still returns true, since the kind itself was recognised.
bool MachineJobCommand(TMachineSetup& setup, TMachineJob& job, i16 kind) {
    if (kind == kJobCmdToolChange) {
        JobCmdToolChange(setup, job);
        return true;
    }
    if (kind < kJobCmdRun || kind > kJobCmdGraphicFromStart) return false;
    // The job is scanned again here only with the array on; otherwise the command works on the job
    // as the caller left it.
    if (ReadJobRepeatFields(setup).arrayMode == 'J') PrepareMachineJob(job, true, FixedSafetyDistance(setup));
    if (kind == kJobCmdRunFromStart) {
        if (!ChooseRunStart(setup, job)) return true;
        const i32 tools = CountJobTools(job);
        if (!CheckSecondSpindlePaths(setup, job) || !CheckJobFitsMachine(setup, job)) return true;
        if (!ConfirmVhfToolChanges(setup, tools)) return true;
        DrawViewBackground();
        // The second argument separates the two uses of the run: true here for the machine, false
        // in the graphic branches.
        RunMachineJob(job, true, setup);
        StoreJobSetup(setup);
        return true;
    }
    if (kind == kJobCmdGraphicFromStart) {
        // The chosen start stays in the job; the setup is not stored.
        if (!ChooseRunStart(setup, job)) return true;
        const char graphic = setup.JobOption3913;
        // The byte belongs to the window's own setup, so it must be put back after the run, or a
        // later store would save the forced value.
        setup.JobOption3913 = 'J';
        RunMachineJob(job, false, setup);
        setup.JobOption3913 = graphic;
        return true;
    }
    if (kind == kJobCmdRun) {
        // Comes before the count, so that a start chosen in an earlier command does not shorten
        // it.
        ResetJobStart(job);
        const i32 tools = CountJobTools(job);
        if (!CheckSecondSpindleJob(setup, job, tools) || !CheckJobFitsMachine(setup, job)) return true;
        // With a tool changer the stricter path rule applies on top of the job rule above.
        if (setup.ToolChangerPresent == 'J' && !CheckSecondSpindlePaths(setup, job)) return true;
        if (!ConfirmVhfToolChanges(setup, tools)) return true;
        DrawViewBackground();
        if (SecondSpindleOffset(setup) != 0) ShowInfoLine(1, JobCmdText(kMsgJobCmdSecondSpindle), 261, 12);
        job.endRecord = kJobToTheEnd;
        RunMachineJob(job, true, setup);
        ClearPromptArea();
        StoreJobSetup(setup);
        return true;
    }
    // Graphic output of the whole job: the job's start fields and the
    // setup's graphic-output byte are put back afterwards.
    const char graphic = setup.JobOption3913;
    // A full copy, because the reset and the run both get the job by reference; assigning it back
    // undoes whatever either of them changed.
    const TMachineJob before = job;
    setup.JobOption3913 = 'J';
    ResetJobStart(job);
    job.endRecord = kJobToTheEnd;
    RunMachineJob(job, false, setup);
    job = before;
    setup.JobOption3913 = graphic;
    return true;
}

}  // namespace quor
