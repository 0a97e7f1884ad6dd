/*
 * Runs one geometry command from start to end: GeometryInput resets the shared GeometryState,
 * reads the tail of the target file, and RunRoutine picks the routine from the code table. A
 * routine can get its points from RunPointLoop, which takes typed numbers or the pointer, and
 * write them through WritePoint and its relatives. These append to the file and move on the count,
 * last point and contour start, which the drawing and catch functions read. The mode must be set
 * before the target is opened, since it fixes the record size. A command that ends cancelled moves
 * the last contour into the selection file.
 */
#include "commands/GeometryInputCommands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/ArcCommands.h"
#include "commands/FigureCommands.h"
#include "commands/LineCommands.h"
#include "commands/SplineCommand.h"
#include "commands/LineGeometry.h"
#include "cycles/HelpLineCommands.h"
#include "cycles/SnapInputCommands.h"
#include "drawing/RecordBlocks.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/SnapMenu.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "ui/InputLine.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

TGeometryInputState GeometryState;

namespace {

constexpr u16 kMsgEmptyTarget = 67;
constexpr i16 kMsgGeometryInputStartPoint = 32;
// Upper limit for one redraw of the last contour, so a very long contour is drawn only in its
// first part.
constexpr i32 kFlashRecords = 5000;

i32 RecordSize() { return TargetRecordSize(); }

TQ2RRecord GeometryInputCursorPoint() { return TQ2RRecord{CursorRec.kind, CursorRec.x, CursorRec.y}; }
void SetCursorPoint(const TQ2RRecord& p) {
    CursorRec.kind = p.kind;
    CursorRec.x = p.x;
    CursorRec.y = p.y;
}

// The coordinates are widened before the subtraction, so the difference itself is formed in
// double.
f64 Distance(const TQ2RRecord& a, const TQ2RRecord& b) {
    const f64 dx = f64(a.x) - b.x, dy = f64(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// Depends on the mode, so it gives a valid size only after GeometryInput has set the mode from the
// target's name.
i32 TargetRecordSize() { return GeometryState.mode == 3 ? 9 : 13; }

// Appends the records in one block. The count grows by what was really written, even on failure:
// with 2 of 3 records written it rises by 2 and the result is false. An empty list succeeds
// without opening the file.
bool AppendTargetRecords(const std::vector<TVectorRecord>& records) {
    if (records.empty()) return true;
    TFile f;
    Assign(f, GeometryState.target.Str());
    Reset(f, RecordSize(), 2);
    if (!f.IsOpen()) return false;
    Seek(f, FileSize(f));
    std::vector<u8> bytes;
    bytes.reserve(records.size() * std::size_t(RecordSize()));
    // Each record gives just its first RecordSize() bytes, so in mode 3 the bytes after the ninth
    // are left out of the file.
    for (const TVectorRecord& r : records) {
        const u8* p = reinterpret_cast<const u8*>(&r);
        bytes.insert(bytes.end(), p, p + RecordSize());
    }
    i32 done = 0;
    BlockWrL(f, bytes.data(), i32(records.size()), done);
    Close(f);
    GeometryState.count += std::max(done, 0);
    return done == i32(records.size());
}

// Cuts the target to its first n records; a negative n empties it. The count is only ever lowered.
// Last point, contour start and its index stay as they were, so code that goes on writing has to
// set them anew, as ReadTargetTail does.
void CutTargetAt(i32 n) {
    TFile f;
    Assign(f, GeometryState.target.Str());
    Reset(f, RecordSize(), 2);
    if (!f.IsOpen()) return;
    Seek(f, std::max(n, 0));
    Truncate(f);
    Close(f);
    GeometryState.count = std::min(GeometryState.count, std::max(n, 0));
}

namespace {

bool AppendToTarget(const std::vector<TVectorRecord>& records) { return AppendTargetRecords(records); }

bool TargetOpens() {
    if (!FileExistsStr(GeometryState.target.Str())) return false;
    TFile f;
    Assign(f, GeometryState.target.Str());
    Reset(f, RecordSize(), 2);
    const bool ok = f.IsOpen();
    if (ok) Close(f);
    return ok;
}

// Must run after the append has raised the count, because the new record's index is count - 1:
// with 7 records after the write, a move-to starts its contour at index 6.
void AfterWrite(const TQ2RRecord& p) {
    GeometryState.LastPoint = p;
    if (p.kind == 11) {
        GeometryState.ContourStart = p;
        GeometryState.contourStartIndex = GeometryState.count - 1;
    }
}

// A failed append leaves last point and contour start at the previous record.
void GeometryInputAppend(const TQ2RRecord& p, f32 value) {
    if (AppendToTarget({MakeRecord(p.kind, p.x, p.y, value)})) AfterWrite(p);
}

// The catch of written points onto the contour start.
void CatchWritten(TQ2RRecord& p) {
    // Cleared first, so the flag speaks of this point alone. Kind 0 means that no contour has
    // started. A caught point takes the exact start coordinates, so the contour closes without a
    // remaining gap.
    GeometryState.StartCaught = 0;
    if (GeometryState.ContourStart.kind == 0 || !SamePoint(p, GeometryState.ContourStart)) return;
    p.x = GeometryState.ContourStart.x;
    p.y = GeometryState.ContourStart.y;
    GeometryState.StartCaught = 1;
}

void WriteCaught(TQ2RRecord p, f32 value) {
    // The old index tells a closing point from a new start: a move-to written onto the contour
    // start is caught too, but it changes the index and so does not flash.
    const i32 startIndex = GeometryState.contourStartIndex;
    CatchWritten(p);
    GeometryInputAppend(p, value);
    if (GeometryState.StartCaught && GeometryState.contourStartIndex == startIndex) FlashContour();
}

void GeometryInputPenOn(i16 colour) {
    SetDrawMode(kRopCopy, colour);
    SetLineStyle(0, 0xFFFF, 1);
}

// The first two typed numbers when there are exactly two.
bool GeometryInputTypedPoint(TQ2RRecord& point) {
    // Anything but two numbers leaves the point untouched, and the caller falls back to the
    // pointer. The kind is left for the caller to set.
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(GeometryState.inputLine.View(), parsed, 2, count);
    if (count != 2) return false;
    point.x = parsed.p[0].x;
    point.y = parsed.p[0].y;
    return true;
}

// Ends the input as cancelled with the error sound (a typed coordinate out
// of range).
void RefuseInput() {
    GeometryState.InputState = kInputCancelled;
    ButtonCode = kInputCancelled;
    ErrorSound();
}

// Codes that work on an empty target.
constexpr i16 kEmptyTargetCodes[][2] = {{92, 98},   {100, 102}, {104, 107}, {109, 113}, {115, 115},
                                        {118, 122}, {124, 124}, {131, 132}, {135, 136}, {227, 228},
                                        {230, 235}};

// Codes whose routine is replaced by a start point after a closed contour.
bool StartsAfterClosedContour(i16 code) {
    return code == 95 || code == 98 || code == 105 || code == 131 || code == 135;
}
// Codes that ask for the centre before their routine.
bool AsksCentreFirst(i16 code) { return code == 96 || code == 100 || code == 227 || code == 234; }

// Carries out the code's routine, or first settles what it has to start from. A code without a
// table row, such as 92, ends here without doing anything.
void RunRoutine(i16 code) {
    TGeometryRoutine routine = GeometryRoutineOf(code);
    // After a closed contour, or on an empty target, the command writes just a start point and
    // ends; the routine itself runs when the command is called again.
    if (StartsAfterClosedContour(code) && GeometryState.LastContourClosed) {
        TQ2RRecord p{};
        InputAndWritePoint(MessageText(kMsgGeometryInputStartPoint, -kMessageTextLength), 11, p);
        return;
    }
    if (!routine) return;
    if (AsksCentreFirst(code)) {
        TQ2RRecord centre{};
        InputPointAt(MessageText(kMsgGeometryInputStartPoint, -kMessageTextLength), centre);
        // The routine takes no arguments, so the centre is handed over in LastPoint. It is not
        // written to the target.
        GeometryState.LastPoint = centre;
        const u8 s = GeometryState.InputState;
        if (s == kInputCancelled || (s == kInputNone && (code == 96 || code == 100))) return;
        // The click that set the centre must be over and the typed text gone, or the routine could
        // take them as its own first input.
        WaitMouseRelease();
        GeometryState.inputLine = "";
    }
    routine();
}

}  // namespace

// Serves the typed line once per pass of a waiting loop. With button state 1 in mode 1 it also
// runs the snap input, after dropping an earlier catch of the contour start.
void PollInputLine() {
    EditInputLine(GeometryState.inputLine);
    if (MouseButtons() == 1 && GeometryState.mode == 1) {
        GeometryState.StartCaught = 0;
        InputPointWithSnap(nullptr, GeometryState.inputLine, kSnapSourceCurrentLayer);
    }
}

void InitGeometryInput() { GeometryState = TGeometryInputState{}; }

// Both ends of a range count: 98 and 100 are accepted, while 99 falls between two ranges and needs
// records in the target.
bool WorksOnEmptyTarget(i16 code) {
    for (const auto& r : kEmptyTargetCodes)
        if (code >= r[0] && code <= r[1]) return true;
    return false;
}

namespace {

struct TRoutineRow {
    i16 code;
    TGeometryRoutine routine;
};
// The command table. Codes without a row run the frame only.
constexpr TRoutineRow kRoutines[] = {
    {90, RemoveLastContour},   {91, RemoveLastRecord},     {93, PointLeftRight},    {94, SinglePoint},
    {102, StartPoint},         {103, EndPoint},            {104, StartPointRubber}, {105, PolylinePoint},
    {106, SingleLine},         {107, FreehandLine},        {108, CloseContour},     {113, StartPointRelative},
    {114, LineRelative},       {115, StartPointPolar},     {116, LinePolar},        {117, LinePolar15},
    {123, ContinuousPolyline}, {131, PointWithHeight},     {135, KeyboardLineMenu}, {229, RemoveLastRecordPair},
    {236, CloseContour},
    // Figures, arcs, circles, ellipses and splines; the object-record codes
    // 218-235 write the line records of their twins.
    {95, InputSpline},            {96, InputEllipseCentre},     {97, InputEllipseBox},
    {98, InputThreePointArc},     {99, InputTangentArc},        {100, InputCircleCentreRadius},
    {101, InputCircleDiameter},   {109, PolygonVariant1},       {110, PolygonVariant2},
    {111, PolygonVariant3},       {112, PolygonVariant4},       {118, RectangleTwoCorners},
    {119, RectangleCentreCorner}, {120, RectangleCentreSize},   {121, RectangleCornerSize},
    {122, InputStar},             {130, TypedArcKind1},         {132, PolygonShapesMenu},
    {133, TypedArcMenu},          {134, ArcByPointsMenu},       {136, InputSlot},       {218, InputSpline},
    {219, InputThreePointArc},    {220, InputTangentArc},       {221, TypedArcKind1},
    {222, TypedArcKind2},         {223, TypedArcKind3},         {227, InputCircleCentreRadius},
    {228, InputCircleDiameter},   {230, RectangleTwoCorners},   {231, RectangleCentreCorner},
    {232, RectangleCentreSize},   {233, RectangleCornerSize},   {234, InputEllipseCentre},
    {235, InputEllipseBox},
};

}  // namespace

// Returns the first row with the code, or nullptr, which RunRoutine takes as nothing to do.
TGeometryRoutine GeometryRoutineOf(i16 code) {
    for (const TRoutineRow& r : kRoutines)
        if (r.code == code) return r.routine;
    return nullptr;
}

// Rebuilds the count, last point and contour start from the file. A contour counts as closed when
// its last record lies on its start and is no move-to; without that test a lone move-to, being its
// own start, would pass as closed.
void ReadTargetTail() {
    const TTargetTail t = ReadTail(GeometryState.target.Str(), RecordSize());
    GeometryState.count = t.count;
    GeometryState.LastPoint = t.last;
    GeometryState.ContourStart = t.start;
    GeometryState.contourStartIndex = t.startIndex;
    GeometryState.LastContourClosed =
        t.count > 0 && t.last.kind != 11 && t.start.kind != 0 && SamePoint(t.last, t.start);
}

// Turns the catch radius from pixels into drawing units, so the catch covers the same distance on
// screen at each zoom: 10 pixels at a scale of 5 give 2 mm. The lower limit keeps a catch even
// when the setting is 0.
f32 CatchRadiusMm() {
    const f32 r = GeometryState.catchRadius > kMinCatchPixels ? GeometryState.catchRadius : kMinCatchPixels;
    return r / ViewScaleX;
}

// Moves the cursor record itself, so the loop then reads the caught position. The contour start is
// tested after the help lines and therefore wins over them.
void CatchContourStart() {
    if (GeometryState.catchRadius == 0) SnapCursorRecToHelpLines();
    if (GeometryState.ContourStart.kind != 0 &&
        CatchRadiusMm() > Distance(GeometryInputCursorPoint(), GeometryState.ContourStart)) {
        SetCursorPoint(GeometryState.ContourStart);
        GeometryState.StartCaught = 1;
    } else {
        GeometryState.StartCaught = 0;
    }
}

void TakeCursorPoint(TQ2RRecord& point) {
    // The distance to the contour start is measured from the unsnapped position, so a snap
    // elsewhere cannot pull the point out of the catch. A caught point also takes over the start's
    // kind; the caller sets the kind it wants to write.
    const TQ2RRecord raw = GeometryInputCursorPoint();
    point = raw;
    SnapPoint(point, SnapSource());
    if (GeometryState.ContourStart.kind != 0 && CatchRadiusMm() > Distance(raw, GeometryState.ContourStart))
        point = GeometryState.ContourStart;
}

// Drawn in XOR, so a second call with the same end and the same LastPoint removes the line and
// restores what was below. Callers hide the mouse cursor first.
void DrawRubber(const TQ2RRecord& end) {
    SetDrawMode(kRopXor, XorColor);
    SetLineStyle(0, 0xFFFF, 1);
    ViewMoveTo(GeometryState.LastPoint.x, GeometryState.LastPoint.y);
    ViewLineTo(end.x, end.y);
    CopyPenMode();
}

// Paints over the line in the background colour instead of using XOR, so drawing below it is wiped
// as well.
void EraseRubber(const TQ2RRecord& end) { DrawSegmentFromLast(end, ViewBackColor); }

// Leaves LastPoint alone; callers that write points set it around this call.
void DrawSegmentFromLast(const TQ2RRecord& to, i16 colour) {
    HideMouseCursor();
    GeometryInputPenOn(colour);
    ViewMoveTo(GeometryState.LastPoint.x, GeometryState.LastPoint.y);
    ViewLineTo(to.x, to.y);
    CopyPenMode();
}

// Waits until the input is accepted or cancelled, then chooses the point. The outer loop repeats
// only after refused typed text. With a rubber line, it stays on screen up to the final point on
// return.
void RunPointLoop(const std::string& prompt, TQ2RRecord& point, const TPointLoop& loop) {
    ShowPrompt(prompt);
    ClearKeyBuffer();
    ButtonCode = 0;
    GeometryState.InputState = kInputNone;
    GeometryState.leftView = 0;
    TQ2RRecord end = GeometryInputCursorPoint();
    if (loop.rubber) {
        HideMouseCursor();
        DrawRubber(end);
    }
    i16 inView = 1;
    bool letter = false;
    TQ2RRecord next = end;
    for (;;) {
    while (GeometryState.InputState == kInputNone) {
        // Typed keys and snapping come first, because both the button state and the cursor
        // position read below may depend on them.
        PollInputLine();
        if (loop.catchStart) CatchContourStart();
        else if (GeometryState.catchRadius == 0) SnapCursorRecToHelpLines();
        GeometryState.InputState = MouseButtons();
        next = GeometryInputCursorPoint();
        // The pass function can end the input on its own; its point is then the pointer position
        // of this pass, taken without a further snap.
        if (loop.pass && loop.pass(next)) letter = true;
        // Redrawn only after a real move: the old line is removed by its second XOR drawing, then
        // the new one is drawn.
        if (loop.rubber && Distance(next, end) > kSamePointMm) {
            HideMouseCursor();
            DrawRubber(end);
            end = next;
            DrawRubber(end);
        }
        if (letter) {
            GeometryState.InputState = kInputAccepted;
            ButtonCode = kInputAccepted;
        }
        // Leaving the view for the menus cancels the input.
        MouseInViewArea(inView);
        // Tested last, so leaving the view overrides an acceptance from the same pass. leftView
        // lets the caller tell this from a cancel by button.
        if (inView == 2) {
            GeometryState.leftView = 1;
            GeometryState.InputState = kInputCancelled;
            ButtonCode = kInputCancelled;
        }
    }
    // Typed text that is no point is refused with a message; the prompt
    // stays for a new entry instead of taking the pointer's position.
    if (letter || GeometryState.InputState != kInputAccepted) break;
    const bool refused = loop.callerParses ? TypedNumbersRefused(GeometryState.inputLine, loop.typedCounts)
                                           : TypedPointRefused(GeometryState.inputLine);
    if (!refused) break;
    // The refused text is removed and the button released before the wait starts again; otherwise
    // the same entry or click would be judged once more.
    GeometryState.inputLine = "";
    ShowPrompt(prompt);
    WaitMouseRelease();
    // Keys typed since the refusal are the new entry: the buffer is kept.
    ButtonCode = 0;
    GeometryState.InputState = kInputNone;
    }
    if (letter) {
        point = next;
    } else if (GeometryState.InputState == kInputCancelled) {
        // A cancelled input still delivers a point, which InputAndWritePoint keeps as LastPoint.
        TakeCursorPoint(point);
    } else if (!loop.callerParses && GeometryInputTypedPoint(point)) {
        point.kind = 10;
        // A typed point out of range turns the accepted input into a cancelled one, so it is
        // neither marked below nor written by InputAndWritePoint.
        if (!PointUsable(point)) RefuseInput();
    } else if (loop.catchStart) {
        TakeCursorPoint(point);
    } else {
        point = GeometryInputCursorPoint();
        SnapPoint(point, SnapSource());
    }
    // Snapping or typing may have moved the point away from the last drawn end, so the rubber line
    // is brought onto it.
    if (loop.rubber && Distance(point, end) > kSamePointMm) {
        DrawRubber(end);
        DrawRubber(point);
    }
    HideMouseCursor();
    if (GeometryState.InputState == kInputAccepted && loop.mark) MarkInputPoint(point);
}

void InputPointAt(const std::string& prompt, TQ2RRecord& point) { RunPointLoop(prompt, point, TPointLoop{}); }

void InputPointRubber(const std::string& prompt, TQ2RRecord& point) {
    TPointLoop loop;
    loop.rubber = true;
    RunPointLoop(prompt, point, loop);
}

void WritePoint(const TQ2RRecord& point) { WriteCaught(point, 0.0f); }

// Kinds 10, 11 and 12 are points of a contour and go through the catch. Other kinds are appended
// as given and move only LastPoint, so they neither close nor start a contour.
void WriteRecordValue(u8 kind, f32 value, f32 x, f32 y) {
    const TQ2RRecord p{kind, x, y};
    if (kind == 10 || kind == 11 || kind == 12) {
        WriteCaught(p, value);
    } else if (AppendToTarget({MakeRecord(kind, x, y, value)})) {
        GeometryState.LastPoint = p;
    }
}

// Writes the coordinates exactly as given, without the catch; a move-to still starts a new
// contour.
void AppendPointRecord(const TQ2RRecord& point) { GeometryInputAppend(point, 0.0f); }

// The caller's point keeps the position as entered. If the write catches the contour start, the
// stored coordinates are found in LastPoint. After a cancel, LastPoint is this point although the
// file does not hold it.
void InputAndWritePoint(const std::string& prompt, u8 kind, TQ2RRecord& point) {
    InputPointAt(prompt, point);
    point.kind = kind;
    if (GeometryState.InputState != kInputCancelled) WritePoint(point);
    else GeometryState.LastPoint = point;
}

void WriteAndDrawPoint(const TQ2RRecord& point, i16 colour) {
    // The write comes first because the catch may shift the point. LastPoint is then set back for
    // a moment, since the segment is drawn from it.
    const TQ2RRecord from = GeometryState.LastPoint;
    WritePoint(point);
    const TQ2RRecord to = GeometryState.LastPoint;
    GeometryState.LastPoint = from;
    DrawSegmentFromLast(to, colour);
    GeometryState.LastPoint = to;
}

void MarkInputPoint(const TQ2RRecord& point) {
    HideMouseCursor();
    SetDrawMode(kRopCopy, kFlashColour);
    DrawPointMark(2, point.x, point.y);
    CopyPenMode();
}

void WriteRubberPoint(const TQ2RRecord& point, u8 kind) {
    const TQ2RRecord from = GeometryState.LastPoint;
    // A repeated point of the same kind would add a record without length. A move-to onto the last
    // line-to passes, because it starts a new contour.
    if (kind == from.kind && SamePoint(point, from)) return;
    TQ2RRecord p{kind, point.x, point.y};
    HideMouseCursor();
    // A jump is shown with its own line pattern; the solid style is restored before the write,
    // which may draw.
    if (kind == 11) {
        SetDrawMode(kRopCopy, GeometryState.layerColour);
        SetLineStyle(4, 0x3333, 1);
        ViewMoveTo(from.x, from.y);
        ViewLineTo(p.x, p.y);
        SetLineStyle(0, 0xFFFF, 1);
        CopyPenMode();
        WritePoint(p);
        return;
    }
    // Does the steps of WriteCaught separately, so that the closing segment is on screen before
    // the contour flashes.
    const i32 startIndex = GeometryState.contourStartIndex;
    CatchWritten(p);
    GeometryInputAppend(p, 0.0f);
    GeometryState.LastPoint = from;
    DrawSegmentFromLast(p, GeometryState.layerColour);
    GeometryState.LastPoint = p;
    if (GeometryState.StartCaught && GeometryState.contourStartIndex == startIndex) FlashContour();
}

void DrawLastContour(i16 colour) {
    if (GeometryState.contourStartIndex < 0 || GeometryState.mode != 1) return;
    // With the start at 100 and a count of 8000, this draws the 5000 records 100 to 5099.
    const i32 n = std::min(GeometryState.count - GeometryState.contourStartIndex, kFlashRecords);
    const std::vector<TVectorRecord> r =
        ReadTargetRecords(GeometryState.target.Str(), RecordSize(), GeometryState.contourStartIndex, n);
    HideMouseCursor();
    GeometryInputPenOn(colour);
    for (const TVectorRecord& v : r) {
        if (v.kind == 11) ViewMoveTo(v.x, v.y);
        else if (v.kind == 10 || v.kind == 12) ViewLineTo(v.x, v.y);
    }
    CopyPenMode();
}

// Shows the contour in the flash colour, waits, and draws it again in the layer colour. In mode 3
// nothing is drawn, but the sound and the pause remain.
void FlashContour() {
    if (GeometryState.contourStartIndex < 0) return;
    DrawLastContour(kFlashColour);
    BeepBySetting();
    Delay(kFlashMs);
    DrawLastContour(GeometryState.layerColour);
}

// Moves the whole last contour from the target to the selection, including records from before
// this command. It copies first and cuts afterwards, so a failed copy loses nothing from the
// target.
void SelectLastContour() {
    const i32 index = GeometryState.contourStartIndex;
    if (GeometryState.mode != 1 || index < 0 || GeometryState.count <= index) return;
    TRecordWriter out;
    if (!out.Open(kSelectionFile, false)) return;
    for (i32 first = index; first < GeometryState.count; first += kChannelBlock) {
        const i32 n = std::min(kChannelBlock, GeometryState.count - first);
        const std::vector<TVectorRecord> block = ReadTargetRecords(GeometryState.target.Str(), RecordSize(), first, n);
        for (const TVectorRecord& r : block) out.Put(r);
        // A short read ends the copying; the written count then falls short and the check below
        // refuses the move.
        if (i32(block.size()) != n) break;
    }
    // The contour leaves the target only when the whole of it is selected.
    if (!out.Close() || out.Written() != GeometryState.count - index) {
        // The records are still in the target, so a partial copy must not stay behind as a
        // selection.
        CreateEmptyFile(kSelectionFile);
        return;
    }
    CutTargetAt(index);
    SelectionPresent = 1;
    const i32 flags = ParamBlock ? ParamBlock[ParamRecordOffset(0) + 113] : 0;
    DrawVectorFile(kSelectionFile, kRopCopy, kFlashColour, flags + 64);
}

// Takes at most 19 characters and strips trailing blanks, but keeps one character: a text of
// blanks alone becomes a single blank.
std::string MenuCaptionText(i16 n) {
    std::string s = MessageTextRaw(u16(n)).substr(0, 19);
    while (s.size() > 1 && s.back() == ' ') s.pop_back();
    return s;
}

// Returns the button state the command ended with. If the mode is neither 1 nor 3 or the target
// does not open, no routine runs.
u16 GeometryInput(const std::string& target, i16 code) {
    TGeometryInputState& g = GeometryState;
    // A full reset, so nothing of the previous command, such as its contour start, reaches this
    // one.
    g = TGeometryInputState{};
    g.target = target;
    g.command = code;
    ClearPromptArea();
    // Limited before the cast to a byte, which would otherwise wrap: 300 becomes 255, not 44.
    g.catchRadius = u8(std::clamp<i16>(StartupSettings.SnapSquare, 0, 255));
    // Merging and the undo copy come before ReadTargetTail, so the count and last point describe
    // the file as the command will find it.
    MergeSelection();
    SaveUndoState(kUndoCurrentLayer);
    g.ArcPreviewFactor = ViewScaleX / 16;
    g.mode = FileModeOfName(target);
    if ((g.mode != 1 && g.mode != 3) || !TargetOpens()) return MouseButtons();
    ReadTargetTail();
    g.startCount = g.count;
    g.inputLine = "";
    // Code 107, the freehand line, goes on with a button that is still held down; the others wait
    // so that the click on the menu is not taken as input.
    if (code != 107) {
        WaitMouseRelease();
        ButtonCode = 0;  // a command without input leaves no stale button state
    }
    if (g.count > 0 || WorksOnEmptyTarget(code)) {
        // An empty target counts as closed, so codes such as 105 ask for a start point first
        // instead of drawing from nowhere.
        if (g.count == 0) g.LastContourClosed = 1;
        // Set before the routine runs, because segments and the end of a flash are drawn in this
        // colour.
        g.layerColour = CurrentLayerColor();
        RunRoutine(code);
    } else {
        ShowErrorNumber(kMsgEmptyTarget);
    }
    // The state the input ended with (the release below clears it).
    const u16 result = MouseButtons();
    if (result == kInputCancelled) {
        SelectLastContour();
        WaitMouseRelease();
    }
    return result;
}

void GeometryInputCommand() { GeometryInput(CurrentLayerFile(), CurrentCommand); }

}  // namespace quor
