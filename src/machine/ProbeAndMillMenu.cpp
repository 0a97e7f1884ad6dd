#include "machine/ProbeAndMillMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/screen/ScreenState.h"
#include "machine/ClampingTableDialog.h"
#include "machine/DigitiseMenu.h"
#include "machine/MachineJobCommand.h"
#include "machine/MachineJobDialog.h"
#include "machine/MachineOps.h"
#include "machine/MachineWindow.h"
#include "machine/ProbeAndProjectCommand.h"
#include "machine/ProbeLimitsRecord.h"
#include "machine/ToolChangeCommand.h"
#include "shell/TextViewer.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/NumberFormat.h"
#include "ui/PromptStrip.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

std::string MillText(i16 n) { return MessageText(n, -kMessageTextLength); }

// Colours of the top strip's lines.
constexpr int kProbeMillStripBack = 261, kProbeMillStripText = 12;
// The view kind of a job run (the machine window's run view).
constexpr u8 kProbeMillRunView = 97;
// Tool lengths are not measured while the probe is the tool.
constexpr u8 kProbeMillNoLengths = 3;
// The screen row of the immersion-offset stepper.
constexpr i16 kImmersionStepperRow = 5;

void MillShowStripLine(const std::string& text) { ShowInfoLine(-1, text, kProbeMillStripBack, kProbeMillStripText); }

// The clamping entry raised by the offsets for one run, and back after it.
struct TRaisedEntry {
    TClampingEntry& entry;
    f32 saved;
    TRaisedEntry(TMachineSetup& setup, const TProbeAndMillState& s)
        : entry(CurrentClampingEntryOf(setup)), saved(s.SavedEntryZ) {
        entry.Z = s.SavedEntryZ + s.SurfaceOffset + s.ImmersionOffset;
    }
    ~TRaisedEntry() { entry.Z = saved; }
    TRaisedEntry(const TRaisedEntry&) = delete;
    TRaisedEntry& operator=(const TRaisedEntry&) = delete;
};

// The job run of a kind with the run view set around it.
void MillRunJob(TMachineSetup& setup, TMachineJob& job, i16 kind) {
    const u8 view = ViewKind;
    ViewKind = kProbeMillRunView;
    MachineJobCommand(setup, job, kind);
    ViewKind = view;
}

void MillReportRestore(TProjectionRestore r) {
    i16 why = 0;
    switch (r) {
    case TProjectionRestore::NoStore:
    case TProjectionRestore::Restored: return;
    case TProjectionRestore::TooShort: why = kMsgProjectionTooShort; break;
    case TProjectionRestore::PartialRecord: why = kMsgProjectionPartial; break;
    case TProjectionRestore::BadPosition: why = kMsgProjectionBadPosition; break;
    case TProjectionRestore::CopyFailed: ShowError(MillText(kMsgProjectionCopyFailed)); return;
    }
    ShowError(MillText(kMsgProjectionDamaged) + "\r\n" + MillText(why));
}

// The menu's start: the stored projection becomes the job to mill.
void MillRestore(TProbeAndMillState& state, TMachineJob& job) {
    bool offsetRefused = false;
    const TProjectionRestore r = RestoreProjection(state, job, offsetRefused);
    if (r != TProjectionRestore::NoStore) MillShowStripLine(ProjectionNoteText(ReadProjectionNote()));
    MillReportRestore(r);
    if (offsetRefused) ShowInfo(MillText(kMsgImmersionRefused));
}

void MillStore(const TProbeAndMillState& state, const TMachineJob& job) {
    if (StoreProjection(state, job, DateTimeText()) == TProjectionStoreEnd::Failed)
        ShowError(MillText(kMsgProjectionNotStored));
}

void MillImmersionOffset(TProbeAndMillState& state) {
    f32 value = state.ImmersionOffset;
    u8 result = 0;
    StepperDialog(MillText(kMsgImmersionCaption), kImmersionStepperRow, value, -kImmersionOffsetLimit,
                  kImmersionOffsetLimit, 0.1f, result);
    if (result == 3 || !std::isfinite(value)) return;
    value = std::clamp(value, -kImmersionOffsetLimit, kImmersionOffsetLimit);
    if (value == state.ImmersionOffset) return;
    state.ImmersionOffset = value;
    UpdateProjectionNote(value, DateTimeText());
}

