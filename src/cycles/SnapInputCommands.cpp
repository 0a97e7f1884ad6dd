/*
 * Takes points from the mouse or from typed numbers, catches them on help lines and data points,
 * and builds rubber lines, Bezier curves and the centring of a selection on that. The input loops
 * share globals: they read the position from CursorRec and run until ButtonCode is no longer 0,
 * where 4 means abort. Afterwards two typed numbers take precedence over the snapped mouse
 * position. Previews are drawn in XOR mode, so one is removed by drawing it again with unchanged
 * coordinates, before its points move. Depending on the routine, an abort reaches the caller as
 * ButtonCode 4, false or kind 0.
 */
#include "cycles/SnapInputCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cycles/DataPointSnap.h"
#include "cycles/HelpLineCommands.h"
#include "drawing/Picking.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "ui/InputLine.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr i16 kMsgSnapInputFirstPoint = 11, kMsgSnapInputSecondPoint = 12, kMsgSnapInputPickContour = 1168,
              kMsgMoveAxes = 1304, kMsgEnterCoordinates = 1635, kMsgPositionB2 = 8600, kMsgPositionB3 = 8601;
constexpr const char* kParkFile = "VekAR2.TMP";
constexpr u8 kPickCopy = 1;
constexpr u8 kNearestCopyKeepLayer = 129;

TQ2RRecord PointOf(const TVectorRecord& r) { return TQ2RRecord{r.kind, r.x, r.y}; }
TQ2RRecord SnapInputCursorPoint() { return PointOf(CursorRec); }
void SetXY(TVectorRecord& r, const TQ2RRecord& p) {
    r.x = p.x;
    r.y = p.y;
}
void SetCursor(const TQ2RRecord& p) {
    CursorRec.kind = p.kind;
    CursorRec.x = p.x;
    CursorRec.y = p.y;
}

// The squared distance is enough for comparing two candidates and saves the root.
f32 SnapInputDist2(const TQ2RRecord& a, f32 x, f32 y) {
    const f32 dx = a.x - x, dy = a.y - y;
    return dx * dx + dy * dy;
}

// The file a snap source names; empty for none.
std::string SourceFile(i16 source) {
    if (source == kSnapSelection) return kSelectionFile;
    if (source == kSnapCurrentLayer) return CurrentLayerFile();
    if (source >= 0 && source <= kMaxLayers - 1) return LayerTmpName(source);
    return std::string();
}

// The point typed as exactly two numbers.
bool SnapInputTypedPoint(const ShortStr& text, TQ2RRecord& point) {
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(text.View(), parsed, 0, count);
    // The count is of single numbers, not of pairs: "12.5 7" gives 2, with both in p[0]. On
    // failure the point is untouched, so callers can fall back to the mouse.
    if (count != 2) return false;
    point.x = parsed.p[0].x;
    point.y = parsed.p[0].y;
    return true;
}

std::string SnapInputFixed3(f32 v) {
    // The longest f32 in this form has a sign, 39 digits, the point and three decimals, 44
    // characters in all.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", double(v));
    return buf;
}

TQ2RRecord Middle(const TExtent2D& e) {
    return TQ2RRecord{0, (e.min.x + e.max.x) / 2, (e.min.y + e.max.y) / 2};
}

// A second call at the same place removes the mark again.
void DrawMark(const TVectorRecord& p) {
    SetDrawMode(kRopXor, XorColor);
    DrawPointMark(2, p.x, p.y);
    CopyPenMode();
}

