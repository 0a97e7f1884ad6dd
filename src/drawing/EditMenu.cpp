#include "drawing/EditMenu.h"

#include <algorithm>

#include "cycles/ContourDirection.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/LayerCommands.h"
#include "drawing/ParkedSelection.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionGroups.h"
#include "drawing/SelectionState.h"
#include "drawing/SelectionStatsWindow.h"
#include "drawing/UndoStore.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/Backend.h"
#include "ui/OwnButtons.h"

namespace quor {

namespace {

struct TEditMenuRow {
    i16 caption;
    const char* keyword;
};

constexpr TEditMenuRow kEditRows[kEditMenuRows] = {
    {1557, "SUCHALLE"},   {1556, "EntMarkAlle"},  {2238, "MarkPos"},    {713, "EntMarkPos"},
    {2328, "MarkInLayer"}, {4025, "BAHNDREH"},    {2731, "_Wegeinfo"},  {3006, "Ausschneiden"},
    {701, "Kopieren_W"},  {1355, "Einfuegen"},    {3375, "LOESCHEN"},   {2239, "GRUPPIEREN"},
    {2240, "GRUPPIERAUFHEB"},
};

constexpr i16 kRowNormal = 1, kRowGrey = 3, kRowShaded = 33, kRowShadedGrey = 35;

bool EditSelectionPresent() { return SelectionPresent != 0 && FileRecordCount(kSelectionFile) > 0; }

void ReverseSelection() {
    if (!ConfirmDataCleanup(kSelectionFile, 12, 7)) return;
    SaveUndoState(TUndoParts(3));
    ReverseContours(kSelectionFile, 12);
    if (ViewOptions & 0x20) RedrawScreen(2);
}

}  // namespace

TMenuList EditMenuList(i16 rows) {
    TMenuList menu;
    InitMenuList(menu);
    menu.X = MouseX;
    menu.Y = i16(std::max(MouseY - 32, 0));
    menu.Title = MessageText(kMsgEditMenuTitle, -39);
    menu.Result = 1;
    const bool layerEmpty = FileRecordCount(CurrentLayerFile()) <= 0;
    const bool selected = EditSelectionPresent();
    const u8 groups = SelectionGroupState();
    const i16 shaded = selected ? kRowShaded : kRowShadedGrey;
    const i16 states[kEditMenuRows] = {
        layerEmpty ? kRowGrey : kRowNormal,
        selected ? kRowNormal : kRowGrey,
        layerEmpty ? kRowGrey : kRowNormal,
        selected ? kRowNormal : kRowGrey,
        TotalLayerRecords() <= 0 ? kRowGrey : kRowNormal,
        selected ? kRowNormal : kRowGrey,
        layerEmpty && !selected ? kRowGrey : kRowNormal,
        shaded,
        shaded,
        FileRecordCount(kClipboardFile) > 0 ? kRowShaded : kRowShadedGrey,
        shaded,
        groups == 0 ? kRowNormal : kRowGrey,
        groups == 1 ? kRowNormal : kRowGrey,
    };
    const int count = rows == 3 ? kEditMenuRows : 2;
    for (int k = 0; k < count; ++k) {
        menu.Captions[std::size_t(k)] = MessageText(kEditRows[k].caption, -39);
        menu.Keywords[std::size_t(k)] = kEditRows[k].keyword;
        menu.States[std::size_t(k)] = states[k];
    }
    return menu;
}

i16 RunEditMenu(i16 rows) {
    TMenuList menu = EditMenuList(rows);
    RunMenuList(menu);
    return menu.Result;
}

bool EditMenuCommand() {
    const i16 row = RunEditMenu(3);
    const bool selected = EditSelectionPresent();
    switch (row) {
    case 1: SelectAll(); break;
    case 2: UnmarkAllCommand(); break;
    case 3:
        SelectCommand(CurrentLayerFile(), kSelectCrossing);
        RequestSelectCommand();
        return true;
    case 4: DeselectPart(); break;
    case 5: MarkInLayerCommand(); break;
    case 6: ReverseSelection(); break;
    case 7: PathInfoCommand(); break;
    case 8: CutSelection(); break;
    case 9: CopySelection(); break;
    case 10: PasteSelection(); break;
    case 11: DeleteSelection(); break;
    case 12:
        if (selected) ConvertPenUpMoves(kSelectionFile, 1);
        break;
    case 13:
        if (selected) ConvertPenUpMoves(kSelectionFile, 0);
        break;
    default: RequestSelectCommand(); break;
    }
    return false;
}

void UnmarkAllCommand() {
    SaveUndoState(TUndoParts(3));
    MergeSelection();
}

void MarkInLayerCommand() {
    if (!EditSelectionPresent()) CreateEmptyFile(kSelectionFile);
    ClearKeyBuffer();
    do TrackViewCursor();
    while (MouseButtons() == 0 && ActiveBackend() != nullptr);
    if (MouseButtons() == 0) return;
    SelectNearestAnyLayer(7);
}

void PathInfoCommand() {
    if (EnsureCheckedSelection()) ShowSelectionStatistics();
}

}  // namespace quor
