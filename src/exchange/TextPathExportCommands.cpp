/*
 * Turns the chosen layers of the drawing into one job file and sends it to the printer, a menu,
 * the hand-off or a format writer. RunTextExport is the common path: merge the selection, choose
 * layers, switch the screen, prepare, fit arcs in range mode, send, restore the screen.
 * DirectMachineExport and RepeatedTextExport follow the same path with a middle part of their own.
 * CamError carries a failure from step to step, and a value above zero stops the sending. What the
 * send step reports as written decides whether serial numbers are kept, and the menu set from
 * BeginExportScreen must reach EndExportScreen.
 */
#include "exchange/TextPathExportCommands.h"

#include <array>

#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "exchange/ExchangeServices.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/ExportLayers.h"
#include "exchange/ExportSettings.h"
#include "exchange/PrintCommands.h"
#include "exchange/PrintSettings.h"
#include "exchange/FileExchangeServices.h"
#include "exchange/FormatMenus.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "nc/DinIsoExportCommands.h"
#include "exchange/NcHandoffCommand.h"
#include "platform/FileReplace.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ScreenLayout.h"
#include "toolpath/LayerChooserDialog.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// kArcOptionByte is 116, the last byte of a record this long, so a smaller size would put the
// option outside the buffer.
constexpr int kArcOptionSize = 117;
constexpr i16 kCopiesMin = 2, kCopiesMax = 9999;
constexpr f32 kCopyStart = 1.0f, kCopyEnd = 2.0f;
constexpr u8 kMarkerKind = 128;
constexpr TCommandCode kDrawingSaveCommand = 3131;

// What a prepared job is sent to.
enum class TSend : u8 { ByFlags, Entry, Preset };

// The screen while a job is out: tool bar 2, no menus, the layout limits.
i16 BeginExportScreen() {
    // Read before the menus are taken away, because EndExportScreen needs this value to select the
    // same set again.
    const i16 set = CurrentMenuSet;
    ToolBarKind = 2;
    RestoreToolBar();
    SetMenuGroups(0);
    ResetViewLayout();
    ZoomToBox(LayoutLimits);
    DrawWorkArea(false);
    return set;
}

// The common end: the serial numbers of a job that went out nowhere come
// back, the job file is emptied, menus and tool bar return.
void EndExportScreen(i16 set, bool wentOut) {
    // Ends the hold that RepeatedTextExport sets. The call is made for the other commands too,
    // which never set one.
    HoldSerialNumbers(false);
    if (wentOut)
        KeepSerialNumbers();
    else
        RestoreSerialNumbers();
    ClearSelection();
    ToolBarKind = 1;
    RestoreToolBar();
    SetMenuGroups(7);
    ApplyRulerSettings();
    SelectMenu(set);
    RedrawWithView(LayoutLimits, 2);
}

TLayerChoiceFlags ReadExportFlags() {
    TLayerChoiceFlags f{};
    ReadParamRecord(kExportLayerChoiceRecord, f.flag, kMaxLayers);
    return f;
}

void WriteExportFlags(const TLayerChoiceFlags& f) { WriteParamRecord(kExportLayerChoiceRecord, f.flag, kMaxLayers); }

void TextPathExportPrepare(const std::string& job, const TLayerList& list, bool textLayout, bool askStations = true) {
    // Cleared first, so that the callers' tests of CamError see the result of this preparation and
    // not an older error.
    CamError = 0;
    PrepareExportJob(kTextStoreName, job, list, true, textLayout, askStations);
}

// A printout asks for tool stations only where it draws the milling tracks.
bool StationsMatter(i32 flags) { return !(flags & kExportPrint) || ReadPrintSettings().Rendering == 'B'; }