// Drags one Bezier control point; false when aborted (right button or Esc).
bool DragControlPoint(TVectorRecord& point, TVectorRecord& p1, TVectorRecord& p2, TVectorRecord& p3,
                      TVectorRecord& p4) {
    ButtonCode = 0;
    ShortStr text;
    HideMouseCursor();
    DrawBezierPreview(p1, p2, p3, p4);
    do {
        EditInputLine(text);
        // In this loop continue jumps to the ButtonCode test, so a refused entry leaves the
        // preview as it was.
        if (TypedEntryRefused(text, std::string())) continue;
        SnapCursorToHelpLines();
        if (CursorRec.x != point.x || CursorRec.y != point.y) {
            HideMouseCursor();
            // Mark and curve are erased with the old coordinates before the point changes; the
            // other way round the old drawing would remain.
            DrawMark(point);
            DrawBezierPreview(p1, p2, p3, p4);
            point.x = CursorRec.x;
            point.y = CursorRec.y;
            DrawBezierPreview(p1, p2, p3, p4);
            DrawMark(point);
        }
    } while (ButtonCode == 0);
    point.kind = 10;
    HideMouseCursor();
    DrawBezierPreview(p1, p2, p3, p4);
    if (ButtonCode == 4) return false;
    TQ2RRecord at{};
    if (!SnapInputTypedPoint(text, at)) SnapMousePoint(at);
    // The typed or snapped position can differ from the last one dragged to. The mark moves along
    // so that the caller's later erase meets it.
    if (at.x != point.x || at.y != point.y) {
        DrawMark(point);
        SetXY(point, at);
        DrawMark(point);
    }
    WaitMouseRelease();
    return true;
}

// Which axes the selection moves along: 0 none (right button), 2 only x,
// 3 only y, any other both.
i16 ChooseMoveAxes() {
    TMenuList list;
    BuildMoveAxesMenu(list);
    RunMenuList(list);
    return list.Result;
}

}  // namespace

// The result is the caption index plus 1, so 2 stands for X and 3 for Y. CentreSelectionOnContour
// relies on these numbers, and a new order here needs its switch changed too.
void BuildMoveAxesMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.Title = MessageText(kMsgMoveAxes, -16);
    list.Captions[0] = "X + Y";
    list.Keywords[0] = "TeModMiZe";
    list.Captions[1] = "X";
    list.Keywords[1] = "TeModZe";
    list.Captions[2] = "Y";
    list.Keywords[2] = "TeModMi";
    list.Result = 1;
}

i16 SnapRadius() { return StartupSettings.SnapSquare; }
i16 SnapSource() { return StartupSettings.SnapLayer; }

void SnapToSourceData(TQ2RRecord& point, i16 source) {
    if (SnapRadius() == 0) return;
    const std::string file = SourceFile(source);
    if (file.empty()) return;
    // Dividing by the view scale turns the radius into drawing units, which keeps the catch range
    // constant on the screen: 10 at scale 4 is 2.5 units.
    SnapToDataPoint(file, point, f32(SnapRadius()) / ViewScaleX);
}

// The kind serves as the hit flag: 0 going in, 10 once something was caught. With no hit the point
// keeps its place and kind 0.
void SnapPoint(TQ2RRecord& point, i16 source) {
    point.kind = 0;
    // Both searches start from the unsnapped point on copies of their own, so neither result
    // shifts the other.
    TQ2RRecord onLine = point, onData = point;
    SnapToHelpLines(onLine);
    SnapToSourceData(onData, source);
    const bool line = onLine.kind == 10, data = onData.kind == 10;
    if (line && data) {
        const f32 x = point.x, y = point.y;
        // The nearer hit wins; at equal distance it is the data point.
        point = SnapInputDist2(onLine, x, y) < SnapInputDist2(onData, x, y) ? onLine : onData;
    } else if (line) {
        point = onLine;
    } else if (data) {
        point = onData;
    }
}

void SnapMousePoint(TQ2RRecord& point) {
    point = SnapInputCursorPoint();
    SnapPoint(point, SnapSource());
}

// Any negative value selects the selection file as the source.
void SnapPointFlags(TQ2RRecord& point, i16 flags) { SnapPoint(point, flags < 0 ? kSnapSelection : flags); }

void ReadSnappedPoint(ShortStr& text, u8 typedCounts) {
    EditInputLine(text);
    TypedEntryRefused(text, std::string(), typedCounts);
    // The snapped point goes back into CursorRec together with its kind, so callers can tell from
    // 10 or 0 whether something was caught.
    TQ2RRecord p = SnapInputCursorPoint();
    SnapPoint(p, SnapSource());
    SetCursor(p);
}

