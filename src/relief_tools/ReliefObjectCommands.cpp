/*
 * Lets the user pick contours of the current relief object layer on screen and re-open, transform,
 * delete, dissolve or copy them. The selection file kObjectSelectionFile is the hand-over point:
 * picking fills it, and the later steps read it, rewrite it or pass it on, so ClearSelection comes
 * last. A negative value on a record links a contour to its properties, and contours on their way
 * to the contour pool lose that link first. Picking can also end in a switch to another layer,
 * which rebuilds the relief and leaves nothing selected.
 */
#include "relief_tools/ReliefObjectCommands.h"

#include <vector>

#include "drawing/GripCommands.h"
#include "drawing/NearestSearch.h"
#include "drawing/Redraw.h"
#include "drawing/RecordScans.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/TransformDialog.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorCopies.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/Backend.h"
#include "relief/NewReliefDialog.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefToolKit.h"
#include "toolpath/PathOptimiser.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "ui/ButtonBox.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// A line record with a value at or below this is a pen-up travel, not a drawn segment.
constexpr f32 kPenUpZ = -10000.0f;
// Start value of the nearest search: a contour at this distance or farther is not found at all.
constexpr f32 kAnyLayerReach = 10000.0f;
// The records of a layer that tell whether it links properties.
constexpr u8 kRecordMove = 11, kRecordLine = 10;

std::string ObjectLayer() { return ReliefObjectsFile(); }

// Judged by file size, not by record count, so a file of up to kNoObjectLayerBytes counts as
// empty.
bool ObjectLayerEmpty() { return FileSizeOf(ObjectLayer()) <= kNoObjectLayerBytes; }

std::string LayerBackupName() {
    std::string backup;
    BackupFileName(ObjectLayer(), backup);
    return backup;
}

// Message 82 in the top strip and the signal.
void AskForObjects() {
    ShowInfoLine(1, MessageText(kMsgRoPick, -39), 274, 261);
    BeepBySetting();
}

// Follows the cursor until a button is pressed; false when the session ended.
bool WaitForPress() {
    // The click that started the command may still be held down; without this wait it would count
    // as the pick.
    WaitMouseRelease();
    do {
        // Tested on each turn, because no button press would end the loop once the backend is
        // gone.
        if (!ActiveBackend()) return false;
        TrackViewCursor();
    } while (ButtonCode == 0);
    return true;
}

// Both tests are needed: the flag alone does not show that the selection file holds records.
bool PickedObjectPresent() { return SelectionPresent && FileRecordCount(kObjectSelectionFile) > 0; }

}  // namespace

// ---- Picking ----------------------------------------------------------------------

void NearestContourDistance(const std::string& file, f32 x, f32 y, bool& found, f32& distance) {
    // Distance is 0 when nothing was found, so callers must test found before they compare it.
    TQ2RRecord at{10, x, y};
    i32 count = 0;
    distance = 0;
    NearestSegmentDistance(file, at, count, distance);
    found = count > 0;
}

// Cuts the selection down to one contour, which runs from record 0 to just before the next move.
// With moves at records 0, 5 and 9, records 0 to 4 stay in the file and the rest is only redrawn
// in the rest colour. The search starts at 1 because a move at 0 opens the contour to be kept.
// With no further move the file is not rewritten.
void KeepFirstPickedContour() {
    std::vector<TVectorRecord> records;
    if (!ReadRecordFile(kObjectSelectionFile, records) || records.empty()) return;
    std::size_t cut = records.size();
    for (std::size_t k = 1; k < records.size(); ++k)
        if (records[k].kind == kRecordMove) {
            cut = k;
            break;
        }
    DrawRecordArray(records.data(), i32(cut), kRopCopy, kPickedColour);
    if (cut < records.size()) {
        DrawRecordArray(records.data() + cut, i32(records.size() - cut), kRopCopy, kPickedRestColour);
        WriteRecordFile(kObjectSelectionFile, records.data(), i32(cut));
    }
    FlushPolygonBuffer();
}

void SwitchReliefModelLayer(i16 layer) {
    // The other layer's objects go on the base: one left behind by a change
    // of the grid only on the user's word, else nothing changes.
    if (!MayRebuildOnBase()) return;
    SwitchCurrentLayer(u16(layer), false);
    // The other layer's objects on the base the relief was brought in with.
    TReliefHeader h{};
    // Skipped when the header cannot be read or the grid has no rows or columns; the rebuild is
    // called either way.
    if (ReadWorkReliefHeader(h) && h.rows > 0 && h.columns > 0) ResetReliefToBaseOrFlat(h);
    RebuildReliefQuiet();
    Redraw("", kModeReliefSet);
    // The old position counted objects of the layer just left.
    RelObjBrowserPos = 0;
}

