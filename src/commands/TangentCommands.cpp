/*
 * Builds a tangent line from a point to a contour, or between two contours, and leaves it in the
 * selection file with the touched contours split where it touches. TangentContourCommand shows the
 * menu and starts one of the two constructions. Both search first on copies from TangentProbe, so
 * a cancel or a failed search leaves the layer unchanged. Only then do they save the undo state,
 * move the contours out with TangentTake and search again on the records taken. If that second
 * search fails, the taken records go back through MergeSelection.
 */
#include "commands/TangentCommands.h"

#include <array>
#include <string>

#include "commands/Tangents.h"
#include "cycles/SnapInputCommands.h"
#include "drawing/ContourEdits.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/Picking.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "ui/MenuLists.h"
#include "ui/PointInput.h"

namespace quor {

namespace {

constexpr u8 kTangentGiven = 10;
constexpr i16 kTangentXorColour = 12;
constexpr u16 kTangentDashes = 0x3333;
// The pick takes the contour by its segments, draws it and removes it.
constexpr u8 kTangentTake = kPickBySegment | kPickDraw | kPickRemove;

std::string TangentText(u16 n) { return MessageText(i16(n), -kMessageTextLength); }

// p is reset so that the kind of an earlier pick cannot count as an answer.
bool TangentAsk(const std::string& prompt, TPointInput& p) {
    p = TPointInput{};
    InputPoint(prompt, p);
    return p.kind == kTangentGiven;
}

// The search functions work on records, so a picked position is wrapped as a move record.
TVectorRecord TangentPoint(const TPointInput& p) { return MakeRecord(11, p.x, p.y); }

// Drawn in XOR: a second call with the same point and type removes the mark, so the calls must
// come in pairs.
void TangentMark(const TVectorRecord& p, i16 type) {
    SetDrawMode(kRopXor, kTangentXorColour);
    DrawPointMark(type, p.x, p.y);
    CopyPenMode();
}

// The construction as a dashed XOR polyline (drawn twice it is gone).
void TangentDashes(const std::vector<TVectorRecord>& pts) {
    if (pts.size() < 2) return;
    SetDrawMode(kRopXor, kTangentXorColour);
    SetLineStyle(4, kTangentDashes, 1);
    ViewMoveTo(pts[0].x, pts[0].y);
    for (std::size_t i = 1; i < pts.size(); ++i) ViewLineTo(pts[i].x, pts[i].y);
    // Back to an unbroken line, or whatever is drawn next would be dashed too.
    SetLineStyle(0, 0xFFFF, 1);
    CopyPenMode();
}

// A copy of the contour at the point, the layer unchanged; empty when none.
TTangentContour TangentProbe(const TPointInput& at) {
    // The selection file serves as scratch space here. It is emptied before the pick, and again
    // after it, so that no copy stays behind as a selection while the layer still holds the
    // contour.
    SaveRecordList(kSelectionFile, {}, false);
    bool found = false;
    SelectContourAt(CurrentLayerFile(), at, kPickBySegment, found);
    TTangentContour c;
    if (found) LoadRecordList(kSelectionFile, c);
    SaveRecordList(kSelectionFile, {}, false);
    return c;
}

// The contour at the point moved out of the layer into the selection file
// and read back; empty when none was taken.
TTangentContour TangentTake(const TPointInput& at) {
    bool found = false;
    SelectContourAt(CurrentLayerFile(), at, kTangentTake, found);
    TTangentContour c;
    if (found) LoadRecordList(kSelectionFile, c);
    return c;
}

void TangentNoneFound() { ShowError(TangentText(kMsgTangentNone)); }

// Copy mode, unlike the dashes: this line is meant to stay on the screen.
void TangentDrawLine(const TVectorRecord& a, const TVectorRecord& b) {
    SetDrawMode(kRopCopy, kTangentXorColour);
    ViewMoveTo(a.x, a.y);
    ViewLineTo(b.x, b.y);
}

}  // namespace

void BuildTangentMenu(TMenuList& list, std::array<ShortString<39>, 11>& lines) {
    lines = {};
    lines[0] = TangentText(kMsgTangentHelp1);
    lines[1] = TangentText(kMsgTangentHelp2);
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = TangentText(kMsgTangentTitle);
    list.Captions[0] = TangentText(kMsgTangentFromPoint);
    list.Captions[1] = TangentText(kMsgTangentTwoContours);
    // The list keeps a pointer into the caller's array, so lines must live until RunMenuList has
    // returned.
    list.TextLines = lines.data();
    list.Result = 1;
}

void TangentContourCommand() {
    std::array<ShortString<39>, 11> lines{};
    TMenuList list;
    BuildTangentMenu(list, lines);
    RunMenuList(list);
    // Any result other than 1 or 2 ends the command without action.
    if (list.Result == 1) TangentFromPoint();
    else if (list.Result == 2) TangentBetweenContours();
}

void TangentFromPoint() {
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheckPropertyLinks)) return;
    TPointInput point;
    if (!TangentAsk(TangentText(kMsgTangentPoint), point)) return;
    // Snapping comes before the record is made, so that the mark, the search and the final line
    // all start from the snapped point.
    SnapPoint(point, SnapSource());
    const TVectorRecord from = TangentPoint(point);
    TangentMark(from, 2);
    TPointInput pick;
    const bool picked = TangentAsk(TangentText(kMsgTangentPick) + ":", pick);
    // Erases the mark before the answer is looked at, so it also goes when the pick was cancelled.
    TangentMark(from, 2);
    if (!picked) return;
    TTangentContour contour = TangentProbe(pick);
    if (contour.size() < 2) return;
    const TVectorRecord centre = TangentContourCentre(contour);
    i32 k = -1;
    TVectorRecord vertex{};
    if (!FindTangentVertex(contour, from, TangentPoint(pick), centre, k, vertex)) {
        TangentNoneFound();
        return;
    }
    SaveUndoState(kUndoCurrentLayer);
    contour = TangentTake(pick);
    // The search runs again because k must index the records actually taken, which
    // SplitContourAtVertex cuts below. If it fails, whatever was taken is merged back.
    if (contour.size() < 2 || !FindTangentVertex(contour, from, TangentPoint(pick), centre, k, vertex)) {
        SelectionPresent = contour.empty() ? 0 : 1;
        MergeSelection();
        return;
    }
    const std::vector<TVectorRecord> dashes = {from, vertex, centre};
    TangentDashes(dashes);
    TangentMark(centre, 3);
    TTangentContour out = SplitContourAtVertex(contour, k);
    // The line follows as a contour of its own, a move to the point and one record to the vertex.
    // A contour of 5 records split at k = 2 gives 6, so out then holds 8.
    out.push_back(MakeRecord(11, from.x, from.y));
    out.push_back(MakeRecord(10, vertex.x, vertex.y));
    SaveRecordList(kSelectionFile, out, false);
    // The result is already saved at this point; the pause only keeps the construction visible
    // before the second draw erases it.
    Delay(kTangentShowMs);
    TangentDashes(dashes);
    TangentMark(centre, 3);
    TangentDrawLine(from, vertex);
    SelectionPresent = 1;
}