// Arcs into the job when record 42 asks for them. Only a complete fitting
// replaces the job; false (error pending) when the fitting failed.
bool FitArcsIfAsked() {
    std::array<u8, kArcOptionSize> rec{};
    ReadParamRecord(kArcOptionRecord, rec.data(), kArcOptionSize);
    // With the option off there is nothing to do, which counts as success: the job goes out with
    // its paths unfitted.
    if (rec[kArcOptionByte] == 0) return true;
    // Emptied before the fitting, so that the record count tested below can only come from this
    // run.
    CreateEmptyFile(kFittedJobFile);
    ExchangeServices.reduceAndFitArcs(kJobFile, kFittedJobFile, 8, 10000.0f, 0.1f, 6.2831855f);
    if (CamError > 0) {
        CreateEmptyFile(kFittedJobFile);
        return false;
    }
    // An empty job fits to nothing: it goes out as it is.
    if (FileRecordCount(kFittedJobFile) <= 0) return true;
    sys::ReplaceFile(kFittedJobFile, kJobFile, false);
    if (IOResult() != 0) {
        // Returning false alone would stop the sending without a reason, so the failed replacement
        // is also left in CamError.
        CamError = kIoRenameFailed;
        return false;
    }
    CreateEmptyFile(kFittedJobFile);
    return true;
}

// Step 4: the prepared job to where the flags and the output mode send it.
void SendByFlags(i32 flags) {
    // Printing is tested first: with both the print and the save-as bit set, the job is only
    // printed. This return also comes before the wheel zoom is switched off.
    if (flags & kExportPrint) {
        PrintDrawing();
        return;
    }
    WheelZoomOn = 0;
    if (flags & kExportSaveAs) {
        SaveAsMenu(kJobFile);
    } else {
        // Modes 0 and 1 open the export menu and mode 2 hands the job off. With any other mode the
        // job is sent nowhere.
        switch (GetOutputMode()) {
        case 0:
        case 1: ExportMenu(kJobFile); break;
        case 2:
            CurrentCommand = kHandOffCommand;
            ExportImportDispatch(kJobFile, false);
            break;
        default: break;
        }
    }
    WheelZoomOn = 1;
}

// The steps after a preparation; true when the job went out.
bool SendPrepared(i32 flags, TSend send, TCommandCode code, bool fit) {
    bool wrote = false;
    // The error test stands before the fitting, so a job that failed in preparation is never
    // fitted. With fit false the job goes out as prepared.
    if (CamError <= 0 && (!fit || FitArcsIfAsked())) {
        // Cleared directly before sending, so that ExportDone below answers for this job and not
        // for an earlier export.
        ClearExportDone();
        switch (send) {
        case TSend::ByFlags: SendByFlags(flags); break;
        case TSend::Entry: RunExportEntry(i16(code), kJobFile); break;
        case TSend::Preset:
            // Any other code writes nothing here. An error raised during the writing also makes
            // this result false.
            if (code == 3184 || code == 3185) {
                wrote = ExportDinIsoWithDialect(kJobFile, code == 3184 ? 117 : 107) && CamError <= 0;
            }
            break;
        }
        wrote = wrote || ExportDone();
    }
    // Tested outside the block above, since an empty job is an error that skips the block.
    if (CamError == kJobEmpty) NoPathsMessage();
    return wrote;
}

void RunTextExport(i32 flags, TSend send, TCommandCode code) {
    // With flags 0x47 the low four bits give mode 7, the range dialog, and the remaining 0x40 is
    // the save-as bit that SendByFlags tests later.
    const u8 mode = u8(flags & kExportDialogMask);
    MergeSelection();
    TLayerChoiceFlags layers = ReadExportFlags();
    TLayerList list{};
    // A cancelled dialog leaves before the screen is switched and before the flags are stored, so
    // there is nothing to undo.
    if (!ExportLayerChoice(mode, false, layers, list)) return;
    WriteExportFlags(layers);
    const i16 set = BeginExportScreen();
    TextPathExportPrepare(kJobFile, list, mode == kRangeDialogMode, StationsMatter(flags));
    const bool wrote = SendPrepared(flags, send, code, mode == kRangeDialogMode);
    EndExportScreen(set, wrote);
}

// Appends one record that separates copies: x is 0, and y tells the start of a copy (1) from its
// end (2). False when the record could not be written.
bool AppendMarker(f32 which) {
    const TVectorRecord m = MakeRecord(kMarkerKind, 0.0f, which, 0.0f);
    return WriteRecordsAside(kCopiesFile, i32(sizeof m), &m, 1, true);
}

i16 AskCopies() {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgCopiesLabel, -39), f32(kCopiesMin), 'I', kCopiesMin, kCopiesMax, 4, 0);
    // Result 3 leaves without a number. The 0 returned for it lies below kCopiesMin, which is how
    // the caller recognises it.
    if (ParamDialogPlain(MessageText(kMsgCopiesTitle, -39), f, 1) == 3) return 0;
    return i16(f[0].Value);
}

}  // namespace

