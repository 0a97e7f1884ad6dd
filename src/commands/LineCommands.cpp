#include "commands/LineCommands.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "commands/GeometryInputCommands.h"
#include "commands/LineGeometry.h"
#include "cycles/SnapInputCommands.h"
#include "drawing/FreehandSketchCommand.h"
#include "drawing/RecordBlocks.h"
#include "drawing/SelectionState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kMsgLineFirstPoint = 11, kMsgLineSecondPoint = 12, kMsgLineRelative = 20, kMsgPolar = 21,
              kMsgPolar15 = 23, kMsgLineStartPoint = 32, kMsgCancelKeys = 371, kMsgHeightPoint = 1636,
              kMsgLengthDx = 1717, kMsgKeyboardLines = 1721;
constexpr i32 kSketchBlock = 1000;

u8 State() { return GeometryState.InputState; }
bool Cancelled() { return State() == kInputCancelled; }
bool LineAccepted() { return State() != kInputCancelled && State() != kInputNone; }

std::string LineMsg(i16 n) { return MessageText(n, -kMessageTextLength); }

void LinePenOn(i16 colour) {
    HideMouseCursor();
    SetDrawMode(kRopCopy, colour);
    SetLineStyle(0, 0xFFFF, 1);
}

// Moves a drawn rubber line from its end `from` to `to`.
void MoveRubber(const TQ2RRecord& from, const TQ2RRecord& to) {
    if (SamePoint(from, to)) return;
    DrawRubber(from);
    DrawRubber(to);
}

// A typed coordinate out of range: the input ends as cancelled, with the
// error sound, and nothing is written.
void Refuse() {
    GeometryState.InputState = kInputCancelled;
    ButtonCode = kInputCancelled;
    ErrorSound();
}

// Steps back to the reference record: the target is cut behind it and the
// segment to the last point is erased.
void StepBack(bool withEndPointRecord) {
    const i32 count = GeometryState.count, size = TargetRecordSize();
    if (count <= 0) return;
    if (count == 1) {
        CutTargetAt(0);
        GeometryState.LastPoint = TQ2RRecord{};
        return;
    }
    i32 keep = count - 1;
    std::vector<TVectorRecord> r = ReadTargetRecords(GeometryState.target.Str(), size, count - 2, 1);
    if (r.empty()) return;
    if (withEndPointRecord && r[0].kind == 0 && count > 2) {
        r = ReadTargetRecords(GeometryState.target.Str(), size, count - 3, 1);
        if (r.empty()) return;
        keep = count - 2;
    }
    const TQ2RRecord reference{r[0].kind, r[0].x, r[0].y};
    CutTargetAt(keep);
    const TQ2RRecord last = GeometryState.LastPoint;
    GeometryState.LastPoint = reference;
    DrawSegmentFromLast(last, ViewBackColor);
}

// ---- Keys of the polyline point --------------------------------------------------------------

char gLetter = 0;

// A, E or S typed as the first character ends the input at once.
bool PolylineLetter(TQ2RRecord& end) {
    ShortStr& line = GeometryState.inputLine;
    if (line.Empty()) return false;
    const char c = char(std::toupper(static_cast<unsigned char>(line.Str()[0])));
    if (c != 'A' && c != 'E' && c != 'S') return false;
    line = line.Str().substr(1);
    gLetter = c;
    if (c == 'S' && GeometryState.ContourStart.kind != 0) {
        end.x = GeometryState.ContourStart.x;
        end.y = GeometryState.ContourStart.y;
    }
    return true;
}

// ---- Relative lines ----------------------------------------------------------------------------

i16 gMode = 0;
TQ2RRecord gLineShown{};  // the end the readout shows
TQ2RRecord gRastered{};

void ShowReadout(const TQ2RRecord& end) {
    gLineShown = end;
    ShowStatusText(LineReadoutText(end.x - GeometryState.LastPoint.x, end.y - GeometryState.LastPoint.y));
}

bool RelativePass(TQ2RRecord& end) {
    if (gMode == kRelPolar15) {
        f32 x = end.x, y = end.y;  // packed fields: no references to them
        RasterTo15Degrees(GeometryState.LastPoint.x, GeometryState.LastPoint.y, x, y);
        end.x = x;
        end.y = y;
        gRastered = end;
    }
    if (end.x != gLineShown.x || end.y != gLineShown.y) ShowReadout(end);
    return false;
}