void MillShowDescription() {
    const std::string name = ProgramDir + MillText(kMsgProbeMillDescription);
    ShowTextFileIfPresent(name);
}

std::string MillFolder() {
    std::vector<char> record(std::size_t(std::max(ParamRecordSize(kProjectionFolderRecord), 256)), 0);
    ReadParamRecord(kProjectionFolderRecord, record.data(), ParamRecordSize(kProjectionFolderRecord));
    const std::size_t n = std::min<std::size_t>(u8(record[0]), 255);
    return std::string(record.data() + 1, n);
}

void MillStoreFolder(const std::string& chosen) {
    const i32 size = ParamRecordSize(kProjectionFolderRecord);
    if (size < 2) return;
    std::vector<char> record(std::size_t(size), 0);
    ReadParamRecord(kProjectionFolderRecord, record.data(), size);
    const std::string dir = FileDirOf(chosen).substr(0, std::size_t(std::min(size - 1, 255)));
    record[0] = char(u8(dir.size()));
    std::copy(dir.begin(), dir.end(), record.begin() + 1);
    WriteParamRecord(kProjectionFolderRecord, record.data(), size);
}

}  // namespace

TMenuList ProbeAndMillMenuList(i16 mouseX, i16 mouseY) {
    static std::array<ShortString<39>, 11> help{};
    for (int k = 0; k < 3; ++k) help[std::size_t(k)] = MillText(i16(kMsgProbeMillHelpFirst + k)).substr(0, 39);
    TMenuList list;
    InitMenuList(list);
    list.X = mouseX;
    list.Y = i16(std::max(0, mouseY - 32));
    list.Title = MillText(kMsgProbeMillTitle);
    list.PictureName = kProbeMillPicture;
    list.PictureWidth = kProbeMillPictureWidth;
    list.PictureHeight = kProbeMillPictureHeight;
    list.TextLines = help.data();
    static const char* const kIcons[kProbeMillEntries] = {"Parameter", "Spannmittel",     "WerkzFEt", "EXPORTFR",
                                                          "AnwendungsDaten", "ProjNormZoom", "SPEICHE", "HILFE_W"};
    for (int k = 0; k < kProbeMillEntries; ++k) {
        list.Captions[std::size_t(k)] = MillText(i16(kMsgProbeMillEntryFirst + k));
        list.Keywords[std::size_t(k)] = kIcons[k];
        list.States[std::size_t(k)] = 1;
    }
    return list;
}

bool UseProbeAsTool(TMachineSetup& setup) {
    const f32 length = ReadProbeLimits().FollowValue;
    // Not entered (0), or nothing a probe could measure with.
    if (!std::isfinite(length) || length <= 0.0f) {
        ShowError(MillText(kMsgProbeLengthMissing));
        return false;
    }
    setup.Stations[kProbeStation - 1].Length = length;
    setup.MeasureStation = kProbeStation;
    setup.SpindleStation = kProbeStation;
    return true;
}

void ProbeAndMillClamping(TMachineSetup& setup, TProbeAndMillState& state) {
    if (!UseProbeAsTool(setup)) return;
    const u8 mode = setup.ToolLengthMode;
    setup.ToolLengthMode = kProbeMillNoLengths;
    const u8 result = ClampingDeviceTable(setup);
    setup.ToolLengthMode = mode;
    // The table stored record 22 with the probe's mode; the user's mode is
    // what record 22 keeps.
    if (result != kClampingResultEsc) WriteMachineSetup(setup);
    state.SavedEntryZ = CurrentClampingEntryOf(setup).Z;
    MachineHideStatusPanel(setup);
}

