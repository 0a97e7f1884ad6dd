#include "drawing/ContourEditCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cycles/ContourDirection.h"
#include "cycles/SnapInputCommands.h"
#include "drawing/ContourEdits.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/LayerCommands.h"
#include "drawing/NearestSearch.h"
#include "drawing/Picking.h"
#include "drawing/RecordBlocks.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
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
#include "toolpath/LineTypeCommands.h"
#include "ui/InputLine.h"
#include "ui/MenuLists.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

u8 CornerBoxHalfWidth = 10, CornerBoxHalfHeight = 10;

namespace {

constexpr u16 kMsgContourEditPickSegment = 32, kMsgClickSegment = 39, kMsgEmptyLayer = 42, kMsgCloseContour = 45,
              kMsgPickEnd = 50, kMsgTarget = 51, kMsgNewPoint = 53, kMsgCornerBox = 64, kMsgFirstSegment = 1227,
              kMsgSecondSegment = 1228, kMsgContourEditNotClosed = 1641, kMsgLineTypeTitle = 1848, kMsgLineType = 1849,
              kMsgPointsAlong = 1095, kMsgSymbols = 1850, kMsgFarCorner = 20800;
constexpr i16 kContourEditHighlight = 12;
constexpr u8 kPickPoint = kPickDraw | kPickRemove;         // by point, drawn, removed
constexpr u8 kPickSegmentOut = kPickBySegment | kPickRemove;
constexpr u8 kContourEditAccepted = 10;
constexpr u8 kBoxCursor = 3;
constexpr f32 kFirstPickLimit = 10000.0f;
constexpr f64 kConnectLimit = 100000000.0;
constexpr const char* kWork2 = "VekAR2.TMP";
constexpr const char* kWork3 = "VekAR3.TMP";
// Scratch of the appends to the layer (drawn while copied).
constexpr const char* kAppendScratch = "VekAR5.TMP";

std::string ContourEditText(u16 n) { return MessageText(i16(n), -kMessageTextLength); }
std::string Layer() { return CurrentLayerFile(); }

bool ContourEditAskPoint(const std::string& prompt, TPointInput& p) {
    p = TPointInput{};
    InputPoint(prompt, p);
    return p.kind == kContourEditAccepted;
}

void ContourEditEmptyFile(const std::string& file) { SaveRecordList(file, {}, false); }

// Records appended to a file, drawn in the colour while they are copied.
void AppendDrawn(const TRecordList& records, const std::string& file, i16 colour, bool replace = false) {
    if (!SaveRecordList(kAppendScratch, records, false)) {
        ShowErrorNumber(kMsgWriteError);
        return;
    }
    TransferVectorFile(kAppendScratch, file, u8(kTransferDraw | (replace ? kTransferReplace : 0)), colour);
    ContourEditEmptyFile(kAppendScratch);
}

void ContourEditAppendToLayer(const TRecordList& records) { AppendDrawn(records, Layer(), CurrentLayerColor()); }

void ContourEditErase(const TRecordList& records) {
    DrawRecordArray(records.data(), i32(records.size()), kRopCopy, ViewBackColor);
}

// The contour at the picked point moved out of the current layer into the
// selection file and read back; false when none was taken.
bool TakeContour(const TPointInput& p, u8 flags, TRecordList& contour) {
    ClearSelection();
    bool found = false;
    SelectContourAt(Layer(), p, flags, found);
    if (!found) return false;
    LoadRecordList(kSelectionFile, contour);
    return !contour.empty();
}

// The end record of the segment nearest to the point in the selection file
// (0 when none).
i32 NearestSegmentEnd(const TPointInput& p) {
    TQ2RRecord q = p;
    i32 e = 0;
    FindNearestInFile(kSelectionFile, q, e, kSearchSegments);
    return q.kind == 0 ? 0 : e;
}

// The contour given back unchanged; the selection is emptied.
void ContourEditPutBack(const TRecordList& contour, bool drawn) {
    if (drawn) ContourEditAppendToLayer(contour);
    else SaveRecordList(Layer(), contour, true);
    ClearSelection();
}

bool ContourEditTypedPoint(const ShortStr& text, f32& x, f32& y) {
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(text.View(), parsed, 0, count);
    if (count != 2) return false;
    x = parsed.p[0].x;
    y = parsed.p[0].y;
    return true;
}

void XorPath(const TVectorRecord* points, int n) {
    SetDrawMode(kRopXor, kContourEditHighlight);
    ViewMoveTo(points[0].x, points[0].y);
    for (int k = 1; k < n; ++k) ViewLineTo(points[k].x, points[k].y);
    CopyPenMode();
}

// Follows the cursor with a rubber path through it (XOR) until a mouse
// button or key ends the input; typed coordinates go to text.
void RubberFollow(const TVectorRecord* before, const TVectorRecord* after, ShortStr& text) {
    ClearKeyBuffer();
    ButtonCode = 0;
    HideMouseCursor();
    TVectorRecord path[3];
    int n = 0;
    auto build = [&] {
        n = 0;
        if (before) path[n++] = *before;
        path[n++] = CursorRec;
        if (after) path[n++] = *after;
    };
    build();
    XorPath(path, n);
    do {
        EditInputLine(text);
        if (TypedEntryRefused(text, std::string())) continue;
        if (CursorRec.x != path[before ? 1 : 0].x || CursorRec.y != path[before ? 1 : 0].y) {
            HideMouseCursor();
            XorPath(path, n);
            build();
            XorPath(path, n);
        }
    } while (ButtonCode == 0);
    HideMouseCursor();
    XorPath(path, n);
}

void MarkSplitPoint(f32 x, f32 y) {
    SetDrawMode(kRopCopy, 2);
    DrawPointMark(1, x, y);
    SetDrawMode(kRopCopy, 4);
    DrawPointMark(4, x, y);
    CopyPenMode();
}

void DrawArrowedSegment(const TVectorRecord& a, const TVectorRecord& b, i16 colour) {
    SetDrawMode(kRopCopy, colour);
    ViewMoveTo(a.x, a.y);
    ViewLineTo(b.x, b.y);
    DrawArrowHead(a, b);
    CopyPenMode();
}

}  // namespace