std::string RelativePrompt(i16 mode) {
    switch (mode) {
    case kRelDxDy: return MessageTextRaw(kMsgLineRelative);
    case kRelPolar: return MessageTextRaw(kMsgPolar);
    case kRelPolar15: return MessageTextRaw(kMsgPolar15);
    default: return LineMsg(i16(kMsgLengthDx + mode - kRelLengthDx));
    }
}

}  // namespace

// ---- Stepping back ---------------------------------------------------------------------------

void RemoveLastRecord() { StepBack(false); }

void RemoveLastRecordPair() { StepBack(true); }

void RemoveLastContour() {
    const i32 count = GeometryState.count, size = TargetRecordSize();
    if (count <= 1) {
        CutTargetAt(0);
        return;
    }
    // Searched back through the whole file: a long contour keeps its start.
    const i32 start = std::max(LastMoveToBefore(GeometryState.target.Str(), size, count), 0);
    LinePenOn(ViewBackColor);
    for (i32 first = start; first < count; first += kChannelBlock) {
        const std::vector<TVectorRecord> block =
            ReadTargetRecords(GeometryState.target.Str(), size, first, std::min(kChannelBlock, count - first));
        for (const TVectorRecord& r : block) {
            if (r.kind == 11) ViewMoveTo(r.x, r.y);
            else if (r.kind == 10 || r.kind == 12) ViewLineTo(r.x, r.y);
        }
    }
    CopyPenMode();
    CutTargetAt(start);
}

// ---- Points ----------------------------------------------------------------------------------

void StartPoint() {
    TQ2RRecord p{};
    InputAndWritePoint(LineMsg(kMsgLineStartPoint), 11, p);
}

void EndPoint() {
    TQ2RRecord p{};
    InputAndWritePoint(LineMsg(kMsgLineStartPoint), 10, p);
}

void StartPointRubber() {
    TQ2RRecord p{};
    InputPointRubber(LineMsg(kMsgLineStartPoint), p);
    if (!LineAccepted()) {
        EraseRubber(p);
        return;
    }
    DrawRubber(p);
    WriteRubberPoint(p, 11);
}

void SinglePoint() {
    TQ2RRecord p{};
    InputPointAt(LineMsg(kMsgLineStartPoint), p);
    if (!LineAccepted()) return;
    AppendPointRecord(TQ2RRecord{11, p.x, p.y});
    AppendPointRecord(TQ2RRecord{10, p.x, p.y});
    LinePenOn(GeometryState.layerColour);
    DrawPointMark(7, p.x, p.y);
    CopyPenMode();
}

void PointLeftRight() {
    const bool empty = GeometryState.count == 0;
    const std::string prompt = LineMsg(kMsgLineStartPoint) +
                               (empty ? " <L>,<R> = PosA, " : " <L> = PosE, <R> = PosA, ") +
                               MessageText(kMsgCancelKeys, -17) + ":";
    TQ2RRecord p{};
    TPointLoop loop;
    loop.rubber = !empty;
    RunPointLoop(prompt, p, loop);
    if (loop.rubber) EraseRubber(p);
    if (Cancelled()) {
        if (GeometryState.leftView || PendingKey == 27 || PendingKey == 78) return;
        // The right button: a start point there.
        GeometryState.InputState = kInputAccepted;
        ButtonCode = kInputAccepted;
        WritePoint(TQ2RRecord{11, p.x, p.y});
        return;
    }
    if (empty) WritePoint(TQ2RRecord{11, p.x, p.y});
    else WriteRubberPoint(p, 10);
}

