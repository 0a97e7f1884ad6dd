/*
 * Deletes, moves or lifts points of the current layer's contours, all three through one routine.
 * The user gives a point and may drag it into a window; a trial search must find something before
 * an undo level is saved. The contours hit are then taken from the layer into the selection file,
 * loaded as a record list, changed by the functions of PointEdits and put back. Heights for a
 * window skip the selection and rewrite the whole layer list. An index found in the selection file
 * is used in the loaded list, so both must hold the same records.
 */
#include "cycles/PointEditCommands.h"

#include <array>
#include <cstdio>
#include <string>

#include "cycles/ContourStretchCommands.h"
#include "cycles/PointEdits.h"
#include "cycles/SnapInputCommands.h"
#include "cycles/WindowDragCommands.h"
#include "drawing/ContourEdits.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/NearestSearch.h"
#include "drawing/Picking.h"
#include "drawing/RecordBlocks.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "ui/InputLine.h"
#include "ui/ParamDialog.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr u16 kMsgPointEditPick = 32, kMsgPointHeightLabel = 2911, kMsgPointHeightTitle = 3300;
constexpr i16 kPointEditXor = 12;
constexpr u8 kPointEditGiven = 10;
constexpr u8 kPointEditLeft = 2, kPointEditRight = 4;
constexpr u8 kPointEditCancelled = 3;

enum class TPointCommand : u8 { Delete, Move, Height };

struct TPointPick {
    TPointInput point{};
    TExtent2D window{};
    bool dragged = false;
};

// The common start: the layer checked, a point asked, a click told from a
// drag. False when the command ends here.
bool PointEditStart(TPointCommand command, TPointPick& pick) {
    if (command == TPointCommand::Move && !PrepareCurrentLayer(kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks))
        return false;
    if (command == TPointCommand::Height && !PrepareCurrentLayer(kCheckPathRecords | kCheckPropertyLinks)) return false;
    if (command == TPointCommand::Delete) MergeSelectionInto(CurrentLayerFile());
    pick.point = TPointInput{};
    // 255 does not count as a given point, so the command goes on only when InputPoint itself sets
    // kind 10.
    pick.point.kind = 255;
    InputPoint(MessageTextRaw(kMsgPointEditPick), pick.point);
    if (pick.point.kind != kPointEditGiven) return false;
    pick.window.min = pick.point;
    pick.window.max = pick.point;
    pick.dragged = DragWindowFromPoint(pick.window);
    return true;
}

// Whether the click finds a contour, or the window holds a point of one:
// an undo level is saved only then (an empty level would make the next
// undo do nothing visible).
bool PointEditFindsSomething(const TPointPick& pick) {
    const std::string layer = CurrentLayerFile();
    if (!pick.dragged) {
        bool found = false;
        // Flags 0 make this a trial pick, unlike the real one in RunPointCommand, and the
        // selection file is emptied afterwards so that nothing of the trial stays in it.
        SelectContourAt(layer, pick.point, 0, found);
        SaveRecordList(kSelectionFile, {}, false);
        return found;
    }
    bool inside = false;
    ReadRecordBlocks(layer, 5000, 0, [&](const TVectorRecord* r, i32 n) {
        for (i32 k = 0; k < n && !inside; ++k)
            inside = (r[k].kind == 10 || r[k].kind == 11 || r[k].kind == 12) && PointInWindow(r[k], pick.window);
        return !inside;
    });
    return inside;
}

// The records of the selection file put back at the end of the layer;
// when that fails they stay the selection.
void PointEditPutBack(const TPointRecords& records) {
    // The selection file is emptied only once the append has succeeded. On failure the edited
    // records are written there instead and SelectionPresent is set, so the contours taken from
    // the layer still exist on file.
    if (records.empty() || AppendToLayerSafely(records)) {
        SaveRecordList(kSelectionFile, {}, false);
        SelectionPresent = 0;
        return;
    }
    SaveRecordList(kSelectionFile, records, false);
    SelectionPresent = 1;
    ShowErrorNumber(kMsgWriteError);
}

// x and y are written only when the text parses to exactly two values. Callers preset them with
// the cursor position, which stays in force for any other count.
bool PointEditTyped(const ShortStr& text, f32& x, f32& y) {
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(text.View(), parsed, 0, count);
    if (count != 2) return false;
    x = parsed.p[0].x;
    y = parsed.p[0].y;
    return true;
}

// Drawn in XOR, so the same band drawn a second time removes itself. Each removal must use exactly
// the coordinates of the drawing before it. The pen goes back to copy mode at the end.
void PointEditBand(const TVectorRecord& a, const TVectorRecord& p, const TVectorRecord& b) {
    SetDrawMode(kRopXor, kPointEditXor);
    ViewMoveTo(a.x, a.y);
    ViewLineTo(p.x, p.y);
    ViewLineTo(b.x, b.y);
    CopyPenMode();
}

