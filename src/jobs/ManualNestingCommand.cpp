/*
 * Lets the user drag and turn contour groups, or a whole layer, with the mouse and then rewrites
 * the layer file. Both ways load the records, check their positions, build items and change the
 * list in memory only, until the loop is over. The moving item is an XOR picture that has to be
 * removed with the very data it was drawn from, so each change runs as draw, change, draw. The
 * loops read the shared ButtonCode, CursorRec and PendingKey after each TrackViewCursor call.
 */
#include "jobs/ManualNestingCommand.h"

#include <algorithm>
#include <string>
#include <vector>

#include "drawing/LayerCommands.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "jobs/ContourGrouping.h"
#include "jobs/ManualNesting.h"
#include "platform/Backend.h"
#include "shell/MainLoop.h"
#include "toolpath/ToolProfilePanel.h"
#include "ui/Frames.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

// The click order uses the same name for its work file, so nothing in it may be counted on from
// one run to the next.
constexpr const char* kNestWorkFile = "VekAR2.TMP";
constexpr i16 kMsgNestTitle = 2758, kMsgNestGroups = 2759, kMsgManualNestLayer = 2760, kMsgNestExplain = 2761;
constexpr i16 kMsgNestPrompt = 2765, kMsgNestPrompt2 = 2766, kMsgNestPrompt3 = 2767;
constexpr i16 kMsgNestWindow = 1257, kMsgNestNoData = 42, kMsgManualNestBadCoordinates = 24143;
constexpr i16 kNestBoxColour = 8, kNestDragColour = 12;
// XOR previews draw at most this many records of an item.
constexpr i32 kNestXorRecords = 5000;

// The side window and whether a tool profile stands in it, kept here because the helpers that draw
// into the window are not handed it.
struct TNestWindowState {
    TScreenWindow window;
    bool profileShown = false;
};
TNestWindowState NestWindowState;