void InitContourEditCommands() {
    CornerBoxHalfWidth = 10;
    CornerBoxHalfHeight = 10;
}

// ---- Point and segment edits -------------------------------------------------------

void CloseContourCommand() {
    MergeSelectionInto(Layer());
    TPointInput p;
    if (!ContourEditAskPoint(ContourEditText(kMsgCloseContour), p)) return;
    SaveUndoState(kUndoCurrentLayer);
    TRecordList contour;
    if (!TakeContour(p, kPickPoint, contour)) return;
    CloseContourRecords(contour);
    ContourEditAppendToLayer(contour);
    ClearSelection();
}

void InsertPointCommand() {
    CamError = 1;
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheckPropertyLinks)) return;
    TPointInput p;
    if (!ContourEditAskPoint(ContourEditText(kMsgClickSegment), p)) return;
    SaveUndoState(kUndoCurrentLayer);
    TRecordList contour;
    if (!TakeContour(p, kPickSegmentOut, contour)) return;
    const i32 e = NearestSegmentEnd(p);
    if (e < 1 || e >= i32(contour.size()) || (contour[std::size_t(e)].kind != 10 && contour[std::size_t(e)].kind != 12)) {
        ContourEditPutBack(contour, true);
        return;
    }
    const TVectorRecord a = contour[std::size_t(e - 1)], b = contour[std::size_t(e)];
    f32 fx = a.x, fy = a.y;
    SegmentFootPoint(a, b, fx, p.x, p.y, fy);
    WaitMouseRelease();
    ShowPrompt(ContourEditText(kMsgNewPoint));
    ShortStr text;
    RubberFollow(&a, &b, text);
    f32 x, y;
    if (ButtonCode == 2) {
        if (!ContourEditTypedPoint(text, x, y)) {
            x = CursorRec.x;
            y = CursorRec.y;
        }
    } else if (ButtonCode == 4) {
        x = fx;
        y = fy;
    } else {
        ContourEditPutBack(contour, true);
        return;
    }
    ContourEditErase(contour);
    ContourEditAppendToLayer(InsertPointAt(contour, e, InsertedPoint(a, b, x, y)));
    CamError = 0;
    ClearSelection();
    ContourEditEmptyFile(kWork2);
}