std::string PointEditFixed4(f32 v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", f64(v));
    return buf;
}

// Follows the cursor with a band from the previous to the next point until a button is pressed,
// then prefers typed coordinates to the cursor's. The contour list is changed in the last line
// only; on the early returns it goes back to the layer as it was loaded.
void MoveOnePoint(TPointRecords& contour, const TPointInput& at) {
    TQ2RRecord q = at;
    i32 k = 0;
    FindNearestInFile(kSelectionFile, q, k, 0);
    if (q.kind == 0 || k < 0 || k >= i32(contour.size())) return;
    const TVectorRecord old = contour[std::size_t(k)];
    TVectorRecord prev, next, p = old;
    MovePointNeighbours(contour, k, prev, next);
    const bool closed = contour.size() > 1 && SameRecordPoint(contour.front(), contour.back());
    const bool openEnd = k == i32(contour.size()) - 1 && !closed;
    // The neighbours that are the point itself follow it.
    auto follow = [&] {
        // MovePointNeighbours gives the point itself where a neighbour is missing. That copy must
        // move along, or the band would keep a leg back to the old position.
        if (k == 0) prev = p;
        if (openEnd) next = p;
    };
    ShowPrompt(MessageText(kMsgPointEditPick, -kMessageTextLength));
    ShowStatusText("X=" + PointEditFixed4(old.x) + " Y=" + PointEditFixed4(old.y));
    WaitMouseRelease();
    ClearKeyBuffer();
    ButtonCode = 0;
    HideMouseCursor();
    PointEditBand(prev, p, next);
    ShortStr text;
    const TQ2RRecord from{old.kind, old.x, old.y};
    do {
        ReadOrthoSnappedPoint(from, text);
        if (CursorRec.x != p.x || CursorRec.y != p.y) {
            HideMouseCursor();
            // The old band is drawn again before p changes; afterwards its coordinates would be
            // gone and it would stay on the screen.
            PointEditBand(prev, p, next);
            p.x = CursorRec.x;
            p.y = CursorRec.y;
            follow();
            PointEditBand(prev, p, next);
        }
    } while (ButtonCode == 0);
    HideMouseCursor();
    PointEditBand(prev, p, next);
    f32 x = CursorRec.x, y = CursorRec.y;
    PointEditTyped(text, x, y);
    TVectorRecord moved = old;
    moved.x = x;
    moved.y = y;
    bool cancelled = false;
    // A point with a height also goes through EnterPointCoordinates, starting from the new
    // position after the left button and from the old one after the right. Only a refusal after
    // the right button cancels the move. The button is copied first so that the test uses the
    // click that ended the drag.
    if (old.kind == 12) {
        if (ButtonCode == kPointEditRight) moved = old;
        const u8 button = ButtonCode;
        if (!EnterPointCoordinates(moved) && button == kPointEditRight) cancelled = true;
        moved.kind = 12;
    }
    ClearPromptArea();
    if (cancelled) return;
    DrawRecordArray(contour.data(), i32(contour.size()), kRopCopy, ViewBackColor);
    MovePointInContour(contour, k, moved.x, moved.y, old.kind == 12 ? 12 : old.kind, moved.value);
}

// The first record inside the window is the base, and its way to the target is the shift for the
// points inside. With the base at (10, 20) and the target at (15, 18) each of them moves by (5,
// -2).
void MoveWindowPoints(TPointRecords& selection, const TExtent2D& window) {
    const TVectorRecord* base = nullptr;
    for (const TVectorRecord& r : selection)
        if ((r.kind == 10 || r.kind == 11 || r.kind == 12) && PointInWindow(r, window)) {
            base = &r;
            break;
        }
    if (!base) return;
    const TVectorRecord b = *base;
    TVectorRecord t = MakeRecord(10, CursorRec.x, CursorRec.y);
    auto preview = [&] {
        // Each preview shifts a fresh copy of the unmoved records. Shifting the last preview again
        // would add up the steps and miss points that had already left the window. A second
        // drawing with the same t removes the first.
        TPointRecords shown = selection;
        MovePointsInWindow(shown, window, t.x - b.x, t.y - b.y);
        DrawRecordArray(shown.data(), i32(shown.size()), kRopXor, kPointEditXor);
    };
    ShowPrompt(MessageText(kMsgPointEditPick, -kMessageTextLength));
    WaitMouseRelease();
    ClearKeyBuffer();
    ButtonCode = 0;
    HideMouseCursor();
    preview();
    ShortStr text;
    const TQ2RRecord from{b.kind, b.x, b.y};
    do {
        ReadOrthoSnappedPoint(from, text);
        if (CursorRec.x != t.x || CursorRec.y != t.y) {
            HideMouseCursor();
            preview();
            t.x = CursorRec.x;
            t.y = CursorRec.y;
            preview();
        }
    } while (ButtonCode == 0);
    HideMouseCursor();
    preview();
    ClearPromptArea();
    f32 x = CursorRec.x, y = CursorRec.y;
    PointEditTyped(text, x, y);
    if (ButtonCode == kPointEditRight) return;
    // Painted over in the background colour while the list still holds the old positions, and only
    // after the right button has been ruled out as a cancel.
    DrawRecordArray(selection.data(), i32(selection.size()), kRopCopy, ViewBackColor);
    MovePointsInWindow(selection, window, x - b.x, y - b.y);
}

