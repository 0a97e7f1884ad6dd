#include "relief_tools/ReliefRebuildCommands.h"

#include <algorithm>
#include <vector>

#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/WindowTitle.h"
#include "relief/NewReliefDialog.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_workspace/ReliefDisplayMenus.h"
#include "shell/MainLoop.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"
#include "platform/PascalFile.h"
#include "foundation/files/WorkFileNames.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i64 kRrcReserve = 524288000;  // 500 MiB kept free
constexpr i16 kRrcStatusColour = 274, kRrcObjectColour = 12;
constexpr i32 kRrcStatusX = 8, kRrcRebuildY = 37, kRrcReplayY = 33;
// The label of the object number in the status line.
constexpr i16 kMsgRrcObjectNumber = 32142;

void RrcWriteObjects(const std::vector<TVectorRecord>& records) {
    WriteRecordFile(kObjectSelectionFile, records.data(), i32(records.size()));
}

void RrcStatus(i32 i, i32 count, i32 n, i16 op, i32 y) {
    RestoreToolBar();
    SetDrawMode(kRopCopy, kRrcStatusColour);
    std::string status = "Obj:" + std::to_string(i) + "/" + std::to_string(count) + "  ";
    status += MessageText(kMsgRrcObjectNumber, -39) + std::to_string(n) + "  ";
    status += ReliefObjectCaption(op);
    TextOutSmall(kRrcStatusX, y, status);
}

// Object n of type op, its contours in VekAR1.TMP, into the working relief:
// through the tool's re-apply routine when one is registered; otherwise its
// cached layer with its stored mode. A cache that no longer fits the working
// relief is erased first, so that the tool computes the object anew. False
// when the object could not be applied at all.
bool RrcApplyObject(i32 n, i16 op) {
    if (sys::FileExists(ReliefBackupName(n)) && !CachedLayerFits(n)) EraseIfExists(ReliefBackupName(n));
    const TReliefToolSlots slots = ReliefToolSlotsOf(op);
    if (slots.reapply) {
        // A layer left by an earlier run must not become this object's cache.
        EraseIfExists(WorkDir + kReliefLayerFile);
        slots.reapply(n);
        return true;
    }
    if (ReliefOpRowOf(op) != nullptr && sys::FileExists(ReliefBackupName(n))) {
        const TCombineMode mode = StoredCombineMode(n, op);
        if (!CombineModeInactive(mode)) ReapplyObjectLayer(n, mode);
        return true;
    }
    ClearSelection();
    return false;
}

// Texts n, n + 1, ... as the lines of one box.
std::string RrcLines(i16 n, i16 count) {
    std::string text = MessageText(n, -39);
    for (i16 k = 1; k < count; ++k) text += "\r\n" + MessageText(i16(n + k), -39);
    return text;
}

std::string RrcKilobytes(i64 bytes) { return std::to_string(std::min<i64>(bytes / 1024, 2147483647)); }

// The loop of the rebuilds over the objects of the layer file; the number of
// objects applied (walked) and of those that could not be applied.
struct TRrcWalk {
    i32 walked = 0, unapplied = 0;
};

template <typename After>
TRrcWalk RrcWalkObjects(i32 count, i32 statusY, After after) {
    TRrcWalk w;
    i32 pos = 0;
    do {
        i32 n = 0;
        ReadNextLayerObject(pos, n);
        if (n <= 0) break;
        const i16 op = PropertyTypeOf(n);
        ++w.walked;
        RrcStatus(w.walked, count, n, op, statusY);
        if (!RrcApplyObject(n, op)) ++w.unapplied;
        after(w.walked, count, n, op);
    } while (CamError == 0);
    return w;
}

void RrcTellUnapplied(i32 unapplied) {
    if (unapplied > 0) ShowInfo(MessageText(kMsgObjectsWithoutTool, -39) + " " + std::to_string(unapplied));
}

}  // namespace