void SplitContourCommand() {
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks)) return;
    TPointInput p;
    if (!ContourEditAskPoint(ContourEditText(kMsgContourEditPickSegment), p)) return;
    SaveUndoState(kUndoCurrentLayer);
    TRecordList contour;
    if (!TakeContour(p, kPickSegmentOut, contour)) return;
    const i32 e = NearestSegmentEnd(p);
    f32 fx = 0, fy = 0;
    if (e < 1 || e >= i32(contour.size()) ||
        !FootOnSegment(contour[std::size_t(e - 1)], contour[std::size_t(e)], p.x, p.y, fx, fy)) {
        ContourEditPutBack(contour, false);
        return;
    }
    MarkSplitPoint(fx, fy);
    ContourEditAppendToLayer(SplitContourAt(contour, e, fx, fy));
    ClearSelection();
}

void BoxPointInput(const std::string& prompt, TVectorRecord& point) {
    ShowPrompt(prompt);
    ClearKeyBuffer();
    ButtonCode = 0;
    ShortStr text;
    bool sizing = false;
    i16 anchorX = 0, anchorY = 0;
    do {
        if (!IsCtrlUp()) {
            if (!sizing) {
                sizing = true;
                anchorX = MouseX;
                anchorY = MouseY;
            }
            CornerBoxHalfWidth = u8(std::clamp(std::abs(MouseX - anchorX), 5, 100));
            CornerBoxHalfHeight = u8(std::clamp(std::abs(MouseY - anchorY), 5, 100));
            BoxCursorHalfWidth = CornerBoxHalfWidth;
            BoxCursorHalfHeight = CornerBoxHalfHeight;
            MouseButtonState();
            TrackViewCursor();
        } else {
            sizing = false;
            EditInputLine(text);
            TypedEntryRefused(text, std::string());
        }
    } while (ButtonCode == 0);
    point = CursorRec;
    point.value = 0;
    f32 x, y;
    if (ContourEditTypedPoint(text, x, y)) {
        point.x = x;
        point.y = y;
    }
    point.kind = ButtonCode == 2 ? 10 : 0;
}

void SharpCornerCommand() {
    const bool onSelection = SelectionPresent != 0 && [] {
        TRecordReader r;
        return r.Open(kSelectionFile) && r.Size() > 1;
    }();
    const std::string work = onSelection ? std::string(kSelectionFile) : Layer();
    const i16 colour = onSelection ? kContourEditHighlight : CurrentLayerColor();
    TRecordList file;
    LoadRecordList(work, file);
    if (file.empty()) {
        ShowErrorNumber(kMsgEmptyLayer);
        return;
    }
    ContourEditEmptyFile(kWork2);
    const u8 heldMode = CursorMode;
    CursorMode = kBoxCursor;
    BoxCursorHalfWidth = CornerBoxHalfWidth;
    BoxCursorHalfHeight = CornerBoxHalfHeight;
    TVectorRecord point{};
    BoxPointInput(ContourEditText(kMsgCornerBox), point);
    auto done = [&] {
        HideMouseCursor();
        CursorMode = heldMode;
    };
    if (point.kind != 10) return done();
    SaveUndoState(kUndoCurrentLayer);
    const f32 hw = f32(CornerBoxHalfWidth) / std::fabs(ViewScaleX), hh = f32(CornerBoxHalfHeight) / std::fabs(ViewScaleY);
    TCornerRun run;
    if (!FindCornerRun(file, point.x - hw, point.y - hh, point.x + hw, point.y + hh, run)) return done();
    const TRecordList contour(file.begin() + run.start, file.begin() + run.start + run.count);
    if (run.fi == run.fo) return done();
    if (!SaveRecordList(kWork2, contour, false) || !RemoveRecordRange(work, run.start, run.count)) {
        ShowErrorNumber(kMsgWriteError);
        return done();
    }
    ContourEditErase(contour);
    TVectorRecord corner{};
    bool ok = CornerOfRun(contour, run, corner);
    if (ok && std::hypot(f64(corner.x) - point.x, f64(corner.y) - point.y) > 3.0 * hh) {
        ShowPrompt(ContourEditText(kMsgFarCorner));
        const TVectorRecord line[2] = {point, corner};
        HideMouseCursor();
        XorPath(line, 2);
        WaitMouseRelease();  // the click that placed the box is no answer
        ok = AskYesNoKey();
        HideMouseCursor();
        XorPath(line, 2);
    }
    AppendDrawn(ok ? SharpenCorner(contour, run, corner) : contour, work, colour);
    done();
}