// The range text is used only in mode 7 and only when it is not empty; otherwise the flags decide.
// With skipDialog the remembered text and the given flags are taken unchanged, and the result is
// always true. A cancelled dialog stores no range text.
bool ExportLayerChoice(u8 mode, bool skipDialog, TLayerChoiceFlags& flags, TLayerList& list) {
    ShortStr range(ReadLayerRangeText());
    if (!skipDialog && !RunLayerChoice(mode, flags, 4, kLayerRangeMax, range)) return false;
    const std::string text = range.Str();
    if (mode == kRangeDialogMode && !text.empty())
        list = ParseLayerRange(text, LayerCount);
    else
        list = FlaggedLayers(flags, LayerCount);
    WriteLayerRangeText(text);
    return true;
}

void ExportTextPaths(i32 flags) {
    RunTextExport(flags, TSend::ByFlags, 0);
}

// Does nothing in output mode 0. The layer choice skips its dialog, so its result needs no test
// and the flags are not written back.
void DirectMachineExport() {
    if (GetOutputMode() == 0) return;
    MergeSelection();
    TLayerChoiceFlags layers = ReadExportFlags();
    TLayerList list{};
    ExportLayerChoice(kRangeDialogMode, true, layers, list);
    const i16 set = BeginExportScreen();
    TextPathExportPrepare(kJobFile, list, true);
    bool wrote = false;
    if (CamError <= 0 && FitArcsIfAsked()) {
        ClearExportDone();
        // Set only after the preparation succeeded: NoPathsText names the command in
        // CurrentCommand, which for an empty job must still be the one the user gave.
        CurrentCommand = LastExportFormat();
        ExportImportDispatch(kJobFile, true);
        wrote = ExportDone();
        Delay(600);
    }
    if (CamError == kJobEmpty) NoPathsMessage();
    EndExportScreen(set, wrote);
}

void RepeatedTextExport() {
    MergeSelection();
    TLayerChoiceFlags layers = ReadExportFlags();
    TLayerList list{};
    if (!ExportLayerChoice(kRangeDialogMode, false, layers, list)) return;
    WriteExportFlags(layers);
    const i16 set = BeginExportScreen();
    const i16 copies = AskCopies();
    bool wrote = false;
    if (copies >= kCopiesMin) {
        // The file is started empty because markers and jobs are only appended to it. For three
        // copies it ends up with marker 1, job, marker 2, three times over.
        CreateEmptyFile(kCopiesFile);
        HoldSerialNumbers(true);
        KeepSerialNumbers();
        bool complete = true;
        for (i16 k = 0; k < copies && complete; ++k) {
            complete = AppendMarker(kCopyStart);
            // Prepared anew for each copy instead of copying one job three times, so that serial
            // numbers can differ between the copies.
            if (complete) TextPathExportPrepare(kJobFile, list, true);
            // A copy that was cancelled or failed stops the whole output:
            // no job with a part copy goes out.
            complete = complete && CamError <= 0 && TransferVectorFile(kJobFile, kCopiesFile, 0, CurrentLayerColor()) &&
                       AppendMarker(kCopyEnd);
        }
        if (complete) {
            // SendPrepared reads kJobFile, so the collected copies must take the place of the last
            // single job.
            sys::ReplaceFile(kCopiesFile, kJobFile, false);
            if (IOResult() != 0) CamError = kIoRenameFailed;
        } else {
            // A failed append can leave CamError at 0. An error has to be pending here, or
            // SendPrepared would send the last single job.
            if (CamError <= 0) CamError = kIoRenameFailed;
            CreateEmptyFile(kCopiesFile);
        }
        wrote = SendPrepared(kRangeDialogMode, TSend::ByFlags, 0, true);
    }
    EndExportScreen(set, wrote);
}

void DinIsoPresetExport(TCommandCode code) { RunTextExport(kRangeDialogMode, TSend::Preset, code); }