// Finds the layer whose contour lies nearest to the cursor. On the current layer it goes on to the
// selection; on another one it only switches there, so the selection stays empty and the calling
// command stops until the user picks again.
void PickReliefObjectAnyLayer() {
    const f32 x = CursorRec.x, y = CursorRec.y;
    f32 best = kAnyLayerReach;
    i32 found = -1;
    auto probe = [&](i32 layer) {
        const std::string file = LayerTmpName(layer);
        if (FileRecordCount(file) <= 0) return;
        // Other layers compete only if they hold property links; plain drawing contours must not
        // trigger a layer switch.
        if (layer != i32(ReliefObjectLayer) && !HasPropertyLinks(file)) return;
        bool hit = false;
        f32 d = 0;
        NearestContourDistance(file, x, y, hit, d);
        // Strictly nearer wins, and the current layer is probed first, so it keeps a tie. With
        // distances 3 on the current layer, 3 on layer 2 and 2 on layer 5, layer 5 is taken.
        if (hit && d < best) {
            best = d;
            found = layer;
        }
    };
    probe(ReliefObjectLayer);
    for (i32 layer = 0; layer <= i32(LayerCount); ++layer)
        if (layer != i32(ReliefObjectLayer)) probe(layer);
    if (found < 0) return;
    if (found == i32(ReliefObjectLayer)) {
        InteractiveSelect(ObjectLayer(), kSelectCopy | kSelectNoUndo);
        return;
    }
    SwitchReliefModelLayer(i16(found));
    WaitMouseRelease();
}

// Leaves at most one contour in the selection file. Callers must check PickedObjectPresent
// afterwards, since a cancelled pick and a layer switch both return normally.
void PickReliefObject() {
    ClearSelection();
    AskForObjects();
    // Only the left button picks; the right one or Esc picks nothing.
    if (WaitForPress() && ButtonCode == 2) {
        if (IsCtrlUp()) InteractiveSelect(ObjectLayer(), kSelectCopy | kSelectNoUndo);
        else PickReliefObjectAnyLayer();
    }
    if (PickedObjectPresent()) KeepFirstPickedContour();
    ResetTopStrip();
}

// ---- The commands ---------------------------------------------------------------------

void ReEditReliefObject() {
    if (ObjectLayerEmpty()) {
        ShowErrorNumber(kMsgRoNoData);
        return;
    }
    PickReliefObject();
    if (!PickedObjectPresent()) return;
    OpenReliefToolByOp();
    RebuildIfAuto();
}

void TransformReliefObject() {
    if (ObjectLayerEmpty()) {
        ShowErrorNumber(kMsgRoNoData);
        return;
    }
    PickReliefObject();
    if (!PickedObjectPresent()) {
        ClearSelection();
        return;
    }
    i32 n = 0;
    if (ObjectKindsFitType(n)) {
        SaveUndoState(kUndoReliefObjects);
        std::vector<TVectorRecord> records;
        ReadRecordFile(kObjectSelectionFile, records);
        // Read before the grip edit, because the tag is what finds the old contour in the layer
        // afterwards. A value of zero or above is no link, and then nothing is edited.
        const f32 tag = records.empty() ? 0.0f : records.front().value;
        if (tag < 0) {
            GripEditLoop();
            // The transformed contour over the object's old one in the layer;
            // the object is computed again at its new place by the next rebuild.
            if (ReplaceTaggedRecords(ObjectLayer(), kObjectSelectionFile, tag))
                EraseIfExists(ReliefBackupName(n));
        }
    } else {
        ShowError(MessageText(kMsgRoNoTransform, -39));
        DrawSelection();
    }
    ClearSelection();
}