void IntersectionCornerCommand() {
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks)) return;
    TPointInput p;
    if (!ContourEditAskPoint(ContourEditText(kMsgFirstSegment), p)) return;
    SaveUndoState(kUndoCurrentLayer);
    TRecordList contour;
    if (!TakeContour(p, kPickSegmentOut, contour)) return;
    const i32 n = i32(contour.size());
    // The picked segment drawn with an arrow head at its end, 2/200 of the
    // view's height long.
    auto show = [&](i32 e) {
        const TVectorRecord &a = contour[std::size_t(e - 1)], &b = contour[std::size_t(e)];
        DrawArrowedSegment(a, b, kContourEditHighlight);
    };
    const i32 e1 = NearestSegmentEnd(p);
    if (e1 < 1 || e1 >= n) return ContourEditPutBack(contour, true);
    show(e1);
    WaitMouseRelease();
    TPointInput p2;
    if (!ContourEditAskPoint(ContourEditText(kMsgSecondSegment), p2)) return ContourEditPutBack(contour, true);
    const i32 e2 = NearestSegmentEnd(p2);
    if (e2 < 1 || e2 >= n || std::abs(e1 - e2) < 2) return ContourEditPutBack(contour, true);
    show(e2);
    TRecordList out;
    TVectorRecord crossing{};
    if (!IntersectionCorner(contour, e1, e2, out, crossing)) return ContourEditPutBack(contour, true);
    const TVectorRecord path[3] = {contour[std::size_t(e1 - 1)], crossing, contour[std::size_t(e2)]};
    SetDrawMode(kRopCopy, kContourEditHighlight);
    ViewMoveTo(path[0].x, path[0].y);
    ViewLineTo(path[1].x, path[1].y);
    ViewLineTo(path[2].x, path[2].y);
    CopyPenMode();
    ContourEditErase(contour);
    ContourEditAppendToLayer(out);
    ClearSelection();
    ContourEditEmptyFile(kWork2);
}

// ---- Joining, closing and deleting ------------------------------------------------

void LineTypeMenu() {
    if (!EnsureCheckedSelection()) return;
    if (!ConfirmDataCleanup(kSelectionFile, kContourEditHighlight,
                            kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks))
        return;
    TMenuList list;
    InitMenuList(list);
    i16 sx, sy;
    WorldToScreen(CursorRec.x, CursorRec.y, sx, sy);
    list.X = sx;
    list.Y = sy;
    list.Title = ContourEditText(kMsgLineTypeTitle);
    list.Captions[0] = ContourEditText(kMsgLineType);
    list.Captions[1] = ContourEditText(kMsgPointsAlong);
    list.Captions[2] = ContourEditText(kMsgSymbols);
    RunMenuList(list);
    switch (list.Result) {
        case 1: ApplyLineType(); break;
        case 2: PointsAlongContours(); break;
        case 3: PointsToSymbols(); break;
        default: break;
    }
}

namespace {

// Steps 1-4 of the join and the append: the contour end nearest to a
// picked point moved into the selection file, reversed there when its
// start was picked so that the picked end is its last point.
bool TakePickedEnd() {
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks)) return false;
    TPointInput p;
    if (!ContourEditAskPoint(MessageTextRaw(kMsgPickEnd), p)) return false;
    SaveUndoState(kUndoCurrentLayer);
    bool start = false, found = false;
    ContourEditEmptyFile(kSelectionFile);
    TakeNearestContourEnd(Layer(), kSelectionFile, p, start, found, kFirstPickLimit);
    if (!found) return false;
    if (start) {
        TRecordList c;
        LoadRecordList(kSelectionFile, c);
        ReverseContour(c);
        DrawRecordArray(c.data(), i32(c.size()), kRopCopy, CurrentLayerColor());
        SaveRecordList(kSelectionFile, c, false);
    }
    return true;
}