void ProbeAndMill(TMachineSetup& setup, TMachineJob& job, TProbeAndMillState& state, i16 mode) {
    state.ProbedOk = false;
    if (!UseProbeAsTool(setup)) return;
    job.jobFile = job.secondFile;  // an earlier projection is dropped
    MachineErrorState = 0;
    CamError = 0;
    std::string file = job.jobFile;
    const TProjectionEnd end = ProbeAndProjectJob(file, setup, state.SurfaceOffset);
    if (end != TProjectionEnd::Written || MachineErrorState != 0 || CamError != 0) return;
    job.jobFile = file;
    state.ProbedOk = true;
    TRaisedEntry raised(setup, state);
    PrepareMachineJob(job, false, FixedSafetyDistance(setup));
    state.JobPrepared = true;
    if (job.status >= 0) MillRunJob(setup, job, mode);
}

void RepeatProjectedMilling(TMachineSetup& setup, TMachineJob& job, TProbeAndMillState& state) {
    if (job.jobFile == job.secondFile) {
        ShowError(MillText(kMsgDigitiseFirst));
        return;
    }
    if (AskQuestion(MillText(kMsgChangeAndMeasure))) ChangeAndMeasureTool(job, setup, true, true);
    // The job record must describe the file milled (paths, tools, extent).
    PrepareMachineJob(job, false, FixedSafetyDistance(setup));
    state.JobPrepared = true;
    if (job.status < 0) return;
    TRaisedEntry raised(setup, state);
    MillRunJob(setup, job, kJobCmdRun);
}

bool ConfirmProjectionData() {
    const std::string note = ReadProjectionNote();
    if (note.empty()) {
        ShowInfo(MillText(kMsgNoProjectionData));
        return false;
    }
    return AskQuestion(ProjectionQuestionNote(note) + "\r\n" + MillText(kMsgProbeMillContinue));
}

void ProjectionToDrawing(const std::string& noteText) {
    MillShowStripLine(MillText(kMsgProjectionPrefix) + " " + MillText(kMsgProbeMillSaveUnder));
    std::string name;
    SelectFile(MillFolder(), ".SLD", TFileKind(0), TFileDialogMode(1), name);
    if (name.empty()) return;
    MillStoreFolder(name);
    if (!WriteProjectionDrawing(noteText, name)) ShowError(MillText(kMsgProjectionDrawingFailed) + "\r\n" + name);
}

void ProbeAndMillMenu(TMachineSetup& setup, TMachineJob& job) {
    TProbeAndMillState state;
    state.SavedEntryZ = CurrentClampingEntryOf(setup).Z;
    if (EffectiveMachineType(setup) != kMachineZrk) {
        ShowError(MillText(kMsgProbeMillZrkOnly));
        return;
    }
    MillRestore(state, job);
    for (;;) {
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        TMenuList list = ProbeAndMillMenuList(mx, my);
        RunMenuList(list);
        CamError = 0;
        if (list.Result < 1 || list.Result > kProbeMillEntries) break;
        switch (list.Result) {
        case 1: EditProbeFollowSettings(); break;
        case 2: ProbeAndMillClamping(setup, state); break;
        case 3: MillImmersionOffset(state); break;
        case 4:
        case 6:
            state.ImmersionOffset = 0;
            ProbeAndMill(setup, job, state, list.Result == 4 ? kJobCmdRun : kJobCmdGraphic);
            state.RunFlag = 1;
            MillStore(state, job);
            break;
        case 5:
            if (ConfirmProjectionData()) RepeatProjectedMilling(setup, job, state);
            break;
        case 7:
            if (ConfirmProjectionData()) ProjectionToDrawing(ProjectionNoteText(ReadProjectionNote()));
            break;
        case 8: MillShowDescription(); break;
        default: break;
        }
        CamError = 0;
    }
    // The window's job is the original again, its record prepared from it.
    job.jobFile = job.secondFile;
    if (state.JobPrepared) PrepareMachineJob(job, false, FixedSafetyDistance(setup));
    MachineErrorState = 0;
    ClearPromptArea();
}

void ProbeAndMillAction(TMachineWindow& window, i16) { ProbeAndMillMenu(window.setup, window.job); }

}  // namespace quor