void TangentBetweenContours() {
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheckPropertyLinks)) return;
    TPointInput pick1;
    if (!TangentAsk(TangentText(kMsgTangentPick) + " 1:", pick1)) return;
    const TVectorRecord p1 = TangentPoint(pick1);
    TangentMark(p1, 2);
    // Both contours are only looked at until the second is picked: a right
    // click or Esc at the second prompt leaves the layer as it was.
    const TTangentContour probe1 = TangentProbe(pick1);
    TPointInput pick2;
    // If the first pick hit nothing usable, the second prompt is skipped, yet the mark is still
    // erased below.
    const bool picked = probe1.size() >= 2 && TangentAsk(TangentText(kMsgTangentPick) + " 2:", pick2);
    TangentMark(p1, 2);
    if (!picked) return;
    const TVectorRecord p2 = TangentPoint(pick2);
    const TTangentContour probe2 = TangentProbe(pick2);
    if (probe2.size() < 2) return;
    TCommonTangent t;
    // Esc ends the refinement, not the command: the tangent found so far is returned and work goes
    // on with it.
    if (!FindCommonTangent(probe1, probe2, p1, p2, t, [] { return KernelEscPressed(); })) {
        TangentNoneFound();
        return;
    }
    SaveUndoState(kUndoCurrentLayer);
    const TTangentContour c1 = TangentTake(pick1);
    // Emptied between the two takes, so that c2 cannot include records of the first contour.
    SaveRecordList(kSelectionFile, {}, false);
    const TTangentContour c2 = TangentTake(pick2);
    // This search has no stop function and its result replaces the one from the copies. Its
    // indices belong to c1 and c2 as taken.
    if (c1.size() < 2 || c2.size() < 2 || !FindCommonTangent(c1, c2, p1, p2, t)) {
        // The same contour picked twice, or one that went: both back.
        TTangentContour back = c1;
        back.insert(back.end(), c2.begin(), c2.end());
        SaveRecordList(kSelectionFile, back, false);
        SelectionPresent = back.empty() ? 0 : 1;
        MergeSelection();
        TangentNoneFound();
        return;
    }
    const TVectorRecord centre1 = TangentContourCentre(c1), centre2 = TangentContourCentre(c2);
    const std::vector<TVectorRecord> dashes = {centre1, t.vertex1, t.vertex2, centre2};
    TangentDashes(dashes);
    TangentMark(centre1, 3);
    TangentMark(centre2, 3);
    TTangentContour out = SplitContourAtVertex(c2, t.index2);
    out.push_back(MakeRecord(11, t.vertex1.x, t.vertex1.y));
    out.push_back(MakeRecord(10, t.vertex2.x, t.vertex2.y));
    // Split on its own before it is appended, since index1 counts within c1 and not within out.
    const TTangentContour first = SplitContourAtVertex(c1, t.index1);
    out.insert(out.end(), first.begin(), first.end());
    SaveRecordList(kSelectionFile, out, false);
    Delay(kTangentShowMs);
    TangentDashes(dashes);
    TangentMark(centre1, 3);
    TangentMark(centre2, 3);
    TangentDrawLine(t.vertex1, t.vertex2);
    SelectionPresent = 1;
}

}  // namespace quor