// The rubber line from the end to the cursor; the target (typed or at the
// cursor) when the input ended with the left button.
bool RubberTarget(const TVectorRecord& from, bool snap, TQ2RRecord& target) {
    WaitMouseRelease();
    ShowPrompt(MessageTextRaw(kMsgTarget));
    ShortStr text;
    RubberFollow(&from, nullptr, text);
    if (ButtonCode != 2) return false;
    target = TQ2RRecord{10, CursorRec.x, CursorRec.y};
    f32 x, y;
    if (ContourEditTypedPoint(text, x, y)) {
        target.x = x;
        target.y = y;
    } else if (snap) {
        SnapPointFlags(target, SnapSource());
        target.kind = 10;
    }
    return true;
}

}  // namespace

void JoinContourEnds() {
    if (!TakePickedEnd()) {
        ClearSelection();
        return;
    }
    TransferVectorFile(kSelectionFile, kWork3, kTransferReplace | kTransferDraw, kContourEditHighlight);
    TRecordList a;
    if (!LoadRecordList(kWork3, a) || a.empty()) {
        // The contour lies only in the work files: back into the layer.
        TransferVectorFile(kSelectionFile, Layer(), kTransferDraw, CurrentLayerColor());
        ClearSelection();
        return;
    }
    const TVectorRecord s = a.front(), e = a.back();
    TQ2RRecord t{};
    if (!RubberTarget(e, false, t)) {
        ContourEditAppendToLayer(a);
        ClearSelection();
        return;
    }
    ClearPromptArea();
    ContourEditEmptyFile(kSelectionFile);
    const f32 d = f32(std::hypot(f64(t.x) - s.x, f64(t.y) - s.y));
    bool start = false, found = false;
    TakeNearestContourEnd(Layer(), kSelectionFile, t, start, found, d);
    TRecordList b;
    if (found) LoadRecordList(kSelectionFile, b);
    if (found && !b.empty()) {
        if (!start) ReverseContour(b);
        a.push_back(MakeRecord(10, t.x, t.y));
        a.insert(a.end(), b.begin() + 1, b.end());
    } else {
        a.push_back(ClosingRecord(s));
    }
    SaveRecordList(kWork3, a, false);
    ContourEditAppendToLayer(a);
    ClearSelection();
}

void AppendContourSegment() {
    if (!TakePickedEnd()) {
        ClearSelection();
        return;
    }
    TRecordList a;
    LoadRecordList(kSelectionFile, a);
    if (a.empty()) return ClearSelection();
    TQ2RRecord t{};
    if (RubberTarget(a.back(), true, t)) a.push_back(MakeRecord(10, t.x, t.y));
    ContourEditAppendToLayer(a);
    ClearSelection();
}

namespace {

// The contour whose end lies nearest (|dx| + |dy|) within the limit moved
// out of the layer into a new file; its picked end's kind (11 the start),
// 0 when none.
u8 TakeNearEnd(const std::string& file, const TQ2RRecord& p, f64 limit, TRecordList& contour) {
    ContourEditEmptyFile(file);
    const TContourEnd end = NearestContourEnd(Layer(), p.x, p.y, limit, true);
    if (!end.found || !MoveRecordsOut(Layer(), file, end.first, end.count)) return 0;
    LoadRecordList(file, contour);
    return end.kind;
}

void FlashMeeting(const TVectorRecord& e, const TVectorRecord& s) {
    const f64 gap = std::hypot(f64(e.x) - s.x, f64(e.y) - s.y) * std::fabs(ViewScaleX);
    for (const i16 colour : {kContourEditHighlight, ViewBackColor}) {
        SetDrawMode(kRopCopy, colour);
        if (gap > 8) {
            ViewMoveTo(e.x, e.y);
            ViewLineTo(s.x, s.y);
        } else {
            i16 ex, ey, sx, sy;
            WorldToScreen(e.x, e.y, ex, ey);
            WorldToScreen(s.x, s.y, sx, sy);
            GdiFrameRect(std::min(ex, sx) - 2, std::min(ey, sy) - 2, std::max(ex, sx) + 2, std::max(ey, sy) + 2);
        }
    }
    CopyPenMode();
}

}  // namespace

