/*
 * Runs the tool-list commands of the CAM-sort workspace between the work file and the dialogs. The
 * commands that change the list read it into memory, let the user work on it through the text
 * viewer, the station menu or the tool dialog, and write it back into the path headers. The export
 * command checks the stations first, builds the job and then starts the export. The sort and
 * station menus act on a list the caller owns, so storing the result is left to the caller.
 */
#include "jobs/CamSortToolListCommands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "exchange/TextPathExportCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/view/ViewDraw.h"
#include "jobs/CamSortFiles.h"
#include "platform/PascalFile.h"
#include "shell/CamSortData.h"
#include "shell/TextViewer.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolLibraryCommands.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"

namespace quor {

namespace {

constexpr i16 kCstJobColour = 274;

std::string CstText(i16 n) { return MessageText(n, -39); }

void CstDrawJobBlock(const TVectorRecord* records, i32 count) { DrawRecordArray(records, count, kRopCopy, kCstJobColour); }

// The distinct tools of the list in the tool dialog's table; on OK every
// entry takes the station of its tool. False when nothing was done.
bool CstToolDialog(TToolList& entries) {
    NumberToolList(entries);
    std::vector<TToolRecord> distinct = DistinctTools(entries);
    if (int(distinct.size()) > kStationDialogTools) {
        ShowInfo(CstText(kMsgStationTooManyTools) + " " + std::to_string(distinct.size()) + " > " +
                 std::to_string(kStationDialogTools));
        return false;
    }
    // An empty list ends here, before the index of the last used slot, size - 1, would become -1.
    if (distinct.empty()) return false;
    TToolTable table{};
    for (int k = 0; k < kStationDialogTools; ++k) InitToolRecord(table.slots[k], 7);
    for (std::size_t k = 0; k < distinct.size(); ++k) table.slots[k] = distinct[k];
    i16 index = 0;
    if (!ChooseToolFrom(CstText(kMsgStationToolsTitle), table, index, int(distinct.size()) - 1, 0)) return false;
    // Only the station comes back from the dialog. ApplyDistinctStations finds the entries of a
    // tool by its dimensions, so taking over edited dimensions too could leave entries without an
    // equal tool.
    for (std::size_t k = 0; k < distinct.size(); ++k) distinct[k].WSt = table.slots[k].WSt;
    ApplyDistinctStations(entries, distinct);
    return true;
}

void CstShowToolTable(const std::vector<TToolRecord>& distinct) {
    if (!WriteToolTableText(kToolListTextFile, distinct)) return;
    ShowTextFile(kToolListTextFile, CamSortTextWidth(kToolListTextFile), 0);
}

// The list of the work file; false (nothing to do) with error 42 when it
// holds no objects, or when reading stopped.
bool CstReadWorkList(TToolList& entries) {
    if (!CamSortFileHasObjects(kCamSortFile)) {
        ShowErrorNumber(42);
        return false;
    }
    return ReadToolList(kCamSortFile, entries);
}

}  // namespace

i32 CamSortTextWidth(const std::string& file) {
    const i32 longest = LongestLineOf(file);
    // A character takes 8 pixels, and the 32 are the 4 spare characters. With ScreenWidth 800, 96
    // characters need exactly 800 and give 100; 97 need 808 and get the full width, also 100.
    if (longest * 8 + 32 > ScreenWidth) return std::max<i32>(ScreenWidth / 8, 10);
    return longest + 4;
}

void SortToolListMenu(TToolList& entries) {
    i16 criterion = 0;
    ChooseToolSortCriterion(criterion, true);
    // The preset 0 survives when the menu sets no key, and the list then keeps its order without a
    // message.
    if (criterion <= 0) return;
    if (entries.empty()) {
        ShowInfo(CstText(kMsgSortNoEntries));
        return;
    }
    if (entries.size() == 1) {
        ShowInfo(CstText(kMsgSortOneEntry));
        return;
    }
    if (int(entries.size()) >= kToolListMax) return;
    if (SortToolList(entries, criterion))
        ShowInfo(CstText(kMsgStationZeroFirst) + " " + CstText(kMsgStationZeroSecond));
}

TMenuList StationMenuList(i16 x, i16 y) {
    TMenuList m;
    InitMenuList(m);
    m.X = x;
    // Opens 48 pixels above the mouse but not above the screen: y 200 gives 152, y 30 gives 0.
    m.Y = i16(std::max(y - 48, 0));
    m.Title = CstText(kMsgStationMenuTitle);
    m.Captions[0] = CstText(kMsgStationAssign);
    m.Keywords[0] = "Werkzeug";
    m.Captions[1] = CstText(kMsgStationRenumber);
    m.Keywords[1] = "WerkzWSt";
    m.Captions[2] = CstText(kMsgStationToolDialog);
    m.Keywords[2] = "Werkzeug";
    return m;
}

void StationMenu(TToolList& entries, i16& result) {
    // Preset so that the early return, a cancelled dialog or no choice tells the caller there is
    // nothing to store.
    result = 3;
    TMenuList m = StationMenuList(MouseX, MouseY);
    RunMenuList(m);
    switch (m.Result) {
    case 1:
    case 2: {
        if (entries.size() < 2) return;
        std::vector<TToolRecord> distinct;
        if (!PrepareStations(entries, m.Result == 2, distinct)) ShowInfo("Error!");
        result = 2;
        CstShowToolTable(distinct);
        break;
    }
    case 3:
        if (CstToolDialog(entries)) result = 2;
        break;
    default: break;
    }
}

bool CheckStationsBeforeOutput(const std::string& camSortFile) {
    TToolList entries;
    if (!ReadToolList(camSortFile, entries)) return false;
    if (StationsConsistent(entries)) return false;
    std::string text;
    for (int k = 0; k < 5; ++k) text += (k ? "\r\n" : "") + CstText(kMsgStationCheck[k]);
    ShowInfo(text);
    return true;
}

void EditToolListText(TToolList& entries, u32 columns) {
    if (!WriteToolListText(kToolListTextFile, entries, columns)) return;
    ShowTextFile(kToolListTextFile, CamSortTextWidth(kToolListTextFile), 0);
    // Without a file after the viewer closes there is nothing to read back, and the entries stay
    // as they were.
    if (!sys::FileExists(kToolListTextFile)) return;
    const TToolListTextRead r = ReadToolListText(kToolListTextFile, entries);
    if (r.refused.empty()) return;
    std::string lines;
    // Names at most 20 lines: 23 refused ones give the first 20 and then the dots.
    for (std::size_t k = 0; k < r.refused.size() && k < 20; ++k) lines += (k ? ", " : "") + std::to_string(r.refused[k]);
    if (r.refused.size() > 20) lines += ", ...";
    LogCommand(0, "Tool list text refused: lines " + lines);
    ShowInfo(CstText(kMsgToolListLinesRefused) + "\r\n" + lines);
}

// Bit 0x1 is forced on because ReadToolListText identifies an entry by the number that leads its
// line.
void EditToolListText(TToolList& entries) { EditToolListText(entries, CamSortState.ListColumns | 0x1); }

void CamSortToolListCommand() {
    TToolList entries;
    if (!CstReadWorkList(entries)) return;
    NumberToolList(entries);
    EditToolListText(entries);
    // Written even after a refused text, since NumberToolList may have changed the numbers.
    WriteToolListBack(kCamSortFile, entries);
    RedrawCamSortLayers();
}

void CamSortStationCommand() {
    TToolList entries;
    if (CstReadWorkList(entries)) {
        i16 result = 3;
        StationMenu(entries, result);
        if (result == 2) WriteToolListBack(kCamSortFile, entries);
    }
    RedrawCamSortLayers();
}

void CamSortExportCommand() {
    if (!CamSortFileHasObjects(kCamSortFile)) {
        ShowErrorNumber(42);
        return;
    }
    // An unreadable list also answers false, so CamError has to be asked separately before the job
    // is built.
    if (CheckStationsBeforeOutput(kCamSortFile) || CamError != 0) return;
    // The view is redrawn first because BuildCamSortJob draws the blocks over it as it appends
    // them.
    RedrawCamSortView();
    if (!BuildCamSortJob(kCamSortFile, kCamSortJobFile, CstDrawJobBlock)) return;
    LogCommand(3417, "CAM sort job: " + std::to_string(FileRecordCount(kCamSortJobFile)) + " records");
    SortWorkspaceExport();
    RedrawCamSortLayers();
}

}  // namespace quor