void ReadOrthoSnappedPoint(const TQ2RRecord& previous, ShortStr& text) {
    EditInputLine(text);
    TypedEntryRefused(text, std::string());
    if (!IsShiftUp()) {
        // The smaller movement is dropped: from (0, 0) a cursor at (30, 8) becomes (30, 0). Equal
        // movements hold x. Snapping comes afterwards, so a caught point takes precedence over the
        // alignment.
        const f32 dx = CursorRec.x - previous.x, dy = CursorRec.y - previous.y;
        if (std::fabs(dx) > std::fabs(dy)) CursorRec.y = previous.y;
        else CursorRec.x = previous.x;
    }
    TQ2RRecord p = SnapInputCursorPoint();
    SnapPoint(p, SnapSource());
    SetCursor(p);
}

// Unlike SnapPoint this leaves the help lines out, and any negative source means the current
// layer. At radius 0 the point is just the cursor position.
void SnapCursorToData(TQ2RRecord& point) {
    point = SnapInputCursorPoint();
    if (SnapRadius() == 0) return;
    const i16 source = SnapSource();
    SnapToDataPoint(source < 0 ? CurrentLayerFile() : LayerTmpName(source), point,
                    f32(SnapRadius()) / ViewScaleX);
}

void SnapCursorToHelpLines() {
    // With a radius set the cursor stays free during a drag, and the help lines come in through
    // SnapMousePoint once the loop has ended.
    if (SnapRadius() == 0) SnapCursorRecToHelpLines();
}

void PromptPickPoint(const std::string& prompt, TQ2RRecord& point) {
    ShowPrompt(prompt);
    ClearKeyBuffer();
    ButtonCode = 0;
    ShortStr text;
    do {
        EditInputLine(text);
        if (TypedEntryRefused(text, prompt)) continue;
        SnapCursorToHelpLines();
    } while (ButtonCode == 0);
    // The point is filled even after an abort, so callers check ButtonCode for 4 before using it.
    if (!SnapInputTypedPoint(text, point)) SnapMousePoint(point);
    HideMouseCursor();
}

bool EnterPointCoordinates(TVectorRecord& point) {
    ShowPrompt(MessageText(kMsgEnterCoordinates, -kMessageTextLength));
    // The field starts with the present values at three decimals. Confirming it unchanged
    // therefore stores the rounded ones: 1.23456 becomes 1.235.
    std::string start = SnapInputFixed3(point.x) + " " + SnapInputFixed3(point.y) + " " + SnapInputFixed3(point.value);
    if (start.size() > 60) start.resize(60);
    ShortStr text(start);
    TFieldResult r = 0;
    // One to three numbers (one leaves the point as it is; x and y; x, y and
    // the point's value); text that is no number, a value out of reach or
    // more numbers are refused and the field stays.
    for (;;) {
        do {
            EditTextField(1, kInputLineRow, 40, 0, text, 274, 261, r);
        } while (r != 2 && r != 3 && r != 8);
        // Bit n of the mask allows n numbers. Result 3 is the abort and leaves before the text is
        // checked.
        if (r == 3 || !TypedNumbersRefused(text, u8((1u << 1) | (1u << 2) | (1u << 3)))) break;
        ShowPrompt(MessageText(kMsgEnterCoordinates, -kMessageTextLength));
    }
    ClearPromptArea();
    if (r == 3) return false;
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(text.View(), parsed, 0, count);
    if (count == 2 || count == 3) {
        point.kind = 12;
        point.x = parsed.p[0].x;
        point.y = parsed.p[0].y;
        // The parser fills pairs, so the third number arrives as the x of the second pair. With
        // two numbers the value is set to 0.
        point.value = count == 3 ? f32(parsed.p[1].x) : 0.0f;
    }
    return true;
}