std::string ManualNestText(i16 n) {
    std::string s = MessageText(n, 39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void ClearNestWindow() {
    const TScreenWindow& w = NestWindowState.window;
    DrawPlainButton(w.left, w.top, w.right, ManualNestText(kMsgNestWindow), w.bottom);
    NestWindowState.profileShown = false;
}

// A move-to gets a square and other kinds a triangle, which tells an item's start from an end on a
// drawn segment.
void DrawNestMarker(const TVectorRecord& r) {
    i16 sx = 0, sy = 0;
    WorldToScreen(r.x, r.y, sx, sy);
    if (sx <= -32000) return;
    if (r.kind == 11) {
        GdiFrameRect(sx - 3, sy - 3, sx + 4, sy + 4);
    } else {
        GdiLine(sx - 3, sy + 3, sx + 3, sy + 3);
        GdiLine(sx + 3, sy + 3, sx, sy - 3);
        GdiLine(sx, sy - 3, sx - 3, sy + 3);
    }
}

void DrawNestBox(const TNestItem& item, i16 rop, i16 colour) {
    DrawRecordRect(MakeRecord(0, item.box.min.x, item.box.min.y), MakeRecord(0, item.box.max.x, item.box.max.y),
                   0x7070, colour, rop, 1);
    // Sets the line style anew so that the markers and lines drawn next do not take over the box's
    // pattern.
    SetLineStyle(0, 0xFFFF, 1);
}

// The item's box, its end and start markers and its lines.
void DrawNestItem(const std::vector<TVectorRecord>& recs, const TNestItem& item, i16 rop, i16 colour) {
    HideMouseCursor();
    DrawNestBox(item, rop, colour);
    SetDrawMode(rop, colour);
    DrawNestMarker(item.end);
    DrawNestMarker(item.start);
    // The cut depends only on the item and the mode, so drawing and removing cover the same
    // records and cancel out. Copy mode draws the item in full.
    const i32 last = rop == kRopXor ? std::min(item.last, item.first + kNestXorRecords) : item.last;
    for (i32 i = item.first; i <= last; ++i) {
        const TVectorRecord& r = recs[std::size_t(i)];
        if (r.kind == 11) ViewMoveTo(r.x, r.y);
        else if (r.kind == 10 || r.kind == 12) ViewLineTo(r.x, r.y);
    }
    CopyPenMode();
}

// Plain contours carry a tool of zeros and show no profile, so their release has no panel to
// clear.
void ShowItemTool(const TNestItem& item) {
    const TToolRecord& t = item.tool;
    if (t.FEt == 0 && t.FrS == 0 && t.FrK == 0 && t.SnR == 0) return;
    const TScreenWindow& w = NestWindowState.window;
    DrawToolProfile(w.left + 4, w.top + 28, w.right - 4, 0, t, w.bottom - 4);
    NestWindowState.profileShown = true;
}

// The layer rewritten from the nested records; false when it failed.
bool WriteNestItemsBack(const std::string& layer, const std::vector<TVectorRecord>& recs) {
    const std::vector<TVectorRecord> out = NestRecordsForLayer(recs);
    const bool ok = WriteRecordsAside(layer, 13, out.data(), i64(out.size()), false);
    CountCurrentLayerRecords();
    return ok;
}

// The records of a layer, or false with the error shown (a layer holding
// unusable positions is left as it is).
bool LoadNestRecords(const std::string& file, std::vector<TVectorRecord>& recs) {
    if (!ReadWholeFile(file, recs)) {
        ShowErrorNumber(u16(kMsgNestNoData));
        return false;
    }
    if (!NestRecordsUsable(recs)) {
        ShowInfo(ManualNestText(kMsgManualNestBadCoordinates));
        return false;
    }
    return true;
}

// Using up the key keeps one press from turning the item again on the next pass. Other keys stay
// pending and leave degrees unchanged.
bool NestTurnKey(f64& degrees) {
    if (!ExtendedKeyFlag) return false;
    if (PendingKey == kScanF3) degrees = kNestTurnStep;
    else if (PendingKey == kScanF4) degrees = -kNestTurnStep;
    else return false;
    PendingKey = 255;
    return true;
}

// The drag loop over the items until the right button.
void NestDragLoop(std::vector<TVectorRecord>& recs, std::vector<TNestItem>& items) {
    // Carries the state of the loop: -1 while nothing is held, otherwise the index of the item
    // whose XOR picture is on the screen.
    i32 picked = -1;
    TVectorRecord anchor{};
    ButtonCode = 0;
    WaitMouseRelease();
    do {
        TrackViewCursor();
        if (ButtonCode == 2 && picked < 0) {
            anchor = CursorRec;
            picked = NearestNestItem(items, CursorRec.x, CursorRec.y);
            // In a do loop, continue goes to the condition at the bottom, so the end of the
            // program is still noticed here.
            if (picked < 0) continue;
            TNestItem& item = items[std::size_t(picked)];
            ShowItemTool(item);
            HideMouseCursor();
            // Painted over in the background colour at its old place, before the move changes the
            // data that says where that is.
            DrawNestItem(recs, item, kRopCopy, ViewBackColor);
            // Snaps the start to the cursor: with the start at (100, 50) and the cursor at (103,
            // 48) the item shifts by (3, -2). Later moves add the cursor's steps, so the start,
            // which is the centre of turning, stays with the cursor.
            MoveNestItem(recs, item, CursorRec.x - item.start.x, CursorRec.y - item.start.y);
            anchor = CursorRec;
            DrawNestItem(recs, item, kRopXor, kNestDragColour);
        } else if (ButtonCode == 2) {
            TNestItem& item = items[std::size_t(picked)];
            f64 degrees = 0;
            if (NestTurnKey(degrees)) {
                DrawNestItem(recs, item, kRopXor, kNestDragColour);
                TurnNestItem(recs, item, degrees);
                DrawNestItem(recs, item, kRopXor, kNestDragColour);
            }
            // The shift is the step since the last move, and anchor has to follow or the same step
            // would be added again. A cursor at rest costs no redraw.
            if (!SameRecordPoint(CursorRec, anchor)) {
                DrawNestItem(recs, item, kRopXor, kNestDragColour);
                MoveNestItem(recs, item, CursorRec.x - anchor.x, CursorRec.y - anchor.y);
                anchor = CursorRec;
                DrawNestItem(recs, item, kRopXor, kNestDragColour);
            }
        } else if (picked >= 0) {
            // Reached on release and also when ButtonCode turns to 4 during a drag, so the item in
            // hand is set down before the loop ends. The XOR picture has to go before the item is
            // drawn in the layer's colour.
            if (NestWindowState.profileShown) ClearNestWindow();
            HideMouseCursor();
            const TNestItem& item = items[std::size_t(picked)];
            DrawNestItem(recs, item, kRopXor, kNestDragColour);
            DrawNestItem(recs, item, kRopCopy, CurrentLayerColor());
            picked = -1;
        }
    } while (ButtonCode != 4 && ActiveBackend());
}

}  // namespace

void NestGroupsByDragging() {
    const std::string layer = CurrentLayerFile();
    // A selection may bring the records a nearly empty layer lacks, so it gets past this test.
    if (FileRecordCount(layer) < 2 && !SelectionPresent) {
        ShowErrorNumber(u16(kMsgNestNoData));
        return;
    }
    // Saved before the merge, so that the failures below can put the layer and the selection back.
    const bool saved = SaveUndoState(kUndoCurrentLayer | kUndoSelection);
    MergeSelectionInto(layer);
    std::vector<TVectorRecord> layerRecs;
    if (!LoadNestRecords(layer, layerRecs)) {
        if (saved && RestoreUndoState(0)) RedrawScreen(2);
        return;
    }
    std::vector<TVectorRecord> recs;
    if (!GroupContoursIntoFile(layer, kNestWorkFile) || !ReadWholeFile(kNestWorkFile, recs)) {
        if (saved && RestoreUndoState(0)) RedrawScreen(2);
        ShowErrorNumber(u16(kMsgNestNoData));
        return;
    }
    // Items hold indices into recs, so recs must keep its length and order until it is written
    // back.
    std::vector<TNestItem> items = BuildNestItems(recs);
    for (const TNestItem& item : items) {
        DrawNestBox(item, kRopCopy, kNestBoxColour);
        SetDrawMode(kRopCopy, kNestBoxColour);
        DrawRecordMark(item.end);
        DrawRecordMark(item.start);
        CopyPenMode();
    }
    if (!items.empty()) {
        TScreenWindow& w = NestWindowState.window;
        // Starts from a fresh record so that nothing of an earlier run stays in it. The window is
        // 176 wide: a screen of 1024 puts its left edge at 848.
        w = TScreenWindow{};
        w.left = i16(ScreenWidth - 176);
        w.right = ScreenWidth;
        w.top = 64;
        w.bottom = 287;
        w.rows = 14;
        OpenScreenWindow(w);
        // Also resets profileShown, which can still be set from a run that ended in the middle of
        // a drag.
        ClearNestWindow();
        ShowInfoLine(0, ManualNestText(kMsgNestPrompt) + " " + ManualNestText(kMsgNestPrompt2), 261, 274);
        ShowInfoLine(1, ManualNestText(kMsgNestPrompt3), 261, 274);
        NestDragLoop(recs, items);
        CloseScreenWindow(w);
        ClearPromptArea();
    }
    // A run cut short (the program told to end) leaves the layer as it was.
    if (ButtonCode == 4 || items.empty()) WriteNestItemsBack(layer, recs);
    WriteRecordsAside(kNestWorkFile, 13, nullptr, 0, false);
    RedrawScreen(2);
}

// Unlike the group drag, no button is held: the layer follows the cursor from the start and a
// click sets it down.
void DragTransformLayer() {
    const std::string layer = CurrentLayerFile();
    std::vector<TVectorRecord> recs;
    if (!LoadNestRecords(layer, recs)) return;
    // The whole layer as one item, taken at its first move-to.
    std::vector<TVectorRecord> framed;
    framed.reserve(recs.size() + 1);
    // BuildNestItems passes over records before the first kind-1 or kind-128 record, so a layer of
    // plain contours needs this one in front to give an item at all.
    framed.push_back(MakeRecord(128, -1.0f, 0.0f));
    framed.insert(framed.end(), recs.begin(), recs.end());
    std::vector<TNestItem> items = BuildNestItems(framed);
    if (items.empty()) {
        ShowErrorNumber(u16(kMsgNestNoData));
        return;
    }
    TNestItem& item = items.front();
    // BuildNestItems ends an item at the next kind-1 or kind-128 record; stretching it takes later
    // path blocks along. A layer of 40 records gives 41 framed ones and last = 40.
    item.last = i32(framed.size()) - 1;
    ShowInfoLine(0, ManualNestText(kMsgNestPrompt) + " " + ManualNestText(kMsgNestPrompt2), 261, 274);
    WaitMouseRelease();
    ButtonCode = 0;
    HideMouseCursor();
    DrawNestItem(framed, item, kRopXor, kNestDragColour);
    // Steps count from where the cursor is now, so the layer does not jump to it as a picked group
    // does.
    TVectorRecord anchor = CursorRec;
    bool dropped = false;
    do {
        TrackViewCursor();
        f64 degrees = 0;
        if (NestTurnKey(degrees)) {
            DrawNestItem(framed, item, kRopXor, kNestDragColour);
            TurnNestItem(framed, item, degrees);
            DrawNestItem(framed, item, kRopXor, kNestDragColour);
        }
        if (!SameRecordPoint(CursorRec, anchor)) {
            DrawNestItem(framed, item, kRopXor, kNestDragColour);
            MoveNestItem(framed, item, CursorRec.x - anchor.x, CursorRec.y - anchor.y);
            anchor = CursorRec;
            DrawNestItem(framed, item, kRopXor, kNestDragColour);
        }
        // Tested after the move, so the cursor position seen with the click still counts; steps
        // made while the button goes up are not followed.
        if (ButtonCode == 2) {
            WaitMouseRelease();
            dropped = true;
        }
    } while (!dropped && ButtonCode != 4 && ActiveBackend());
    HideMouseCursor();
    DrawNestItem(framed, item, kRopXor, kNestDragColour);
    ClearPromptArea();
    if (dropped) {
        // Only the frame record added above is dropped: the layer keeps
        // every record of its own.
        WriteRecordsAside(layer, 13, framed.data() + 1, i64(framed.size()) - 1, false);
        CountCurrentLayerRecords();
    }
    RedrawScreen(2);
}

void DragChosenLayer() {
    SaveUndoState(kUndoCurrentLayer | kUndoSelection | kUndoTextStore);
    MergeSelectionInto(CurrentLayerFile());
    // ChooseLayer may change CurrentLayer, and the drag works on whichever layer is current then.
    // The old number is put back afterwards and the records counted anew, because the drag may
    // have counted another layer.
    const u8 remembered = CurrentLayer;
    ChooseLayer(kChoosePick, LayerVisible);
    DragTransformLayer();
    CurrentLayer = remembered;
    CountCurrentLayerRecords();
}

// Fills four of the eleven lines, messages 2761 to 2764, and hands the menu a pointer to them, so
// the caller's array must last as long as the menu is in use.
TMenuList ManualNestingMenu(i16 x, i16 y, std::array<ShortString<39>, 11>& lines) {
    for (int k = 0; k < 4; ++k) lines[std::size_t(k)] = ManualNestText(i16(kMsgNestExplain + k));
    TMenuList m;
    InitMenuList(m);
    m.X = x;
    m.Y = i16(std::max(y - 32, 0));
    m.Title = ManualNestText(kMsgNestTitle);
    m.Captions[0] = ManualNestText(kMsgNestGroups);
    m.Keywords[0] = "_NESTINGIMLAY";
    m.Captions[1] = ManualNestText(kMsgManualNestLayer);
    m.Keywords[1] = "_NESTINGGESLAY";
    m.TextLines = lines.data();
    return m;
}

// A result other than 1 or 2 starts neither way and leaves the layer untouched.
void ManualNestingCommand() {
    std::array<ShortString<39>, 11> lines{};
    TMenuList m = ManualNestingMenu(MouseX, MouseY, lines);
    RunMenuList(m);
    if (m.Result == 1) NestGroupsByDragging();
    else if (m.Result == 2) DragChosenLayer();
}

}  // namespace quor
