/*
 * Runs the dental workspace as a loop of its own inside the program: EnterDentalModule saves the
 * shared settings, and DentalMainLoop prepares job, project and view and then reads and runs one
 * command after another. Commands reach their code through a table of handlers that other
 * subsystems fill; the helpers for picking, checking and redrawing serve such handlers. Job,
 * selection and outlines live in DentalLoop, so a change of blank has to go through
 * BuildBlankOutlines before the next DentalRedraw. A command ends the loop by setting
 * CurrentCommand; LeaveModule then closes the project and gives the working relief back.
 */
#include "dental/DentalWorkspace.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dental/DentalBlank.h"
#include "dental/DentalBlankDialog.h"
#include "dental/DentalJobCommands.h"
#include "dental/DentalJobFile.h"
#include "dental/DentalMeshDisplay.h"
#include "dental/DentalObjectPick.h"
#include "dental/DentalOffsets.h"
#include "dental/DentalProject.h"
#include "dental/DentalProjectCommands.h"
#include "dental/DentalProjectDisplay.h"
#include "dental/DentalProjectListing.h"
#include "dental/DentalRenderCaches.h"
#include "dental/DentalScreenDisplay.h"
#include "dental/DentalSettingsDialog.h"
#include "dental/DentalWorkLog.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "shell/IconPanel.h"
#include "shell/LanguageFiles.h"
#include "shell/MenuBar.h"
#include "shell/ReadCommand.h"
#include "shell/ScreenLayout.h"
#include "toolpath/CamErrors.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/Palettes.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"

namespace quor {

TDentalLoopState DentalLoop;

namespace {

// Display settings changed around the module (parameter record 3) and the
// flag byte of record 0.
constexpr i32 kDisplayRecord = 3, kDisplayModeByte = 63, kRulerByte = 85, kDentalViewByte = 86;
constexpr i32 kFlagsRecord = 0, kFlagsByte = 113;
constexpr u8 kFlagsDentalBit = 0x80;
constexpr i16 kDentalSelectionColour = 12;

// Holds no null handlers, because RegisterDentalCommand erases a code instead of storing one;
// RunDentalCommand calls what it finds without a test.
std::map<TCommandCode, TCommandHandler> gDentalCommands;
// Set in EnterDentalModule before EditionNumber changes and read back in LeaveModule, so the two
// have to run as a pair.
i16 gEditionBefore = 1;

// A number of 0 stands for an empty line: kRestartQuestion {13407, 13409, 0, 13410} gives two
// lines of text, a blank one and a last line. The break goes before each entry but the first, so
// the text doesn't end in one.
std::string Lines(const i16* numbers, std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) {
        if (k) s += "\r\n";
        if (numbers[k] != 0) s += MessageText(numbers[k], -39);
    }
    return s;
}

// Replaces what out held; count must not exceed the size of contour. The points get height 0.
void ToRecords(const std::vector<TQ2RRecord>& contour, i32 count, TRecordBuffer& out) {
    FreeRecordBuffer(out);
    AllocRecordBufferN(out, count);
    for (i32 k = 0; k < count; ++k) {
        const TQ2RRecord& r = contour[std::size_t(k)];
        out.records[k] = MakeRecord(r.kind, r.x, r.y, 0.0f);
    }
}

// The working relief of the other workspaces waits under the module's own
// name while the module overwrites the file.
void KeepWorkingRelief() {
    // A kept file left from an earlier run goes first. Otherwise, with no relief to keep this
    // time, PutBackWorkingRelief would find the old one and restore it.
    EraseIfExists(kDentalKeptRelief);
    // An empty or missing relief isn't kept; the missing kept file then tells PutBackWorkingRelief
    // to create an empty one.
    if (FileSizeOf(CurrentReliefFile) > 0) ReplaceFile(CurrentReliefFile, kDentalKeptRelief);
}

void PutBackWorkingRelief() {
    if (FileExistsStr(kDentalKeptRelief)) {
        ReplaceFile(kDentalKeptRelief, CurrentReliefFile);
        if (CamError <= 0) return;
    }
    CreateEmptyFile(CurrentReliefFile);
}

void LeaveModule() {
    if (ProjectPresent() && AskQuestion(MessageText(kMsgSaveProject, -39))) SaveProjectCommand();
    CloseDentalProject();
    DeleteRenderCaches();
    EditionNumber = gEditionBefore;
    FreeRecordBuffer(DentalLoop.selectionOutline);
    FreeRecordBuffer(DentalLoop.blankOutline);
    FreeRecordBuffer(DentalLoop.innerOutline);
    DentalLoop.selectionShown = false;
    DentalLoop.selected = -1;
    PutBackWorkingRelief();
}

void RunDentalCommand() {
    const TCommandCode code = CurrentCommand;
    if (code == kDentalLeave || code >= kLeaveWorkspace) return;
    DentalHandlerOf(code)();
}

}  // namespace