std::string ReliefObjectsFile() { return ReliefObjectLayerFile; }

i32 CountLayerObjects() { return CountObjectContours(ReliefObjectsFile()); }

void ReadNextLayerObject(i32& pos, i32& n) {
    std::vector<TVectorRecord> records;
    ReadObjectRecords(ReliefObjectsFile(), pos, n, records);
    RrcWriteObjects(records);
    if (!records.empty()) DrawVectorFileRgb(kObjectSelectionFile, kRrcObjectColour);
}

void OpenReliefToolByOp() {
    const TContourKinds kinds = ScanContourKinds(kObjectSelectionFile, 1);
    const i16 op = PropertyTypeOf(kinds.link);
    const TReliefOpRow* row = ReliefOpRowOf(op);
    if (row == nullptr) {
        DrawSelection();
        ClearSelection();
        return;
    }
    if (!KindsFit(row->reEdit, kinds.flags)) return;
    const TReliefToolSlots slots = ReliefToolSlotsOf(op);
    if (slots.reEdit) slots.reEdit();
    else if (slots.tool) slots.tool(0);
    else CommandNotAvailable();
}

void FlattenReliefNoObjects() {
    DeleteRoTmrFilesKeepBase();
    TReliefHeader h{};
    if (ReadWorkReliefHeader(h) && h.rows > 0 && h.columns > 0 && !ResetReliefToBase(h)) {
        // Heights that no object makes and no base keeps are the user's:
        // they go only on the user's word, else they become the base.
        if (!ReliefHoldsHeights() || AskQuestion(RrcLines(kMsgRebuildHeldHeights, 3)))
            ResetReliefToFlat(h);
        else
            KeepReliefAsBase();
    }
    RedrawDefault();
}

bool MayRebuildOnBase() {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h) || h.rows <= 0 || h.columns <= 0 || !ReliefBaseLeftBehind(h)) return true;
    if (ReliefHoldsHeights() && !AskQuestion(RrcLines(kMsgRebuildBaseLeft, 4))) return false;
    DropReliefBase();
    return true;
}

void ResetReliefForRebuild() {
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    if (h.rows > 0 && h.columns > 0) {
        // The relief brought in under the objects, else a flat relief.
        ResetReliefToBaseOrFlat(h);
        return;
    }
    WaitMouseRelease();
    NewWorkRelief();
}

bool CheckRebuildDiskSpace(i32 count) {
    const i64 size = FileSizeOf(CurrentReliefFile);
    const i64 need = std::max<i64>(size, 0) * (i64(std::max(count, 0)) + 1);
    const i64 avail = DiskFreeBytes(0) - kRrcReserve;
    if (need < avail) {
        ReliefBackupSizeLimit = 0;
        return false;
    }
    const std::string crlf = "\r\n";
    const std::string q = RrcKilobytes(need) + MessageText(kMsgRebuildNeed, -39) + crlf + RrcKilobytes(avail) +
                          MessageText(kMsgRebuildFree, -39) + crlf + MessageText(kMsgRebuildShort1, -39) + crlf +
                          MessageText(kMsgRebuildShort2, -39) + crlf + MessageText(kMsgRebuildShort3, -39) + crlf +
                          MessageText(kMsgGoOnAnyway, -39);
    if (AskQuestion(q)) {
        ReliefBackupSizeLimit = i32(std::clamp<i64>(size, 0, 2147483647));
        return false;
    }
    ReliefBackupSizeLimit = 0;
    return true;
}