void DrawRubberLine(const TVectorRecord& a, const TVectorRecord& b) {
    SetDrawMode(kRopXor, XorColor);
    SetLineStyle(0, 0xFFFF, 1);
    ViewMoveTo(a.x, a.y);
    ViewLineTo(b.x, b.y);
    CopyPenMode();
}

// Erasing works by an identical second call, so the four points must not change in between. The
// curve is drawn solid, the control polygon in its own line pattern.
void DrawBezierPreview(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3,
                       const TVectorRecord& p4) {
    SetDrawMode(kRopXor, XorColor);
    SetLineStyle(0, 0xFFFF, 1);
    // Keeps the step count between 1 and the size of the output buffer.
    const int n = std::clamp<int>(CurveSteps, 1, kCurveRecordsMax);
    std::vector<TVectorRecord> out(kCurveRecordsMax);
    i16 count = 0;
    CubicBezierToRecords(p1, p2, p3, p4, n, out.data(), count);
    ViewMoveTo(p1.x, p1.y);
    for (i16 i = 0; i < count; ++i) ViewLineTo(out[std::size_t(i)].x, out[std::size_t(i)].y);
    SetLineStyle(4, 0x3333, 1);
    ViewMoveTo(p1.x, p1.y);
    ViewLineTo(p2.x, p2.y);
    ViewLineTo(p3.x, p3.y);
    ViewLineTo(p4.x, p4.y);
    SetLineStyle(0, 0xFFFF, 1);
    CopyPenMode();
}

// On success a has kind 11, b has kind 10 and the line stays on the screen. On abort a.kind is 0
// and the line is erased.
void InputRubberLine(TVectorRecord& a, TVectorRecord& b) {
    TQ2RRecord first{};
    PromptPickPoint(MessageText(kMsgSnapInputFirstPoint, -kMessageTextLength), first);
    if (ButtonCode == 4) {
        a.kind = 0;
        return;
    }
    SetXY(a, first);
    a.kind = 11;
    WaitMouseRelease();
    ShowPrompt(MessageText(kMsgSnapInputSecondPoint, -kMessageTextLength));
    ClearKeyBuffer();
    ButtonCode = 0;
    // Starts as a line of zero length, so the first erase in the loop has a drawing to cancel.
    b = a;
    HideMouseCursor();
    DrawRubberLine(a, b);
    ShortStr text;
    do {
        EditInputLine(text);
        if (TypedEntryRefused(text, MessageText(kMsgSnapInputSecondPoint, -kMessageTextLength))) continue;
        SnapCursorToHelpLines();
        const f32 dx = CursorRec.x - b.x, dy = CursorRec.y - b.y;
        // Skips the redraw while the cursor rests. The distance is taken from the end drawn last,
        // so slow movement still adds up and is followed.
        if (std::sqrt(dx * dx + dy * dy) >= 0.001f) {
            HideMouseCursor();
            DrawRubberLine(a, b);
            b.x = CursorRec.x;
            b.y = CursorRec.y;
            DrawRubberLine(a, b);
        }
    } while (ButtonCode == 0);
    b.kind = 10;
    HideMouseCursor();
    DrawRubberLine(a, b);
    if (ButtonCode == 4) {
        a.kind = 0;
        return;
    }
    TQ2RRecord end{};
    if (!SnapInputTypedPoint(text, end)) SnapMousePoint(end);
    SetXY(b, end);
    DrawRubberLine(a, b);
}