void ConnectContourEnds() {
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks)) return;
    TPointInput p;
    if (!ContourEditAskPoint(MessageTextRaw(kMsgContourEditPickSegment), p)) return;
    SaveUndoState(kUndoCurrentLayer);
    TRecordList a, b;
    const u8 kindA = TakeNearEnd(kWork2, p, kConnectLimit, a);
    if (kindA == 0 || a.empty()) {
        ClearSelection();
        return;
    }
    const TVectorRecord& other = kindA == 11 ? a.back() : a.front();
    const f64 l = std::fabs(f64(other.x) - p.x) + std::fabs(f64(other.y) - p.y);
    u8 kindB = TakeNearEnd(kSelectionFile, p, l, b);
    TRecordList result;
    bool gap = false;
    if (kindB != 0 && !b.empty()) {
        if ((kindA == 11) == (kindB == 11)) {
            b = ReversedAsLines(b);
            kindB = kindB == 11 ? 10 : 11;
            SaveRecordList(kSelectionFile, b, false);
        }
        const bool aFirst = kindB == 11;
        const TRecordList& first = aFirst ? a : b;
        const TRecordList& second = aFirst ? b : a;
        FlashMeeting(first.back(), second.front());
        result = ConnectContours(first, second, gap);
        if (!gap) ContourEditErase(second);
    } else {
        FlashMeeting(a.back(), a.front());
        result = CloseOverGap(a, gap);
    }
    ContourEditAppendToLayer(result);
    ClearSelection();
}

void DeleteContourAtPoint(const std::string& file) {
    MergeSelectionInto(Layer());
    TRecordReader probe;
    if (!probe.Open(file) || probe.Size() == 0) {
        ShowErrorNumber(kMsgEmptyLayer);
        return;
    }
    probe.Close();
    TPointInput p;
    if (!ContourEditAskPoint(MessageTextRaw(kMsgContourEditPickSegment), p)) return;
    SaveUndoState(kUndoCurrentLayer);
    i32 first = 0, count = 0;
    if (!ContourNearestBySegments(file, p.x, p.y, first, count)) return;
    ContourEditEmptyFile(kSelectionFile);
    if (MoveRecordsOut(file, kSelectionFile, first, count)) {
        TRecordList gone;
        LoadRecordList(kSelectionFile, gone);
        ContourEditErase(gone);
    }
    ClearPromptArea();
    ClearSelection();
    CountCurrentLayerRecords();
}

// ---- Splitting and bridging -------------------------------------------------------

void SplitOrBridgeClosedContours() {
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks)) return;
    ShowContourDirections(Layer(), false);
    TPointInput p1;
    if (!ContourEditAskPoint(ContourEditText(kMsgPickEnd), p1)) return;
    SaveUndoState(kUndoCurrentLayer);
    TRecordList first, second;
    bool firstOut = false, secondOut = false;
    auto fail = [&] {
        if (firstOut) ContourEditAppendToLayer(first);
        if (secondOut) ContourEditAppendToLayer(second);
        ClearSelection();
    };
    if (!TakeContour(p1, kPickRemove, first)) return ClearSelection();
    firstOut = true;
    if (!IsClosedContour(first)) {
        ShowErrorNumber(kMsgContourEditNotClosed);
        return fail();
    }
    TQ2RRecord mark = p1;
    i32 unused = 0;
    FindNearestInFile(kSelectionFile, mark, unused, kSearchMark);
    SaveRecordList(kWork2, first, false);
    ClearSelection();
    WaitMouseRelease();
    TPointInput p2;
    if (!ContourEditAskPoint(MessageTextRaw(kMsgTarget), p2)) return fail();
    TQ2RRecord r = p2;
    i32 rIndex = 0;
    FindNearestInFile(Layer(), r, rIndex, 0);
    const i32 j = NearestVertex(first, p2.x, p2.y);
    const TVectorRecord& q = first[std::size_t(j)];
    const f64 dR = std::hypot(f64(r.x) - p2.x, f64(r.y) - p2.y), dQ = std::hypot(f64(q.x) - p2.x, f64(q.y) - p2.y);
    if (r.kind != 0 && rIndex > 0 && dR < dQ) {
        TPointInput at{10, r.x, r.y};
        if (!TakeContour(at, kPickRemove, second)) return fail();
        secondOut = true;
        if (!IsClosedContour(second)) {
            ShowErrorNumber(kMsgContourEditNotClosed);
            return fail();
        }
        OrientCounterClockwise(first);
        OrientCounterClockwise(second);
        const i32 i = NearestVertex(first, p1.x, p1.y);
        const i32 k = NearestVertex(second, r.x, r.y);
        const TRecordList bridged = BridgeContours(first, i, second, k);
        SaveRecordList(kWork2, bridged, false);
        ContourEditAppendToLayer(bridged);
    } else {
        const i32 i = NearestVertex(first, p1.x, p1.y);
        TRecordList parts;
        if (!SplitClosedContour(first, i, j, parts)) return fail();
        ContourEditAppendToLayer(parts);
    }
    ClearSelection();
}

