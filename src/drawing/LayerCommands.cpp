/*
 * Carries out the commands that switch, empty, show or hide layers and delete the selection.
 * CurrentLayer, LayerCount, LayerVisible and the selection file are shared state; the record
 * count, layer button and window title are refreshed after CurrentLayer is set because they follow
 * it. The two ways to switch differ: the chooser puts the selection back into its old layer, while
 * a click on the bar carries it to the new one. Undo states, where taken, come before layers are
 * emptied or the selection is cleared.
 */
#include "drawing/LayerCommands.h"

#include <cstring>
#include <string>

#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/WindowTitle.h"
#include "shell/MainLoop.h"
#include "shell/ScreenLayout.h"
#include "shell/ShellServices.h"
#include "toolpath/LayerChooserDialog.h"
#include "ui/OwnButtons.h"

namespace quor {

namespace {

void LogLayerChange() { LogCommand(u16(CurrentCommand), "AktLayer# " + std::to_string(CurrentLayer)); }

bool LayerSelectionHasRecords() { return SelectionPresent && FileRecordCount(kSelectionFile) > 0; }

}  // namespace

bool ChooseLayer(u8 mode, u8* table) {
    TLayerChoiceFlags flags;
    // The table must be at least as long as the flag array, since the whole array is copied both
    // ways. It is copied back on a false result too.
    std::memcpy(flags.flag, table, sizeof flags.flag);
    const bool result = RunLayerChoiceSimple(mode, flags);
    std::memcpy(table, flags.flag, sizeof flags.flag);
    return result;
}

void ChangeCurrentLayer(bool redraw) {
    DrawLayerButton(CurrentLayer, true);
    const u8 old = CurrentLayer;
    bool needRedraw = false;
    if (redraw) needRedraw = ChooseLayer(kChoosePickAndShow, LayerVisible);
    else ChooseLayer(kChoosePick, LayerVisible);
    // The choice arrives in CurrentLayer itself, not in the result of ChooseLayer, so it is
    // compared with the value saved beforehand.
    if (CurrentLayer != old) {
        // The selection goes back into the layer it was taken from.
        const u8 chosen = CurrentLayer;
        CurrentLayer = old;
        MergeSelectionInto(LayerTmpName(old));
        CountLayerRecordsOf(old);
        CurrentLayer = chosen;
        CountCurrentLayerRecords();
    }
    DrawLayerButton(CurrentLayer, false);
    UpdateWindowTitle(kProgramVersion);
    LogLayerChange();
    if (needRedraw) ShellServices.redrawScreen(2);
}

void MakeLayerCurrent(u8 layer) {
    CurrentLayer = layer;
    CountCurrentLayerRecords();
    DrawLayerButton(CurrentLayer, false);
    UpdateWindowTitle(kProgramVersion);
    LogLayerChange();
}

void PickLayerFromBar() {
    if (!LayerListRect.visible || CursorPosX < LayerListRect.left || CursorPosX > LayerListRect.right) return;
    const i32 dy = i32(CursorPosY) - LayerListRect.top;
    // Tested before the division, which truncates toward zero: -5 / 20 would give row 0.
    if (dy < 0) return;
    const i32 row = dy / kLayerBarRow;
    // LayerCount is the highest layer number, so row 2, from dy = 45, is valid when LayerCount is
    // 2.
    if (row > LayerCount || row == CurrentLayer) return;
    // The selection now belongs to the new layer: it stays in VekAR1.TMP and
    // is shown for a moment in that layer's colour.
    const bool drawn = LayerSelectionHasRecords();
    if (drawn) DrawVectorFile(kSelectionFile, kRopCopy, LayerColor(i16(row)), 0);
    SaveUndoState(kUndoSelection);
    MakeLayerCurrent(u8(row));
    Delay(kBarSwitchShowMs);
    if (drawn) DrawVectorFile(kSelectionFile, kRopCopy, kSelectionColour, 0);
}

void DeleteLayersCommand() {
    u8 marked[kMaxLayers] = {};
    if (!ChooseLayer(kChooseDelete, marked)) return;
    bool any = false;
    for (int n = 0; n <= LayerCount && n < kMaxLayers; ++n) any = any || marked[n] != 0;
    if (!any) return;
    // Merged first, so the selected records are in their layer when the layers are saved and
    // emptied.
    MergeSelection();
    SaveUndoState(kUndoAllLayers);
    for (int n = 0; n <= LayerCount && n < kMaxLayers; ++n)
        if (marked[n]) {
            CreateEmptyFile(LayerTmpName(n));
            LayerRecordCounts[n] = 0;
        }
    ShellServices.redrawScreen(2);
}

void DeleteSelection() {
    if (!SelectionPresent) return;
    SaveUndoState(kUndoCurrentLayer | kUndoSelection);
    HideMouseCursor();
    // With 20000 records in all the view is redrawn; with 20001 the selection is drawn over.
    if (TotalLayerRecords() < kDeleteRedrawLimit) {
        ClearSelection();
        ShellServices.redrawScreen(2);
    } else {
        // A large drawing keeps its view: the selection is drawn over.
        DrawVectorFile(kSelectionFile, kRopCopy, ViewBackColor, 0);
        // Cleared only now, since the drawing above reads the selection file.
        ClearSelection();
    }
}

void LayerVisibilityCommand() {
    if (ChooseLayer(kChooseVisibility, LayerVisible)) RedrawCurrentView();
}

void ClearWorkData(TClearParts flags) {
    if (flags == 0) return;
    ClearWorkFiles(flags);
    ShellServices.redrawWithView(LayoutLimits, 2);
    UpdateWindowTitle(kProgramVersion);
}

}  // namespace quor