void InputBezier(TVectorRecord& p1, TVectorRecord& p2, TVectorRecord& p3, TVectorRecord& p4) {
    InputRubberLine(p1, p4);
    if (p1.kind == 0) return;
    WaitMouseRelease();
    const f32 dx = p4.x - p1.x, dy = p4.y - p1.y;
    // The control points start at the thirds of the line: (0, 0) to (90, 30) gives (30, 10) and
    // (60, 20), so the first preview is straight.
    p2 = p1;
    p2.x = p1.x + dx / 3;
    p2.y = p1.y + dy / 3;
    p3 = p4;
    p3.x = p1.x + 2 * dx / 3;
    p3.y = p1.y + 2 * dy / 3;
    HideMouseCursor();
    // Both marks must stand before the drags begin, as DragControlPoint erases the mark of its
    // point at the first movement.
    DrawMark(p2);
    DrawMark(p3);
    ShowPrompt(MessageText(kMsgPositionB2, -kMessageTextLength));
    bool ok = DragControlPoint(p2, p1, p2, p3, p4);
    if (ok) {
        ShowPrompt(MessageText(kMsgPositionB3, -kMessageTextLength));
        ok = DragControlPoint(p3, p1, p2, p3, p4);
    }
    // Both marks go, on success and on abort alike.
    HideMouseCursor();
    DrawMark(p2);
    DrawMark(p3);
    // Kind 16 reports a finished curve; 0 is the same abort sign InputRubberLine leaves in p1.
    p1.kind = ok ? 16 : 0;
    ClearPromptArea();
}

void InputRectangleSnapped(TExtent2D& extent, bool& ok) { InputRectangleSnapping(extent, ok, SnapToHelpLines); }

// Moves the selection so that the middle of its extent meets the middle of a picked contour's
// extent. The selection file is needed for the pick, so the selection waits in the park file and
// comes back at the end, whether or not a contour was found.
void CentreSelectionOnContour() {
    TPointInput at{};
    InputPoint(MessageText(kMsgSnapInputPickContour, -kMessageTextLength), at);
    if (at.kind != 10 || ButtonCode != 2) return;
    // The undo state is saved before the selection file is first changed.
    SaveUndoState(2);
    TransferVectorFile(kSelectionFile, kParkFile, kTransferReplace, -1);
    CreateEmptyFile(kSelectionFile);

    // Remembered because the pick across layers may make another layer current; it is set back
    // below.
    const u8 layer = CurrentLayer;
    bool found = false;
    // Without Ctrl the pick looks in the current layer, with Ctrl held in any layer.
    if (IsCtrlUp()) {
        SelectContourAt(CurrentLayerFile(), at, kPickCopy, found);
    } else {
        SelectNearestAnyLayer(kNearestCopyKeepLayer);
        found = FileRecordCount(kSelectionFile) > 0;
    }
    if (found && FileRecordCount(kSelectionFile) > 0) {
        TExtent2D target{}, parked{};
        FileExtent2D(kSelectionFile, target);
        FileExtent2D(kParkFile, parked);
        const TQ2RRecord t = Middle(target), s = Middle(parked);
        SetDrawMode(kRopCopy, kMarkColour);
        DrawPointMark(2, t.x, t.y);
        CopyPenMode();
        // A target extent from (0, 0) to (100, 60) has its middle at (50, 30), a selection from
        // (10, 10) to (30, 20) at (20, 15), so the shift is (30, 15). The axes menu can then clear
        // one or both parts.
        f32 dx = t.x - s.x, dy = t.y - s.y;
        switch (ChooseMoveAxes()) {
        case 0: dx = dy = 0; break;
        case 2: dy = 0; break;
        case 3: dx = 0; break;
        default: break;
        }
        if (dx != 0 || dy != 0) {
            // Painted over in the background colour at the old place first, because after the
            // transform the file no longer holds those coordinates.
            DrawVectorFile(kParkFile, kRopCopy, ViewBackColor, 72);
            TVectorRecord centre{}, move{};
            move.x = dx;
            move.y = dy;
            TransformVectorFile(kParkFile, centre, move, 1);
        }
    }
    CurrentLayer = layer;
    DrawLayerButton(i16(layer), false);
    // Replaces the picked contour in the selection file by the parked selection, moved or not.
    // Without this step the contour would remain as the selection.
    TransferVectorFile(kParkFile, kSelectionFile, kTransferReplace, -1);
    DrawVectorFile(kSelectionFile, kRopCopy, kMarkColour, 72);
    SelectionPresent = 1;
}

}  // namespace quor
