#include "commands/OperationsMenu.h"

#include <array>
#include <string>

#include "commands/DragTransformCommand.h"
#include "commands/SelectionCopies.h"
#include "cycles/ContourDirection.h"
#include "drawing/ContourEditCommands.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/LayerCommands.h"
#include "drawing/RecordScans.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/Cp1252.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CrossingSplit.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/PromptStrip.h"

namespace quor {

TCourse3DProc Course3DOperation = nullptr;

namespace {

constexpr TCommandCode kRowsFirst = kFirstOperation;
std::array<TCommandHandler, std::size_t(kLastOperation - kRowsFirst + 1)> gRows{};
std::vector<TCommandCode> gRowsSetTwice;

bool InRange(TCommandCode code) { return (code >= 50 && code <= 80) || (code >= 700 && code <= 799); }

void RunRow(TCommandCode code) {
    if (TCommandHandler op = OperationRow(code)) op();
    else CommandNotAvailable();
}

// A list 32 pixels above the mouse.
void OperationsStartList(TMenuList& list, u16 title) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.Title = MessageText(i16(title), -39);
}

void OperationsSetEntry(TMenuList& list, int i, u16 caption, const char* icon) {
    list.Captions[std::size_t(i)] = MessageText(i16(caption), -39);
    list.Keywords[std::size_t(i)] = icon;
}

std::string OperationsFolderOf(const std::string& path) {
    const std::size_t at = path.find_last_of('\\');
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

}  // namespace

void SetOperationRow(TCommandCode code, TCommandHandler operation) {
    if (!InRange(code)) return;
    if (gRows[std::size_t(code - kRowsFirst)] != nullptr) gRowsSetTwice.push_back(code);
    gRows[std::size_t(code - kRowsFirst)] = operation;
}

const std::vector<TCommandCode>& OperationRowsSetTwice() { return gRowsSetTwice; }

TCommandHandler OperationRow(TCommandCode code) {
    return InRange(code) ? gRows[std::size_t(code - kRowsFirst)] : nullptr;
}

void ClearOperationRows() {
    gRows.fill(nullptr);
    gRowsSetTwice.clear();
    Course3DOperation = nullptr;
}

bool OperationNeedsSelection(TCommandCode code) {
    if (code > 790) return false;
    return code != 50 && code != 702 && code != 710 && code != 713 && code != 714;
}

void OperationsDispatch() {
    const TCommandCode code = CurrentCommand;
    if (OperationNeedsSelection(code) && !EnsureCheckedSelection()) return;
    WaitMouseRelease();
    RunRow(code);
}

void DeleteCommand() {
    if (SelectionPresent) OperationsDispatch();
    else DeleteContourAtPoint(CurrentLayerFile());
}

void BuildMillingPathList(TMenuList& list) {
    OperationsStartList(list, 1050);
    OperationsSetEntry(list, 0, 3736, "Fraesweg");
    OperationsSetEntry(list, 1, 1050, "Fraesweg");
    OperationsSetEntry(list, 2, 138, "SCHRAUSS");
    OperationsSetEntry(list, 3, 2393, "LaserIco");
}

void MillingPathList() {
    TMenuList list;
    BuildMillingPathList(list);
    RunMenuList(list);
    if (list.Result < 1 || list.Result > 4) return;
    CurrentCommand = kMillingPathRows[std::size_t(list.Result - 1)];
    RunRow(CurrentCommand);
}

void BuildCourseList3D(TMenuList& list, std::array<ShortString<39>, 11>& lines) {
    OperationsStartList(list, 699);
    lines = {};
    lines[0] = MessageText(20000, -39);
    lines[1] = MessageText(20001, -39);
    lines[2] = MessageText(20002, -39);
    list.TextLines = lines.data();
    OperationsSetEntry(list, 0, 2280, "LiearVerl3D");
    OperationsSetEntry(list, 1, 2313, "LiearVerl3D");
    OperationsSetEntry(list, 2, 2133, "LiearVerl3D");
}

void CourseList3D() {
    TMenuList list;
    std::array<ShortString<39>, 11> lines;
    BuildCourseList3D(list, lines);
    RunMenuList(list);
    switch (list.Result) {
    case 1:
    case 2:
        if (Course3DOperation) {
            ConvertPenUpMoves(kSelectionFile, 0);
            Course3DOperation(list.Result == 1 ? 0.6283 : 3.1416);
        } else {
            CommandNotAvailable();
        }
        break;
    case 3:
        if (TCommandHandler ramp = OperationRow(kCourseRampRow)) {
            SaveUndoState(kUndoSelection);
            ramp();
        } else {
            // Logged under the row that is missing, with the entry's caption.
            ShowNotAvailable(kCourseRampRow, list.Captions[2].Str());
        }
        break;
    default: return;
    }
    RequestSelectCommand();
}

void ImportPartAsSelection() {
    MergeSelection();
    ShortString<255> folder;
    ReadParamRecord(kPartFolderRecord, &folder, sizeof folder);
    std::string name;
    SelectFile(folder.Str(), ".TM1", 1, 0, name);
    if (name.empty()) return;
    folder = OperationsFolderOf(name);
    WriteParamRecord(kPartFolderRecord, &folder, sizeof folder);
    if (FileRecordCount(name) <= 1) return;
    const std::string upper = Cp1252UpperStr(name);
    if (upper.size() >= 4 && upper.substr(upper.size() - 4) == ".TM1" && HasSpecialRecords(name) &&
        !AskQuestion(MessageText(1632, -39) + "\n" + MessageText(1083, -39)))
        return;
    SaveUndoState(kUndoCurrentLayer);
    // The part's records behind the reference record; layer switches are
    // left out, everything else (spline ends too) is kept.
    std::vector<TVectorRecord> part, selection{MakeRecord(11, 0, 0, kPartReferenceValue)};
    ReadVectorRecords(name, part);
    for (const TVectorRecord& r : part)
        if (r.kind != 128) selection.push_back(r);
    WriteVectorRecords(kSelectionFile, selection);
    DrawVectorFile(kSelectionFile, kRopCopy, kMarkColour, 0);
    SelectionPresent = 1;
    WaitMouseRelease();
    DragTransform(kDragMove | kDragAbsolute, kDragPlaceThenCopy);
}

void MoveSelectionToLayer(u8 copy) {
    const u8 old = CurrentLayer;
    if (!ChooseLayer(4, LayerVisible)) {
        CurrentLayer = old;
        return;
    }
    const u8 chosen = CurrentLayer;
    SaveUndoState(kUndoSelection | kUndoAllLayers);
    AppendVectorFile(kSelectionFile, LayerTmpName(chosen));
    DrawVectorFile(kSelectionFile, kRopCopy, LayerColor(chosen), 0);
    if (copy) {
        AppendVectorFile(kSelectionFile, LayerTmpName(old));
        DrawVectorFile(kSelectionFile, kRopCopy, LayerColor(old), 0);
    }
    ClearSelection();
    CountLayerRecordsOf(chosen);
    CountLayerRecordsOf(old);
    CurrentLayer = old;
}

void CopyFromLayer() {
    MergeSelection();
    const u8 old = CurrentLayer;
    if (!ChooseLayer(3, LayerVisible)) {
        CurrentLayer = old;
        return;
    }
    const u8 chosen = CurrentLayer;
    if (ConfirmDataCleanup(CurrentLayerFile(), CurrentLayerColor(), kCheck3DRecords)) {
        ShowPrompt(MessageText(384, -39));
        do {
            InteractiveSelect(CurrentLayerFile(), 0);
        } while (ButtonCode != 4 && ActiveBackend());
        ClearPromptArea();
    }
    CurrentLayer = old;
    if (SelectionPresent && FileRecordCount(kSelectionFile) > 0) {
        AppendVectorFile(kSelectionFile, LayerTmpName(chosen));
        SaveUndoState(kUndoCurrentLayer);
        AppendVectorFile(kSelectionFile, CurrentLayerFile());
        DrawVectorFile(kSelectionFile, kRopCopy, CurrentLayerColor(), 0);
    }
    ClearSelection();
    CountLayerRecordsOf(chosen);
    CountLayerRecordsOf(old);
    WaitMouseRelease();
}

void ReverseSelectionCommand() {
    if (!ConfirmDataCleanup(kSelectionFile, kMarkColour, 7)) return;
    SaveUndoState(kUndoCurrentLayer | kUndoSelection);
    ReverseContours(kSelectionFile, kMarkColour);
    // The arrows on the view show the old directions until it is redrawn.
    if (ViewOptions & kShowDirections) RedrawScreen(2);
}

void SplitSelectionAtCrossings() {
    // The pieces go to a scratch file first: a search that stops writes its
    // input there unsplit (and cleaned of short steps and non-path records),
    // which must not become the selection. So the selection changes only
    // after a whole split, and only then is an undo level taken.
    SplitAtCrossings(kSelectionFile, kSplitScratchFile);
    const i16 state = CorrIoState;
    CorrIoState = 0;
    if (state == 0) {
        SaveUndoState(kUndoCurrentLayer | kUndoSelection);
        // A failed copy leaves its file error pending in CamError.
        TransferVectorFile(kSplitScratchFile, kSelectionFile, kTransferReplace, kMarkColour);
    }
    CreateEmptyFile(kSplitScratchFile);
    if (state > 0) {
        // Esc (1) marks this command's log line aborted: no select command
        // may stand in for it.
        if (state == kTooManyCrossings) ShowError(MessageText(i16(kMsgTooManyCrossings), -kMessageTextLength));
        CamError = state;
        return;
    }
    RequestSelectCommand();
}

}  // namespace quor