void SplitContoursAtVertices() {
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheckPropertyLinks)) return;
    WaitMouseRelease();
    MergeSelectionInto(Layer());
    TRecordList layer;
    if (!LoadRecordList(Layer(), layer)) return;
    const f64 pixel = 1.0 / std::max(1e-9, f64(std::fabs(ViewScaleX)));
    HideMouseCursor();
    const u8 heldMode = CursorMode;
    CursorMode = 4;
    // The vertex nearest to the cursor within 20 pixels, marked in XOR.
    bool marked = false;
    TVectorRecord vertex{};
    f32 lastX = 1e30f, lastY = 1e30f;
    auto mark = [&] {
        SetDrawMode(kRopXor, 13);
        DrawPointMark(13, vertex.x, vertex.y);
        CopyPenMode();
    };
    ButtonCode = 0;
    do {
        MouseButtonState();
        TrackViewCursor();
        if (CursorRec.x == lastX && CursorRec.y == lastY) continue;
        lastX = CursorRec.x;
        lastY = CursorRec.y;
        if (marked) mark();
        marked = false;
        f64 best = 20 * pixel;
        for (const TVectorRecord& r : layer) {
            if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
            const f64 d = std::hypot(f64(r.x) - lastX, f64(r.y) - lastY);
            if (d < best) {
                best = d;
                vertex = r;
                marked = true;
            }
        }
        if (marked) mark();
    } while (ButtonCode == 0);
    if (marked) mark();
    auto restore = [&] { CursorMode = heldMode; };
    if (ButtonCode != 2) return restore();
    // The window from the press to the release.
    const TVectorRecord a = CursorRec;
    TVectorRecord b = a;
    auto frame = [&] {
        SetDrawMode(kRopXor, kContourEditHighlight);
        ViewMoveTo(a.x, a.y);
        ViewLineTo(b.x, a.y);
        ViewLineTo(b.x, b.y);
        ViewLineTo(a.x, b.y);
        ViewLineTo(a.x, a.y);
        CopyPenMode();
    };
    frame();
    while (MouseButtons() != 0) {
        MouseButtonState();
        TrackViewCursor();
        if (CursorRec.x != b.x || CursorRec.y != b.y) {
            frame();
            b = CursorRec;
            frame();
        }
    }
    frame();
    // Packed record fields are read by value.
    const f32 ax = a.x, ay = a.y, bx = b.x, by = b.y;
    const f32 minX = std::min(ax, bx), maxX = std::max(ax, bx), minY = std::min(ay, by), maxY = std::max(ay, by);
    SaveUndoState(kUndoCurrentLayer);
    const bool window = (maxX - minX) * std::fabs(ViewScaleX) > 6 || (maxY - minY) * std::fabs(ViewScaleY) > 6;
    bool found = false;
    TQ2RRecord pick{10, marked ? f32(vertex.x) : ax, marked ? f32(vertex.y) : ay};
    ClearSelection();
    if (window) {
        SelectInWindow(Layer(), TExtent2D{{0, minX, minY}, {0, maxX, maxY}}, kWindowCrossing, found);
    } else {
        SelectContourAt(Layer(), pick, kPickRemove, found);
    }
    if (!found) {
        // The picked contours go back where they were.
        SaveRecordList(Layer(), layer, false);
        ClearSelection();
        return restore();
    }
    TRecordList splits;
    const TRecordList out = SplitAtVertices(
        layer,
        [&](const TVectorRecord& r) {
            if (window) return r.x >= minX && r.x <= maxX && r.y >= minY && r.y <= maxY;
            return std::hypot(f64(r.x) - pick.x, f64(r.y) - pick.y) <= pixel;
        },
        &splits);
    AppendDrawn(out, Layer(), CurrentLayerColor(), true);
    for (const TVectorRecord& s : splits) MarkSplitPoint(s.x, s.y);
    ClearSelection();
    CountCurrentLayerRecords();
    restore();
}

}  // namespace quor