void RebuildReliefFromObjects(u8 flatten) {
    const std::string objects = ReliefObjectsFile();
    if (FileSizeOf(objects) < kObjectLayerMinBytes) {
        if (flatten == 0) {
            // The caller prepared the relief (the base, or a flat one for a
            // layer's own heights): no object adds to it.
            DeleteRoTmrFilesKeepBase();
            RedrawDefault();
            return;
        }
        if (ReliefFileUsable(CurrentReliefFile)) PushReliefUndo();
        FlattenReliefNoObjects();
        return;
    }
    ClearSelection();
    const i32 count = CountLayerObjects();
    // The heights under the objects, kept as the base, go only on the
    // user's word.
    if (flatten != 0 && !MayRebuildOnBase()) return;
    if (CheckRebuildDiskSpace(count)) return;
    CamError = 0;
    bool pushed = false;
    if (flatten != 0) {
        // The relief before the rebuild: 1702 takes the rebuild back, and
        // a stop on the way brings it back at once.
        pushed = ReliefFileUsable(CurrentReliefFile) && PushReliefUndo();
        ResetReliefForRebuild();
        if (CamError == 1) return;
    }
    UpdateWindowTitle(kProgramVersion);
    RedrawToolBarStrip();
    SetLineStyle(0, 0, 2);
    const TRrcWalk w = RrcWalkObjects(count, kRrcRebuildY, [](i32, i32, i32, i16) {});
    SetLineStyle(0, 0, 1);
    if (flatten == 0) {
        RrcTellUnapplied(w.unapplied);
        return;
    }
    if (CamError != 0 && pushed) {
        const i32 pending = CamError;
        ReliefUndo();
        CamError = pending;
        ShowInfo(MessageText(kMsgRebuildStopped, -39) + " " + std::to_string(w.walked) + "/" +
                 std::to_string(count) + "\r\n" + MessageText(kMsgRebuildRestored, -39));
    } else {
        RrcTellUnapplied(w.unapplied);
    }
    RedrawDefault();
    CreateEmptyFile(kSecondReliefFile);
}

void ReplayReliefObjects() {
    if (CamError != 0 || FileSizeOf(ReliefObjectsFile()) < kObjectLayerMinBytes) return;
    ClearSelection();
    if (!MayRebuildOnBase()) return;
    const i32 count = CountLayerObjects();
    if (CheckRebuildDiskSpace(count)) return;
    CamError = 0;
    ResetReliefForRebuild();
    if (CamError == 1) return;
    UpdateWindowTitle(kProgramVersion);
    RedrawToolBarStrip();
    SetLineStyle(0, 0, 3);
    Delay(1000);
    const TRrcWalk w = RrcWalkObjects(count, kRrcReplayY, [](i32 i, i32 all, i32 n, i16 op) {
        CopyPenMode();
        HideMouseCursor();
        i16 x = 0, y = 0;
        ReadMouse(x, y);
        SetMousePos(0, y);
        CamError = 0;
        RedrawDefault();
        RrcStatus(i, all, n, op, kRrcReplayY);
        Delay(500);
    });
    SetLineStyle(0, 0, 1);
    RrcTellUnapplied(w.unapplied);
    CreateEmptyFile(kSecondReliefFile);
    Delay(500);
    if (ReliefDisplaySettingsMenu()) RedrawDefault();
}

void RebuildReliefQuiet() { RebuildReliefFromObjects(0); }

void RebuildReliefFull() { RebuildReliefFromObjects(1); }

void RebuildReliefCommand() { RebuildReliefFromObjects(1); }

void ReplayReliefCommand() {
    // The new relief drops the base of the relief it replaces; the replay
    // builds on it all the same (where the new grid is the base's).
    HoldReliefBase();
    NewWorkRelief();
    ReturnReliefBase();
    // A new grid of the user's choosing other than the base's: the replay
    // goes on a flat relief, as the user asked.
    TReliefHeader h{};
    if (CamError == 0 && ReadWorkReliefHeader(h) && ReliefBaseLeftBehind(h)) DropReliefBase();
    ReplayReliefObjects();
}

void NewReliefThenRebuildCommand() {
    NewWorkRelief();
    if (CamError == 0) RebuildReliefFromObjects(1);
}

}  // namespace quor