void DeleteReliefObject() {
    if (ObjectLayerEmpty()) {
        ShowErrorNumber(kMsgRoNoData);
        return;
    }
    SaveUndoState(kUndoParked | kUndoReliefObjects);
    const std::string backup = LayerBackupName();
    // Without a whole backup a cancelled box could not bring the layer back:
    // nothing is selected then and the layer stays as it is.
    if (!CopyVectorFile(ObjectLayer(), backup) || FileSizeOf(backup) != FileSizeOf(ObjectLayer())) {
        EraseIfExists(backup);
        ShowError(MessageText(kMsgReliefWriteFailed, -39));
        return;
    }
    ClearSelection();
    AskForObjects();
    // Without kSelectCopy the picked records leave the layer itself, which is why the backup has
    // to exist before this call.
    InteractiveSelect(ObjectLayer(), kSelectNoUndo);
    ResetTopStrip();
    // Stays 0 when nothing was picked, so that case takes the restoring branch below just like a
    // cancelled box.
    i16 choice = 0;
    if (PickedObjectPresent()) {
        DrawSelectionInColour(kPickedColour);
        ButtonMessageBox(MessageText(kMsgRoDeleteCaption, -39), MessageText(kMsgRoGoOn, -39),
                         MessageText(kMsgRoCancel, -39), "Abbruch", MessageText(kMsgRoDissolve, -39), "OK",
                         MessageText(kMsgRoDelete, -39), "LOESCHEN", 0, 0, choice);
    }
    if (choice == 2) {
        DissolveSelectionObjects();
        EraseIfExists(backup);
        ClearSelection();
    } else if (choice == 3) {
        // Painting in the background colour wipes the contours from the view; erasing the backup
        // then makes the deletion final.
        DrawSelectionInColour(ViewBackColor);
        EraseIfExists(backup);
        ClearSelection();
        RedrawDefault();
    } else {
        RestoreLayerAfterDelete();
        DrawSelectionRed();
        ClearSelection();
    }
}

void CopyReliefObjectToPool() {
    if (ObjectLayerEmpty()) {
        ShowErrorNumber(kMsgRoNoData);
        return;
    }
    SaveUndoState(kUndoParked);
    ClearSelection();
    AskForObjects();
    // With kSelectCopy the object stays in its layer, and only the copy loses its property link on
    // the way to the pool.
    InteractiveSelect(ObjectLayer(), kSelectCopy | kSelectNoUndo);
    ResetTopStrip();
    if (PickedObjectPresent()) ReturnSelectionToPool();
    else ClearSelection();
}

void ShowReliefCursorHeight() {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(kMsgRoNoData);
        return;
    }
    f32 x = 0, y = 0;
    i32 column = 0, row = 0, value = 0;
    PickReliefPointPlain(x, y, column, row, value);
    WaitMouseRelease();
    RestoreToolBar();
}

// ---- Dissolve and copy back ----------------------------------------------------------------

void UnlinkRecords(TVectorRecord* records, i32 count) {
    for (i32 k = 0; k < count; ++k) {
        TVectorRecord& r = records[k];
        if (r.kind == kRecordLine && r.value <= kPenUpZ) {
            r.kind = kRecordMove;
            r.value = 0;
        }
        if (r.value < 0) r.value = 0;
    }
}

void UnlinkSelectionContours() {
    std::vector<TVectorRecord> records;
    if (!ReadRecordFile(kObjectSelectionFile, records)) return;
    UnlinkRecords(records.data(), i32(records.size()));
    WriteRecordFile(kObjectSelectionFile, records.data(), i32(records.size()));
}

// The order matters: links and pen-up lines are resolved before the optimiser and the pool see the
// records, and the selection is cleared only after the transfer has read its file.
void ReturnSelectionToPool() {
    UnlinkSelectionContours();
    OptimisePathFile(kObjectSelectionFile, 2, 0, 0.0022225f, 0.0001f, 4.480278e-06f, 0.01f, 0.0001f,
                     kOptimiseSilent);
    TransferVectorFile(kObjectSelectionFile, kContourPoolFile, kTransferDraw, kPoolColour);
    ClearSelection();
}

void DissolveSelectionObjects() {
    std::vector<TVectorRecord> records;
    ReadRecordFile(kObjectSelectionFile, records);
    f32 last = 0;
    for (TVectorRecord& r : records) {
        // Neighbouring contours with the same tag share one block, so it is deleted once: for tags
        // -1005, -1005, -1010 the second is skipped. Its value stays in place here and is set to 0
        // by UnlinkRecords during the return to the pool.
        if (r.kind != kRecordMove || !(r.value < -1000.0f) || r.value == last) continue;
        last = r.value;
        const i32 block = PropertyBlockOfZ(r.value);
        if (block > 0) DeletePropertyBlock(block);
        r.value = 0;
    }
    WriteRecordFile(kObjectSelectionFile, records.data(), i32(records.size()));
    ReturnSelectionToPool();
}

void RestoreLayerAfterDelete() {
    const std::string backup = LayerBackupName();
    // With no backup there is nothing to put back, and the layer stays as it is.
    if (!FileExistsWild(backup)) return;
    ReplaceFile(backup, ObjectLayer());
}

void DrawSelectionInColour(i16 colour) {
    std::vector<TVectorRecord> records;
    if (!ReadRecordFile(kObjectSelectionFile, records)) return;
    for (TVectorRecord& r : records)
        if (r.kind == kRecordLine && r.value <= kPenUpZ) r.kind = kRecordMove;
    DrawRecordArray(records.data(), i32(records.size()), kRopCopy, colour);
    FlushPolygonBuffer();
}

}  // namespace quor