// Sends the job file as it stands: no layer choice, no preparation and no arc fitting come before
// the menu.
void SortWorkspaceExport() {
    ToolBarKind = 2;
    RestoreToolBar();
    SetMenuGroups(0);
    WheelZoomOn = 0;
    ExportMenu(kJobFile);
    WheelZoomOn = 1;
    ApplyRulerSettings();
}

void SaveAsMenu(const std::string& jobFile) {
    struct TRow {
        const char* caption;
        const char* keyword;
        i16 state;
        i16 dialect;  // 0: through the dispatcher
        TCommandCode code;
    };
    static constexpr TRow kRows[] = {
        {"Tekvol SLD", "SpeichUnter", 1, 0, kDrawingSaveCommand},
        {"DIN/ISO", "MaschFraes", 1, 0, 3107},
        {"Eckelm. (Tavenrode)", "MaschFraes", 50, 20, 0},
        {"Eckelm. (Dorv)", "MaschFraes", 49, 109, 0},
        {"Eckelm. MAchsen(Tavenrode)", "MaschFraes", 50, 39, 0},
        {"Eckelm. MAchsen(Dorv)", "MaschFraes", 49, 108, 0},
    };
    Redraw(jobFile, 24);
    // The menu opens again after each export, so one job can be saved in several formats until the
    // user leaves the menu.
    for (;;) {
        TMenuList m;
        InitMenuList(m);
        m.X = MouseX;
        m.Y = i16(std::max(MouseY - 32, 0));
        m.Title = MessageText(kMsgExportTitle, 8);
        m.PictureName = "ExportBild";
        for (std::size_t k = 0; k < std::size(kRows); ++k) {
            m.Captions[k] = kRows[k].caption;
            m.Keywords[k] = kRows[k].keyword;
            m.States[k] = kRows[k].state;
        }
        // Taken before the menu runs: if leaving it sets CamError to 1, the earlier value comes
        // back, so that closing the menu does not count as a failed export.
        const i32 before = CamError;
        RunMenuList(m);
        if (m.Result < 1 || m.Result > i16(std::size(kRows))) {
            if (CamError == 1) CamError = before;
            break;
        }
        // Results count from 1: result 3 is kRows[2], whose dialect 20 goes straight to the
        // DIN/ISO writer, while results 1 and 2 go through the dispatcher.
        const TRow& row = kRows[std::size_t(m.Result - 1)];
        if (row.dialect == 0) {
            CurrentCommand = row.code;
            ExportImportDispatch(jobFile, false);
        } else {
            RestoreToolBar();
            ExportDinIsoWithDialect(jobFile, row.dialect);
        }
        RestoreToolBar();
    }
}

std::string NoPathsText() {
    // The direct mill command gets a fixed name and the others their menu text. Trailing blanks
    // are cut so that the closing quote follows the name directly.
    std::string name = CurrentCommand == kDirectMillCommand ? std::string("direct mill auto")
                                                            : MenuTextByNumber(i16(CurrentCommand));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return MessageText(kMsgNoPaths, -39) + "\r\n" +
           MessageText(TotalLayerRecords() < 2 ? kMsgNoPathsEmpty : kMsgNoPathsLayers, -39) + "\r\n" +
           MessageText(kMsgNoPathsCommand, -39) + " \"" + name + "\"";
}

void NoPathsMessage() {
    ErrorSound();
    ShowInfo(NoPathsText());
}

// The code is copied at the start and passed down, so the entry that runs does not depend on
// CurrentCommand staying unchanged during dialogs and preparation.
void ExportFormatCommand() {
    const TCommandCode code = CurrentCommand;
    if (!FormatBuilt(code)) {
        CommandNotAvailable();
        return;
    }
    RunTextExport(kRangeDialogMode, TSend::Entry, code);
}

void ImportFormatCommand() {
    const TCommandCode code = CurrentCommand;
    RunImportEntry(i16(code), true);
    CurrentCommand = 0;
}

void DirectMillCommand() {
    // The order differs on purpose of the mode: DirectMachineExport must still see the old mode,
    // as it returns on 0, while ExportTextPaths needs mode 2 beforehand to reach the hand-off.
    if (HandOffRouteIsDirect()) {
        DirectMachineExport();
        SetOutputMode(2);
    } else {
        SetOutputMode(2);
        ExportTextPaths(kRangeDialogMode);
    }
}

}  // namespace quor