// The clicked point of the selected contour given the height asked for.
void SetPointHeightInContour(TPointRecords& contour, const TPointInput& at) {
    TQ2RRecord q = at;
    i32 k = 0;
    FindNearestInFile(kSelectionFile, q, k, 0);
    // The dialog opens only for an index that fits the list; without a confirmed height the
    // contour goes back unchanged.
    f32 height = 0;
    if (q.kind != 0 && k >= 0 && k < i32(contour.size()) && PointHeightDialog(contour[std::size_t(k)], height))
        SetPointHeightAt(contour, k, height);
    ClearPromptArea();
}

void RunPointCommand(TPointCommand command) {
    TPointPick pick;
    if (!PointEditStart(command, pick)) return;
    const std::string layer = CurrentLayerFile();
    f32 height = 0;
    if (command == TPointCommand::Height && pick.dragged) {
        if (!PointEditFindsSomething(pick)) return;
        // Asked before the undo level is saved, so a cancel leaves neither an undo level nor a
        // changed layer. The record of value 0 makes the dialog start at 0.
        if (!PointHeightDialog(MakeRecord(10, 0, 0, 0), height)) return;
        SaveUndoState(kUndoCurrentLayer);
        TPointRecords all;
        if (!LoadRecordList(layer, all)) {
            ShowErrorNumber(kMsgWriteError);
            return;
        }
        SetPointHeightsInWindow(all, pick.window, height);
        if (!ReplaceLayerSafely(all)) ShowErrorNumber(kMsgWriteError);
        CountCurrentLayerRecords();
        ButtonCode = kPointEditLeft;
        return;
    }
    if (!PointEditFindsSomething(pick)) {
        ButtonCode = kPointEditLeft;
        return;
    }
    // The undo copy must come before the pick, because picking takes the contours out of the
    // layer.
    SaveUndoState(kUndoCurrentLayer);
    SaveRecordList(kSelectionFile, {}, false);
    bool found = false;
    if (pick.dragged) {
        // Only deleting asks for erasing here; the move functions paint over the old contour
        // themselves once the move is settled.
        const u8 flags = command == TPointCommand::Delete ? u8(kWindowCrossing | kWindowErase) : kWindowCrossing;
        SelectInWindow(layer, pick.window, flags, found);
    } else {
        const u8 flags = command == TPointCommand::Delete ? u8(kPickRemove | kPickErase) : kPickRemove;
        SelectContourAt(layer, pick.point, flags, found);
    }
    TPointRecords selection;
    if (!found || !LoadRecordList(kSelectionFile, selection)) {
        PointEditPutBack(selection);
        ButtonCode = kPointEditLeft;
        return;
    }
    switch (command) {
        case TPointCommand::Delete:
            if (pick.dragged) {
                selection = DeletePointsInWindow(selection, pick.window);
            } else {
                TQ2RRecord q = pick.point;
                i32 k = 0;
                FindNearestInFile(kSelectionFile, q, k, 0);
                if (q.kind != 0) DeletePointInContour(selection, k);
            }
            break;
        case TPointCommand::Move:
            if (pick.dragged) MoveWindowPoints(selection, pick.window);
            else MoveOnePoint(selection, pick.point);
            break;
        case TPointCommand::Height:
            SetPointHeightInContour(selection, pick.point);
            break;
    }
    PointEditPutBack(selection);
    WaitMouseRelease();
    ButtonCode = kPointEditLeft;
}

}  // namespace

bool PointHeightDialog(const TVectorRecord& record, f32& height) {
    std::array<TParamField, kParamOutputRecord> f{};
    const f32 start = record.value >= 0 ? record.value : 0.0f;
    SetParamField(f[0], MessageText(i16(kMsgPointHeightLabel), -39), start, 'S', 0.0f, 9999.999f, 8, 3);
    const u8 result = ParamDialogPlain(MessageText(i16(kMsgPointHeightTitle), -39), f, 1);
    // On a cancel height is left untouched, so the caller must look at the return value first.
    if (result == kPointEditCancelled) return false;
    height = f[0].Value;
    return true;
}

void DeletePointsCommand() { RunPointCommand(TPointCommand::Delete); }
void MovePointsCommand() { RunPointCommand(TPointCommand::Move); }
void SetPointHeightCommand() { RunPointCommand(TPointCommand::Height); }

}  // namespace quor