// ---- The table ----------------------------------------------------------------------------

u8 DentalRecordByte(i32 record, i32 at) {
    const i32 size = ParamRecordSize(TParamRecord(record));
    // A record too short to hold the byte reads as 0. Positions count from 0, so byte 85 needs a
    // record of at least 86 bytes.
    if (size <= at) return 0;
    std::vector<u8> bytes(std::size_t(size), 0);
    ReadParamRecord(TParamRecord(record), bytes.data(), size);
    return bytes[std::size_t(at)];
}

void SetDentalRecordByte(i32 record, i32 at, u8 value) {
    const i32 size = ParamRecordSize(TParamRecord(record));
    if (size <= at) return;
    std::vector<u8> bytes(std::size_t(size), 0);
    // The record is read whole, changed in one byte and written whole, so its other settings keep
    // their values.
    ReadParamRecord(TParamRecord(record), bytes.data(), size);
    bytes[std::size_t(at)] = value;
    WriteParamRecord(TParamRecord(record), bytes.data(), size);
}

void RegisterDentalCommand(TCommandCode code, TCommandHandler handler) {
    if (handler) gDentalCommands[code] = handler;
    else gDentalCommands.erase(code);
}

void ClearDentalCommands() {
    gDentalCommands.clear();
}

TCommandHandler DentalHandlerOf(TCommandCode code) {
    const auto it = gDentalCommands.find(code);
    return it != gDentalCommands.end() ? it->second : CommandNotAvailable;
}

// ---- The view ------------------------------------------------------------------------------

void BuildBlankOutlines() {
    // The order matters: the inner outline is offset from the blank outline, and the extent that
    // DentalRedraw zooms to is measured on it. Call this after a change of BLANKNR or RANDXY in
    // the job.
    std::vector<TQ2RRecord> contour;
    i32 count = 0;
    BlankContourOfJob(DentalLoop.job, DentalLoop.job.BLANKNR, contour, count);
    ToRecords(contour, count, DentalLoop.blankOutline);
    TExtent3D e;
    RecordBufferExtent(DentalLoop.blankOutline, e);
    DentalLoop.modelExtent.min = TQ2RRecord{1, e.min.x, e.min.y};
    DentalLoop.modelExtent.max = TQ2RRecord{5, e.max.x, e.max.y};
    FreeRecordBuffer(DentalLoop.innerOutline);
    OffsetOutlineBuffer(DentalLoop.blankOutline, DentalLoop.innerOutline, DentalLoop.job.RANDXY);
}

void DropSelectionOutline() {
    FreeRecordBuffer(DentalLoop.selectionOutline);
    DentalLoop.selectionShown = false;
}

void DentalRedraw(bool atModelExtent) {
    // Without a blank outline there is no extent to zoom to, so the current ViewBox is used even
    // when the model extent is asked for.
    if (atModelExtent && DentalLoop.blankOutline.count > 0) ZoomToBox(DentalLoop.modelExtent);
    else ZoomToBox(ViewBox);
    HideMouseCursor();
    DrawViewBackground();
    ViewKind = 23;
    // Painted from back to front: the usable area goes over the blank, the objects over both, and
    // the selection last, so that its highlight isn't covered.
    FillOutline(DentalLoop.blankOutline, kDentalBlankOutlineFill);
    FillOutline(DentalLoop.innerOutline, kDentalUsableFill);
    DrawProjectObjects(DentalLoop.job.VIEWOPT);
    if (DentalLoop.selectionShown)
        DrawPlacedMesh(DentalLoop.selectionOutline, DentalLoop.selectionOrientation, DentalLoop.selectionPosition,
                       kDentalSelectionColour);
    ResetViewPort();
    CopyPenMode();
}

// ---- Picking -------------------------------------------------------------------------------

void PickProjectObject(i32& index) {
    // Set first, so an input that ends without a point (kind 0) leaves the caller with -1.
    index = -1;
    TPointInput point{};
    InputPoint(MessageText(kMsgPickDentalObject, -39), point);
    RestoreToolBar();
    if (point.kind != 0) index = FindObjectAtPoint(point.x, point.y);
}

