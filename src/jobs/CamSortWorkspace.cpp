/*
 * Runs the CAM-sort workspace as a loop that reads a command, looks up its handler, calls it,
 * reports any error left behind and redraws on request. Handlers take no arguments: they work on
 * the shared work file kCamSortFile and on globals such as CamSortState and LayoutLimits. The work
 * file starts empty on entry and is replaced by loading or emptied by the new command, both of
 * which first offer to save it. The settings are read into CamSortState before the first redraw
 * and written back once the loop ends.
 */
#include "jobs/CamSortWorkspace.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "drawing/LayoutLimitsDialog.h"
#include "drawing/ProjectCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "cycles/HelpLineCommands.h"
#include "jobs/CamSortFiles.h"
#include "jobs/CamSortToolList.h"
#include "jobs/CamSortToolListCommands.h"
#include "platform/PascalFile.h"
#include "shell/CamSortDialogs.h"
#include "shell/HelpInfoMenu.h"
#include "shell/MenuBar.h"
#include "shell/ReadCommand.h"
#include "shell/ScreenLayout.h"
#include "shell/TextViewer.h"
#include "toolpath/CamErrors.h"
#include "ui/FileSelection.h"
#include "ui/OwnButtons.h"

namespace quor {

namespace {

// Both bounds are inclusive, so a single command is registered with first equal to last.
struct TCswRange {
    TCommandCode first, last;
    TCommandHandler handler;
};
// The order of entries matters: the lookup runs from the back, so a later registration wins over
// an earlier one that overlaps it.
std::vector<TCswRange> gCswRegistered;

std::string CswText(i16 n) { return MessageText(n, -39); }

std::string CswFolder(int record) {
    ShortString<255> folder;
    // The 256 bytes are the length byte plus 255 characters of the Pascal string; CswStoreFolder
    // writes the same size, so the two must change together.
    ReadParamRecord(TParamRecord(record), &folder, 256);
    return folder.Str();
}

void CswStoreFolder(int record, const std::string& chosen) {
    ShortString<255> folder(FileDirOf(chosen));
    WriteParamRecord(TParamRecord(record), &folder, 256);
}

bool CswHasObjects() { return CamSortFileHasObjects(kCamSortFile); }

// Question 3716 before the objects are replaced: on yes they are saved.
void CswOfferSave() {
    if (!CswHasObjects()) return;
    bool yes = false;
    if (AskMessage(kMsgCamSortSaveFirst, yes) && yes) SaveArrangementCommand();
}

std::string CswModeText(i16 mode) {
    switch (mode) {
    case 0: return CswText(3625);
    case 1: return CswText(351);
    case 2: return CswText(648);
    case 3: return CswText(3627);
    default: return std::string();
    }
}

void CswLimits() {
    LayoutLimitsDialog(kLimitsCamSortMode);
    // Keeps only bits 1 and 2 of whatever the dialog left, the same mask the workspace sets on
    // entry; a value of 7 becomes 6, for instance.
    LayoutOptions[0] &= 6;
    RedrawCamSortAtLimits();
}

void CswViewSettings() {
    if (!CamSortViewSettings()) return;
    ApplyRulerSettings();
    RedrawCamSort();
}

void CswHelpLines() {
    HelpLineMenu(0, 21);
    RedrawCamSort();
}

// The workspace's own commands; the object commands of other modules come
// through the registrations, the rest answer "not available yet".
TCommandHandler CswOwnHandler(TCommandCode code) {
    switch (code) {
    case 3401: return CswLimits;
    case 3413: return LoadArrangementCommand;
    // The lambda drops the bool result, which is of use only to direct callers of the save
    // command.
    case 3414: return [] { SaveArrangementCommand(); };
    case 3415: return CamSortToolListCommand;
    case 3416: return WriteObjectList;
    case 3417: return CamSortExportCommand;
    case 3418: return CamSortStationCommand;
    case 3420: return NewArrangementCommand;
    case 3422: return CamSortParamMenu;
    case 1096: return CswViewSettings;
    case 1102: return RedrawCamSort;
    case 1105: return RedrawCamSortAtLimits;
    case 1106: return ZoomOutCamSort;
    case 1107: return PreviousViewCamSort;
    case 1111: return ZoomExtentsCamSort;
    case 1114: return ZoomMenuCamSort;
    case 1698: return CswHelpLines;
    case 7901: return HelpInfoMenu;
    default: break;
    }
    // Reached only when no registered range covers the code, because CamSortHandlerOf asks the
    // registrations first. For other unknown codes the null result makes the loop call nothing.
    if ((code >= 3402 && code <= 3412) || code == 3421) return CommandNotAvailable;
    return nullptr;
}

}  // namespace

void RedrawCamSort() { RedrawCamSortLayers(); }
void RedrawCamSortAtLimits() { RedrawCamSortView(); }

// Mirror image of CamSortStateFromSettings: a field added to one must be added to the other, or
// its value is lost between two runs of the workspace. ReferenceMode changes between signed and
// unsigned 16 bits on the way.
TCamSortSettings CamSortSettingsFromState() {
    const TCamSortState& st = CamSortState;
    TCamSortSettings s{};
    s.ListColumns = st.ListColumns;
    s.ReferenceMode = u16(st.ReferenceMode);
    s.ShownRecords = st.ShownRecords;
    s.DisplayStyle = st.DisplayStyle;
    s.MaxShownRecords = st.MaxShownRecords;
    s.RotationStep = st.RotationStep;
    return s;
}

void CamSortStateFromSettings(const TCamSortSettings& s) {
    TCamSortState& st = CamSortState;
    st.ListColumns = s.ListColumns;
    st.ReferenceMode = i16(s.ReferenceMode);
    st.ShownRecords = s.ShownRecords;
    st.DisplayStyle = s.DisplayStyle;
    st.MaxShownRecords = s.MaxShownRecords;
    st.RotationStep = s.RotationStep;
}

// The mode picks the point printed as Rx0/Ry0: 1 takes corner1, 2 the middle of the two corners,
// and any other value the object's stored reference. The extents dx and dy are corner2 minus
// corner1 in every mode.
std::vector<std::string> ObjectListLines(const std::vector<TCamSortObjectEntry>& table, i16 mode) {
    std::vector<std::string> lines;
    std::string part;
    const std::string modeText = CswModeText(mode);
    // For a mode outside 0 to 3 the part stays empty and the title ends in empty brackets.
    if (mode >= 0 && mode <= 3)
        part = CswText(1987) + " = " + modeText + " : " + CswText(kMsgObjectListReference) + "(Rx0/Ry0) = " + modeText;
    lines.push_back(CswText(kMsgObjectListTitle) + "  [" + part + "]");
    lines.push_back(std::string(lines[0].size(), '-'));
    lines.push_back(std::string());
    for (std::size_t k = 0; k < table.size(); ++k) {
        const TCamSortObjectEntry& e = table[k];
        f32 rx = e.reference.x, ry = e.reference.y;
        if (mode == 1) {
            rx = e.corner1.x;
            ry = e.corner1.y;
        } else if (mode == 2) {
            // With corners at x 10 and 50 the list shows Rx0 as 30 and dx as 40.
            rx = (e.corner1.x + e.corner2.x) / 2;
            ry = (e.corner1.y + e.corner2.y) / 2;
        }
        char number[16], size[24];
        // Numbers count from 1, so the first object is 001; from the thousandth on the number
        // takes four digits and shifts its line by one column.
        std::snprintf(number, sizeof number, "%03d", int(k + 1));
        std::snprintf(size, sizeof size, "%7d", e.count);
        std::string name = e.name;
        // Only pads and never cuts: a name longer than 36 characters is kept whole and pushes the
        // columns after it to the right.
        if (name.size() < 36) name.resize(36, ' ');
        lines.push_back(std::string(number) + " " + name + "  Rx0=" + FormatReal(8, 3, rx) + " Ry0=" + FormatReal(8, 3, ry) +
                        "  dx=" + FormatReal(8, 3, e.corner2.x - e.corner1.x) +
                        " dy=" + FormatReal(8, 3, e.corner2.y - e.corner1.y) + " Pos=" + size);
    }
    return lines;
}

void WriteObjectList() {
    if (!CswHasObjects()) {
        ShowErrorNumber(kMsgCamSortNoObjects);
        return;
    }
    std::vector<TCamSortObjectEntry> table;
    ReadCamSortObjects(kCamSortFile, table);
    if (table.empty()) {
        ShowInfo(CswText(kMsgObjectListEmpty));
        return;
    }
    // When the text can't be written the viewer is not opened, so an older list is not shown as
    // the current one.
    if (!WriteCamSortText(kToolListTextFile, ObjectListLines(table, CamSortState.ReferenceMode))) return;
    ShowTextFile(kToolListTextFile, CamSortTextWidth(kToolListTextFile), 0);
}

bool SaveArrangementCommand() {
    if (!CswHasObjects()) {
        ShowErrorNumber(kMsgCamSortNoObjects);
        return false;
    }
    std::string name;
    SelectFile(CswFolder(kCamSortSaveFolderRecord), ".FPR", TFileKind(0), TFileDialogMode(1), name);
    // An empty name ends the command before the folder is stored, so the remembered folder stays
    // as it was.
    if (name.empty()) return false;
    // Stored before the write is tried, so the chosen folder is remembered even if saving then
    // fails.
    CswStoreFolder(kCamSortSaveFolderRecord, name);
    if (!SaveArrangement(kCamSortFile, name, LayoutLimits)) return false;
    LogCommand(3414, "Arrangement saved: " + name);
    return true;
}

void LoadArrangementCommand() {
    CswOfferSave();
    std::string name;
    SelectFile(CswFolder(kCamSortLoadFolderRecord), ".FPR", TFileKind(0), TFileDialogMode(0), name);
    if (name.empty()) return;
    CswStoreFolder(kCamSortLoadFolderRecord, name);
    const TArrangementCheck c = LoadArrangement(name, kCamSortFile, LayoutLimits);
    if (c != TArrangementCheck::Ok) {
        // A damaged file leaves the arrangement as it was.
        LogCommand(3413, "Arrangement refused: " + name + " (" + ArrangementCheckName(c) + ")");
        // When CamError is set, the workspace loop reports it after this handler returns; the
        // message here covers only a refusal that left no error number, so the user isn't told
        // twice.
        if (CamError == 0) ShowInfo(CswText(kMsgArrangementRefused) + "\r\n" + name);
        return;
    }
    LogCommand(3413, "Arrangement loaded: " + name);
    RedrawCamSortAtLimits();
}

void NewArrangementCommand() {
    if (!CswHasObjects()) {
        ShowErrorNumber(kMsgCamSortNoObjects);
        return;
    }
    bool yes = false;
    if (!AskMessage(kMsgCamSortNewQuestion, yes) || !yes) return;
    // Comes after the confirmation and before the file is emptied, since the save reads the
    // objects from that same file.
    CswOfferSave();
    CreateEmptyFile(kCamSortFile);
    RedrawCamSortAtLimits();
}

// Replaces an entry only if both bounds match exactly; overlapping ranges stay side by side. With
// 3402 to 3412 registered and then 3405 alone, 3405 goes to the second handler. Registering 3405
// again with a null handler removes that entry, and the first range answers it once more.
void RegisterCamSortCommand(TCommandCode first, TCommandCode last, TCommandHandler handler) {
    gCswRegistered.erase(std::remove_if(gCswRegistered.begin(), gCswRegistered.end(),
                                        [&](const TCswRange& r) { return r.first == first && r.last == last; }),
                         gCswRegistered.end());
    if (handler) gCswRegistered.push_back({first, last, handler});
}

TCommandHandler CamSortHandlerOf(TCommandCode code) {
    for (auto it = gCswRegistered.rbegin(); it != gCswRegistered.rend(); ++it)
        if (code >= it->first && code <= it->last) return it->handler;
    return CswOwnHandler(code);
}

void CamSortWorkspace() {
    ToolBarKind = 2;
    SetMenuGroups(0);
    ApplyRulerSettings();
    // The margin frame goes while the workspace runs; the drawing gets its
    // own option back afterwards.
    const u8 options = LayoutOptions[0];
    LayoutOptions[0] &= 6;
    // Each entry starts with no objects; whatever the work file held before is gone.
    CreateEmptyFile(kCamSortFile);
    CamSortStateFromSettings(ReadCamSortSettings());
    RedrawCamSortAtLimits();
    // The workspace's list stands in the icon panel's place while it runs.
    const TOwnMenuListScope ownList;
    do {
        SelectMenuWithPicture(kCamSortMenuSet, kCamSortPicture);
        ReadCommand();
        // A null handler is skipped, but the steps below still run for that command.
        if (TCommandHandler h = CamSortHandlerOf(CurrentCommand)) h();
        // A failure the command left is reported once, then cleared.
        ReportCamError();
        CamError = 0;
        // Waits out the click and drops waiting keys so that input meant for the finished command
        // doesn't start the next one.
        WaitMouseRelease();
        ClearKeyBuffer();
        if (RedrawRequest) RedrawCamSort();
    } while (CurrentCommand < kCamSortLeave);
    WriteCamSortSettings(CamSortSettingsFromState());
    LayoutOptions[0] = options;
}

void CamSortWorkspaceCommand() {
    SuspendDrawingView();
    CamSortWorkspace();
    // Kept across the resume, so the caller still sees the code that ended the workspace whatever
    // the resume does to CurrentCommand.
    const TCommandCode leaving = CurrentCommand;
    ResumeDrawingView(0);
    CurrentCommand = leaving;
}

}  // namespace quor