void PolylinePoint() {
    std::string prompt = LineMsg(kMsgLineStartPoint) + " <L>,<E> = PosE, <A> = PosA:";
    if (prompt.size() > 79) prompt.resize(79);
    gLetter = 0;
    TQ2RRecord p{};
    TPointLoop loop;
    loop.rubber = true;
    loop.pass = PolylineLetter;
    RunPointLoop(prompt, p, loop);
    u8 kind = 10;
    if (gLetter == 'A' || gLetter == 'E') {
        TQ2RRecord at{};
        TakeCursorPoint(at);
        MoveRubber(p, at);
        p = at;
        if (gLetter == 'A') kind = 11;
    }
    const bool noStart = gLetter == 'S' && GeometryState.ContourStart.kind == 0;
    if (Cancelled() || noStart || kind == 11) {
        EraseRubber(p);
        if (Cancelled() || noStart) return;
        WritePoint(TQ2RRecord{11, p.x, p.y});
        return;
    }
    WriteRubberPoint(p, 10);
}

// ---- Lines -----------------------------------------------------------------------------------

void SingleLine() {
    TQ2RRecord p{};
    InputPointAt(LineMsg(kMsgLineFirstPoint), p);
    if (!LineAccepted()) return;
    if (!SamePoint(p, GeometryState.LastPoint) || GeometryState.LastPoint.kind == 0)
        WritePoint(TQ2RRecord{11, p.x, p.y});
    WaitMouseRelease();
    GeometryState.inputLine = "";
    TQ2RRecord q{};
    InputPointRubber(LineMsg(kMsgLineSecondPoint), q);
    if (SamePoint(q, GeometryState.LastPoint)) return;
    if (!LineAccepted()) {
        EraseRubber(q);
        return;
    }
    WriteRubberPoint(q, 10);
}

void ContinuousPolyline() {
    std::string prompt = LineMsg(kMsgLineStartPoint);
    if (prompt.size() > 40) prompt.resize(40);
    TQ2RRecord p{};
    InputPointAt(prompt, p);
    if (!LineAccepted()) return;
    WritePoint(TQ2RRecord{u8(SamePoint(p, GeometryState.LastPoint) ? 10 : 11), p.x, p.y});
    for (;;) {
        WaitMouseRelease();
        GeometryState.inputLine = "";
        TQ2RRecord q{};
        InputPointRubber(prompt, q);
        if (Cancelled()) {
            EraseRubber(q);
            return;
        }
        WriteRubberPoint(q, 10);
    }
}

void RelativeLine(i16 mode, u8 kind) {
    gMode = mode;
    gLineShown = TQ2RRecord{255, 0, 0};
    gRastered = GeometryState.LastPoint;
    TQ2RRecord p{};
    TPointLoop loop;
    loop.rubber = true;
    loop.callerParses = true;
    loop.typedCounts = u8(1u << 2);  // two numbers: dx dy, or length and angle
    loop.pass = RelativePass;
    RunPointLoop(RelativePrompt(mode), p, loop);
    if (Cancelled()) {
        EraseRubber(p);
        return;
    }
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(GeometryState.inputLine.View(), parsed, 2, count);
    TQ2RRecord to = p;
    if (count == 2) {
        const f64 a = parsed.p[0].x, b = parsed.p[0].y;
        TRelativeResult r = TRelativeResult::OutOfRange;
        if (CoordinateUsable(a) && CoordinateUsable(b)) {
            TQ2RRecord cursor{0, CursorRec.x, CursorRec.y};
            r = RelativeLinePoint(mode, GeometryState.LastPoint, a, b, cursor, to);
        }
        if (r != TRelativeResult::Point) {
            EraseRubber(p);
            if (r == TRelativeResult::OutOfRange) {
                Refuse();
            } else {
                GeometryState.InputState = kInputCancelled;
                ButtonCode = kInputCancelled;
            }
            return;
        }
    } else if (mode == kRelPolar15) {
        to = gRastered;
    }
    MoveRubber(p, to);
    ShowReadout(to);
    if (kind == 11) DrawRubber(to);
    WriteRubberPoint(to, kind);
}

void StartPointRelative() { RelativeLine(kRelDxDy, 11); }
void LineRelative() { RelativeLine(kRelDxDy, 10); }
void StartPointPolar() { RelativeLine(kRelPolar, 11); }
void LinePolar() { RelativeLine(kRelPolar, 10); }
void LinePolar15() { RelativeLine(kRelPolar15, 10); }