i32 PickOpenObject(bool milledRefused) {
    if (!ProjectPresent()) {
        ShowErrorNumber(kMsgNoProject);
        return -1;
    }
    i32 index = -1;
    PickProjectObject(index);
    if (index < 0) return -1;
    // A negative number marks an object as milled; only the sign is tested here.
    if (milledRefused && DentalProjectTable->objects[std::size_t(index)].number < 0) {
        ShowInfo(MessageText(kMsgObjectMilled, -39));
        return -1;
    }
    return index;
}

// ---- Checks and settings -------------------------------------------------------------------

bool CheckModelHeight(const TDentalJobParams& job, const TExtent3D& extent) {
    // Meshes are centred on import: what counts is the scaled height.
    const f32 height = (extent.max.value - extent.min.value) * ScaleFactorZ(job);
    const f32 thickness = job.MATZ;
    // A model exactly as high as the blank still passes. With an extent from -5 to 5 and a factor
    // of 1.25 the height is 12.5: it passes at MATZ 14 and is refused at MATZ 12.
    if (height <= thickness) return true;
    ShowInfo(MessageText(kMsgObjectSize, -39) + " Z = " + FormatReal(8, 3, height) + " mm\r\n" +
             MessageText(kMsgBlankThicknessLabel, -39) + " = " + FormatReal(8, 3, thickness) + " mm\r\n\r\n" +
             MessageText(kMsgModelTooHigh, -39));
    return false;
}

void OfferRestart() {
    // Only the command is set here. The loop sees it once the running handler has returned, so
    // code after this call still runs and has to expect kDentalLeave.
    if (AskQuestion(Lines(kRestartQuestion, std::size(kRestartQuestion)))) CurrentCommand = kDentalLeave;
}

void DentalSettingsMenu() {
    // Blank, thickness and scaling are remembered, because loading a job or editing the parameters
    // can change them while the project still belongs to the present blank.
    const i16 blank = DentalLoop.job.BLANKNR, scaling = DentalLoop.job.MATSKAR;
    const f32 thickness = DentalLoop.job.MATZ;
    TMenuList list;
    InitMenuList(list);
    list.X = i16(CursorPosX - 32);
    list.Y = i16(CursorPosY - 32);
    list.FrameStyle = 2;
    list.Title = MessageText(kMsgSettingsTitle, -39);
    list.Captions[0] = MessageText(kMsgLoadJobEntry, -39);
    list.Keywords[0] = "OEFFNEN";
    list.Captions[1] = MessageText(kMsgJobParamsEntry, -39);
    list.Keywords[1] = "Parameter";
    list.Captions[2] = MessageText(kMsgLanguage, -39);
    list.Keywords[2] = "FlaggeDeut";
    RunMenuList(list);
    bool languageChanged = false;
    switch (list.Result) {
    case 1:
        if (AskQuestion(Lines(kLoadJobQuestion, std::size(kLoadJobQuestion)))) {
            LoadDentalJobFile(DentalLoop.job);
            OfferRestart();
        }
        break;
    case 2: DentalParametersEntry(); break;
    case 3:
        ChooseLanguage();
        RestoreToolBar();
        languageChanged = true;
        break;
    default: break;
    }
    // Put back whatever was chosen, in the job and in an existing project header, before the
    // record is written, so that they agree. A new blank comes in through NewBlankCommand instead.
    DentalLoop.job.BLANKNR = blank;
    DentalLoop.job.MATZ = thickness;
    DentalLoop.job.MATSKAR = scaling;
    if (DentalProjectTable) {
        DentalProjectTable->header.BLANKNR = blank;
        DentalProjectTable->header.MATZ = thickness;
        DentalProjectTable->header.MATSKAR = scaling;
    }
    WriteDentalJobRecord(DentalLoop.job);
    if (languageChanged) SelectMenu(kDentalMenuSet);
    DrawToolBar();
    // After a yes to the restart question the loop is about to end, and a redraw would be wasted.
    if (CurrentCommand != kDentalLeave) DentalRedraw(false);
}

void NewBlankCommand() {
    DropSelectionOutline();
    if (ProjectPresent()) {
        if (!AskQuestion(MessageText(kMsgNewBlankQuestion, -39))) return;
        if (AskQuestion(MessageText(kMsgSaveProject, -39))) SaveProjectCommand();
    }
    ClearProject();
    DentalLoop.selected = -1;
    u8 result = 0;
    ChooseBlank(DentalLoop.job, result);
    // Only an accepted blank goes into the header, the record and the outlines; render caches made
    // for the old blank are dropped with it.
    if (result == kBlankAccepted) {
        StoreJobInProjectHeader(DentalLoop.job);
        WriteDentalJobRecord(DentalLoop.job);
        BuildBlankOutlines();
        DeleteRenderCaches();
    }
    DentalRedraw(true);
}