void BuildKeyboardLineMenu(TMenuList& list) {
    struct TEntry {
        const char* caption;
        const char* keyword;
    };
    static constexpr TEntry kEntries[] = {
        {"dX,dY A", "GeradeXYA"},   {"dX,dY E", "GERADXY"},    {"R,Wi E", "GERADRW"},
        {"15\xB0 R,Wi E", "GERAD15"}, {"R,dX E", "GeradeRXE"},  {"R,dY E", "GeradeRYE"},
        {"Wi,dX E", "GeradeWiXE"},  {"Wi,dY E", "GeradeWiYE"},
    };
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.Title = LineMsg(kMsgKeyboardLines);
    for (std::size_t i = 0; i < std::size(kEntries); ++i) {
        list.Captions[i] = kEntries[i].caption;
        list.Keywords[i] = kEntries[i].keyword;
    }
}

void KeyboardLineMenu() {
    TMenuList list;
    BuildKeyboardLineMenu(list);
    RunMenuList(list);
    const i16 r = list.Result;
    if (r < 1 || r > 8) return;
    WaitMouseRelease();
    if (r == 1) RelativeLine(kRelDxDy, 11);
    else if (r == 2) RelativeLine(kRelDxDy, 10);
    else RelativeLine(i16(r - 1), 10);
}

// ---- Height points, freehand lines, closing ----------------------------------------------------

void PointWithHeight() {
    TQ2RRecord p{};
    TPointLoop loop;
    loop.rubber = true;
    loop.callerParses = true;
    RunPointLoop(LineMsg(kMsgHeightPoint), p, loop);
    EraseRubber(p);
    if (State() != kInputAccepted) return;
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(GeometryState.inputLine.View(), parsed, 0, count);
    TVectorRecord r = MakeRecord(10, p.x, p.y, 0.0f);
    if (count == 2 || count == 3) {
        r = MakeRecord(count == 3 ? 12 : 10, parsed.p[0].x, parsed.p[0].y, count == 3 ? parsed.p[1].x : 0.0f);
    } else {
        WaitMouseRelease();
        EnterPointCoordinates(r);  // Esc keeps the clicked point
    }
    if (!CoordinateUsable(r.x) || !CoordinateUsable(r.y) || !CoordinateUsable(r.value)) {
        Refuse();
        return;
    }
    const TQ2RRecord at{r.kind, r.x, r.y};
    MarkInputPoint(at);
    const TQ2RRecord from = GeometryState.LastPoint;
    if (from.kind == at.kind && from.x == at.x && from.y == at.y) return;
    WriteRecordValue(r.kind, r.value, r.x, r.y);
    const TQ2RRecord written = GeometryState.LastPoint;
    GeometryState.LastPoint = from;
    DrawSegmentFromLast(written, GeometryState.layerColour);
    GeometryState.LastPoint = written;
}

void FreehandLine() {
    const bool closed = FreehandSketch(kSelectionFile, kSketchDrawStrokes);
    std::vector<TVectorRecord> kept;
    LinePenOn(GeometryState.layerColour);
    TRecordReader in;
    if (in.Open(kSelectionFile, 0, kSketchBlock)) {
        TVectorRecord r;
        while (in.Next(r)) {
            if (r.kind == 11) ViewMoveTo(r.x, r.y);
            else if (r.kind == 10 || r.kind == 12) ViewLineTo(r.x, r.y);
            else continue;
            kept.push_back(r);
        }
        in.Close();
    }
    CopyPenMode();
    // The sketch was only a work file: no selection is left behind.
    CreateEmptyFile(kSelectionFile);
    if (kept.empty()) return;
    const i32 first = GeometryState.count;
    if (!AppendTargetRecords(kept)) return;
    if (kept.front().kind == 11) {
        GeometryState.ContourStart = TQ2RRecord{11, kept.front().x, kept.front().y};
        GeometryState.contourStartIndex = first;
    }
    GeometryState.LastPoint = TQ2RRecord{kept.back().kind, kept.back().x, kept.back().y};
    if (closed) FlashContour();
}

void CloseContour() {
    const TQ2RRecord start = GeometryState.ContourStart;
    if (start.kind == 0 || SamePoint(GeometryState.LastPoint, start)) return;
    WriteAndDrawPoint(TQ2RRecord{10, start.x, start.y}, GeometryState.layerColour);
}

}  // namespace quor