// ---- Entry, loop and exit ------------------------------------------------------------------

void DentalMainLoop() {
    DentalWorkspaceActive = true;
    ResetCursorMode();
    ZSignMode = 0;
    DentalLoop.selected = -1;
    DropSelectionOutline();
    DeleteRenderCaches();
    MergeSelection();
    SetMenuGroups(0);
    SetViewLayout(false, DentalRecordByte(kDisplayRecord, kRulerByte) != 0);
    PrepareDentalJob(DentalLoop.job);
    SetDentalRecordByte(kDisplayRecord, kDentalViewByte, 0);
    // Or-ed in, so the other seven bits of the byte keep their state.
    SetDentalRecordByte(kFlagsRecord, kFlagsByte, u8(DentalRecordByte(kFlagsRecord, kFlagsByte) | kFlagsDentalBit));
    CreateEmptyFile(DentalWorkLogName());
    // Has to run before the first command, because the module overwrites the relief file.
    KeepWorkingRelief();
    InitDentalProject(DentalLoop.job);
    if (CamError == kDentalToolIncomplete) ReportDentalError();
    TDentalJobParams& job = DentalLoop.job;
    // Captures job by reference, so each call tests the present BLANKNR: first as the job came,
    // then after the project header was tried.
    const auto blankKnown = [&] { return job.BLANKNR >= 1 && job.BLANKNR <= 6; };
    if (!blankKnown() && ProjectPresent()) job.BLANKNR = DentalProjectTable->header.BLANKNR;
    BuildBlankOutlines();
    if (!blankKnown()) {
        // A project whose blank is unknown is kept aside, not lost.
        if (ProjectPresent() && KeepProjectFiles()) ShowInfo(MessageText(kMsgProjectKept, -39));
        ClearProject();
        u8 result = 0;
        DentalRedraw(true);
        ChooseBlank(job, result);
        if (result == kBlankAccepted) {
            StoreJobInProjectHeader(job);
            WriteDentalJobRecord(job);
            BuildBlankOutlines();
        }
    }
    DentalRedraw(true);
    DrawDentalScreenFrame();
    ToolBarKind = 4;
    DrawToolBar();
    SelectMenu(kDentalMenuSet);
    SelectPalettePreset(kDentalPalettePreset);
    RedrawRequest = 0;

    // Bounded only by the user: every pass waits in ReadCommand.
    do {
        ReadCommand();
        RunDentalCommand();
        // What a command left unreported is told before it is cleared.
        if (CamError > 0) ReportCamError();
        CamError = 0;
        WaitMouseRelease();
        // A click into the view repeats no dental command.
        if (CurrentCommand != kDentalLeave && u16(CurrentCommand) < u16(kLeaveWorkspace)) CurrentCommand = 0;
        if (RedrawRequest && CurrentCommand != kDentalLeave) {
            SelectMenu(kDentalMenuSet);
            DentalRedraw(false);
            RedrawRequest = 0;
        }
    } while (CurrentCommand != kDentalLeave && u16(CurrentCommand) < u16(kLeaveWorkspace));

    LeaveModule();
    DentalWorkspaceActive = false;
}

void EnterDentalModule() {
    gEditionBefore = EditionNumber;
    EditionNumber = kDentalEdition;
    if (!DirExists(DentalModuleFolder())) ForceDirs(DentalModuleFolder());
    // Both bytes are read before either is changed and are written back after the loop, so the
    // display settings outlast the module.
    const u8 displayMode = DentalRecordByte(kDisplayRecord, kDisplayModeByte);
    const u8 dentalView = DentalRecordByte(kDisplayRecord, kDentalViewByte);
    SetDentalRecordByte(kDisplayRecord, kDisplayModeByte, 1);
    SetDentalRecordByte(kDisplayRecord, kDentalViewByte, 0);
    const u8 panel = PanelEnabled;
    PanelEnabled = 0;
    // Esc goes back as the shown list's Back entry does.
    const TCommandCode esc = EscChoosesCommand;
    const i16 escSet = EscChoosesInSet;
    EscChoosesCommand = kDentalLeave;
    EscChoosesInSet = kEscChoosesListBack;
    DentalMainLoop();
    EscChoosesCommand = esc;
    EscChoosesInSet = escSet;
    PanelEnabled = panel;
    SetDentalRecordByte(kDisplayRecord, kDisplayModeByte, displayMode);
    SetDentalRecordByte(kDisplayRecord, kDentalViewByte, dentalView);
    ToolBarKind = 1;
}

}  // namespace quor
