/*
 * Draws arcs, circles and ellipses interactively and appends them to the target as point records.
 * An input command runs a point loop whose pass calls an update function; that function puts the
 * trial figure into GeometryState.points, where it is shown in XOR mode. Once the input is
 * accepted, the command computes the figure again from the typed or pointed end and hands it to
 * FinishArc or FinishFullEllipse, which write the records and draw them in the layer colour. The
 * update functions and the commands share the file's global variables, so the preview must be
 * erased before the point buffer changes.
 */
#include "commands/ArcCommands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/GeometryInputCommands.h"
#include "commands/LineGeometry.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/RealText.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "shell/MainLoop.h"
#include "ui/ArcDialog.h"
#include "ui/InputLine.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// kMsgArcVariant and kMsgTypedArcEntry are the first of a run: the menus add the entry index,
// giving 620 to 623 and 496 to 498.
constexpr i16 kMsgArcFirstPoint = 11, kMsgArcSecondPoint = 12, kMsgNeedSegment = 18, kMsgEllipse = 24,
              kMsgArcStartPoint = 32, kMsgThirdPoint = 34, kMsgArcRadius = 35, kMsgTypedArc1 = 36, kMsgTypedArc2 = 37,
              kMsgArcTooSmall = 58, kMsgTypedArc3 = 66, kMsgArcSecondCorner = 7, kMsgArcMenu = 619,
              kMsgArcVariant = 620, kMsgNoRadius = 633, kMsgTypedArcMenu = 1306, kMsgTypedArcEntry = 496,
              kMsgKeysLine1 = 2216, kMsgKeysLine2 = 2217, kMsgSemicircle = 3132;
constexpr i16 kReadoutHundredths = 20;
// Margin handed to ArcByRadiusHeight for typed numbers; the dialog uses its own, finer one.
constexpr double kHeightSlack = 0.01;
// Typed entries: a point or end point is two numbers, a radius one; any
// other count is refused at the prompt rather than giving way to the pointer.
constexpr u8 kArcTypedPoint = u8(1u << 2), kArcTypedRadius = u8(1u << 1);

// Reads the shared input state, so it answers for whichever loop or dialog set it last.
bool ArcAccepted() { return GeometryState.InputState == kInputAccepted; }
std::string ArcMsg(i16 n) { return MessageText(n, -kMessageTextLength); }
std::string ArcR3(double v) { return FormatReal(0, 3, f32(v)); }

// Arcs begin at the last written point. Kind 11 makes it a pen-up move, so drawing the buffer does
// not join it to anything before.
TQ2RRecord ArcStart() { return TQ2RRecord{11, GeometryState.LastPoint.x, GeometryState.LastPoint.y}; }

// Replaces the whole point buffer with the start at index 0 and the rest behind it. Points beyond
// kGeometryPointBuffer are dropped silently, which shortens the drawn figure but not the records
// written, as those come from the callers' own vectors.
void SetBuffer(const TQ2RRecord& start, const std::vector<TQ2RRecord>& rest) {
    GeometryState.points[0] = start;
    i16 n = 1;
    for (const TQ2RRecord& p : rest) {
        if (n >= kGeometryPointBuffer) break;
        GeometryState.points[std::size_t(n++)] = p;
    }
    GeometryState.pointCount = n;
}

// ---- The XOR preview ----------------------------------------------------------------------------

bool gArcShown = false;
// The update function of the running preview loop; it must refill the point buffer for the end
// point it is given.
TPreviewUpdate gUpdate = nullptr;
TQ2RRecord gLastEnd{};
bool gFirstPass = true;

// One pass of the point loop. The figure is computed and drawn again only when the end point has
// moved, which avoids flicker and needless work.
bool PreviewPass(TQ2RRecord& end) {
    if (RedrawRequest == 2) {
        // The view was zoomed or panned and drawn anew: the preview is gone.
        RedrawRequest = 0;
        // Drawing the old buffer once more puts the lost preview back, so that the next erase
        // removes it instead of painting it, and an unmoved pointer still shows its figure.
        if (gArcShown) XorPointBuffer();
    }
    // gLastEnd still holds the end of an earlier loop, so the first pass must draw even if the
    // points happen to agree.
    if (gFirstPass || !SamePoint(end, gLastEnd)) {
        gFirstPass = false;
        // The erase has to come before gUpdate: XOR removes the old figure only while the buffer
        // still holds exactly the points that were drawn.
        ErasePreview();
        gLastEnd = end;
        gUpdate(end);
        XorPointBuffer();
        gArcShown = true;
    }
    return false;
}

// The arc's readout numbers (angles in degrees).
std::string ArcReadout(const TArc& arc) {
    return "R=" + ArcR3(arc.rx) + " AW=" + ArcR3(arc.startAngle / kDegToRad) + " WL=" + ArcR3(arc.sweep / kDegToRad);
}

// Sets plain copy drawing in the given colour; callers go back with CopyPenMode when they are
// done.
void ArcPenOn(i16 colour) {
    HideMouseCursor();
    SetDrawMode(kRopCopy, colour);
    SetLineStyle(0, 0xFFFF, 1);
}

// Draws from a separate start point; a record of kind 11 lifts the pen, any other kind draws a
// line to its point.
void DrawPolyline(const std::vector<TQ2RRecord>& points, const TQ2RRecord& from) {
    ViewMoveTo(from.x, from.y);
    for (const TQ2RRecord& p : points) {
        if (p.kind == 11) ViewMoveTo(p.x, p.y);
        else ViewLineTo(p.x, p.y);
    }
}

}  // namespace

// ---- Buffer operations --------------------------------------------------------------------------

void DrawPointBuffer() {
    const i16 n = GeometryState.pointCount;
    if (n <= 0) return;
    HideMouseCursor();
    ViewMoveTo(GeometryState.points[0].x, GeometryState.points[0].y);
    for (i16 i = 1; i < n; ++i) {
        const TQ2RRecord& p = GeometryState.points[std::size_t(i)];
        if (p.kind == 11) ViewMoveTo(p.x, p.y);
        else ViewLineTo(p.x, p.y);
    }
}

// Drawing the same buffer twice restores the screen, so this one routine both shows and removes
// the preview.
void XorPointBuffer() {
    SetDrawMode(kRopXor, XorColor);
    SetLineStyle(0, 0xFFFF, 1);
    DrawPointBuffer();
    CopyPenMode();
}

// Does nothing when no preview is shown, so it can be called repeatedly. The buffer must not have
// changed since the preview was drawn.
void ErasePreview() {
    if (gArcShown) XorPointBuffer();
    gArcShown = false;
}

// The start is taken from points[0], which the caller must have set. With write 0 only the buffer
// is filled, at the given density; otherwise the density is ignored and the line records are
// buffered, appended and drawn.
void BuildArcPoints(u8 write, double density, const TArc& arc, const TQ2RRecord* end) {
    const TQ2RRecord start = GeometryState.points[0];
    if (!write) {
        SetBuffer(start, ArcPreviewPoints(start.x, start.y, density, arc));
        return;
    }
    std::vector<TQ2RRecord> records = ArcLineRecords(start.x, start.y, arc, end);
    SetBuffer(start, records);
    // All but the last in one append; the last goes through the writer so
    // that an arc ending on the contour start closes it.
    std::vector<TVectorRecord> body;
    for (std::size_t i = 0; i + 1 < records.size(); ++i) body.push_back(MakeRecord(10, records[i].x, records[i].y));
    // A failed append leaves LastPoint where it was and draws nothing.
    if (!AppendTargetRecords(body)) return;
    ArcPenOn(GeometryState.layerColour);
    DrawPolyline(records, start);
    CopyPenMode();
    // LastPoint moves to the last record of the body, so that WritePoint continues from there.
    // With a single record there is no body and the arc's start stays the last point.
    if (!body.empty()) GeometryState.LastPoint = records[records.size() - 2];
    WritePoint(records.back());
}

// Writes the arc from points[0], which must already hold the start. A zero radius or sweep, or an
// input that was not accepted, writes nothing.
void FinishArc(const TArc& arc, const TQ2RRecord* end) {
    ErasePreview();
    if (!ArcAccepted() || arc.rx == 0 || arc.ry == 0 || arc.sweep == 0) return;
    BuildArcPoints(1, 0, arc, end);
}

// Writes a full turn beginning at (cx + rx, cy): centre (10, 5) with rx 3 starts at (13, 5). A
// negative rx is allowed and starts on the left side instead. Zero or non-finite radii write
// nothing.
void FinishFullEllipse(double cx, double cy, double rx, double ry) {
    ErasePreview();
    if (!ArcAccepted() || rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry)) return;
    const TQ2RRecord start{11, f32(cx + rx), f32(cy)};
    std::vector<TQ2RRecord> all{start};
    for (const TQ2RRecord& p : ArcLineRecords(start.x, start.y, TArc{0, 2 * kPi, rx, ry})) all.push_back(p);
    WriteClosedFigure(all);
}

// Runs one previewed point input. The flags left by an earlier loop are reset first. The last
// preview is still on the screen on return, so the caller has to call ErasePreview before it
// touches the point buffer.
void RunPreviewLoop(const std::string& prompt, TPreviewUpdate update, bool catchStart, TQ2RRecord& point,
                    u8 typedCounts) {
    gUpdate = update;
    gArcShown = false;
    gFirstPass = true;
    RedrawRequest = 0;
    TPointLoop loop;
    // Typed text is left in the input line; the commands read it afterwards through TypedNumbers.
    loop.callerParses = true;
    // A bit mask in which bit n admits n typed numbers: 1 << 2 stands for a pair, 1 << 1 for a
    // single value.
    loop.typedCounts = typedCounts;
    loop.catchStart = catchStart;
    loop.mark = false;
    loop.pass = PreviewPass;
    RunPointLoop(prompt, point, loop);
}

// The first point becomes the buffer's start; an empty list leaves the buffer as it was.
void SetPointBuffer(const std::vector<TQ2RRecord>& points) {
    if (points.empty()) return;
    SetBuffer(points.front(), std::vector<TQ2RRecord>(points.begin() + 1, points.end()));
}

// Polls the input line until a button state is reported and leaves that state in InputState. Only
// accepted text is checked; a cancel returns at once, so the caller has to test the state.
void WaitForTypedNumbers(const std::string& prompt) {
    for (;;) {
        ShowPrompt(prompt);
        ClearKeyBuffer();
        ButtonCode = 0;
        GeometryState.inputLine = "";
        do {
            PollInputLine();
            GeometryState.InputState = MouseButtons();
        } while (GeometryState.InputState == kInputNone);
        // Text that holds no usable number is refused; the prompt stays.
        if (GeometryState.InputState != kInputAccepted || !TypedNumbersRefused(GeometryState.inputLine, 0)) return;
        // Otherwise the button still held from the refused entry would end the next round at once.
        WaitMouseRelease();
    }
}

// Writes a complete figure in one append; the list must not be empty. Every point is checked
// first, so one unusable coordinate refuses the whole figure and leaves the target untouched.
bool WriteClosedFigure(const std::vector<TQ2RRecord>& points) {
    for (const TQ2RRecord& p : points) {
        if (!PointUsable(p)) {
            ErrorSound();
            return false;
        }
    }
    std::vector<TVectorRecord> all;
    for (const TQ2RRecord& p : points) all.push_back(MakeRecord(p.kind, p.x, p.y));
    // Taken before the append, so that it names the figure's own first record as the contour
    // start.
    const i32 first = GeometryState.count;
    if (!AppendTargetRecords(all)) return false;
    GeometryState.ContourStart = points.front();
    GeometryState.contourStartIndex = first;
    GeometryState.LastPoint = points.back();
    SetPointBuffer(points);
    ArcPenOn(GeometryState.layerColour);
    SetFillStyle(8, GeometryState.layerColour);
    DrawPointBuffer();
    CopyPenMode();
    return true;
}

// Spreads up to three parsed points over six numbers in typing order: the third number lands in
// v[2], the x of the second point. Callers must check the returned count before relying on a
// value.
i16 TypedNumbers(double (&v)[6]) {
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(GeometryState.inputLine.View(), parsed, 0, count);
    for (int i = 0; i < 3; ++i) {
        v[2 * i] = parsed.p[i].x;
        v[2 * i + 1] = parsed.p[i].y;
    }
    return count;
}

// ---- Arc through three points ---------------------------------------------------------------------

namespace {

TQ2RRecord gSecond{};
// Result of the latest update call; the input commands pass it on to FinishArc.
TArc gArc{};
bool gArcValid = false;  // a circle through the points exists

void ThreePointUpdate(const TQ2RRecord& end) {
    gArcValid = false;
    const TQ2RRecord start = ArcStart();
    // With the end still on the second point no circle is defined, so only the line to that point
    // is shown and gArcValid stays false.
    if (SamePoint(end, gSecond)) {
        SetBuffer(start, {gSecond});
        return;
    }
    f32 r = 0, a = 0, s = 0;
    const TVectorRecord p0 = MakeRecord(10, start.x, start.y), p1 = MakeRecord(10, gSecond.x, gSecond.y),
                        p2 = MakeRecord(10, end.x, end.y);
    ArcThrough3(p0, p1, p2, r, a, s);
    if (r == kNoCircleRadius || r == kHugeArcRadius || r <= 0) {
        // Three points on a line: the straight way through them.
        SetBuffer(start, {gSecond, TQ2RRecord{10, end.x, end.y}});
        return;
    }
    gArc = TArc{a, s, r, r};
    gArcValid = true;
    // The preview density grows with the radius.
    SetBuffer(start, ArcPreviewPoints(start.x, start.y, r * GeometryState.ArcPreviewFactor, gArc));
    ShowStatusText(ArcReadout(gArc));
}

// The typed end point (two numbers) or the cursor's.
TQ2RRecord ArcEndPoint(const TQ2RRecord& cursor) {
    double v[6];
    if (TypedNumbers(v) == 2) {
        const TQ2RRecord p{10, f32(v[0]), f32(v[1])};
        // A typed pair that is not usable falls through to the cursor position.
        if (PointUsable(p)) return p;
    }
    return TQ2RRecord{10, cursor.x, cursor.y};
}

// A straight piece written from LastPoint and drawn.
void WriteStraight(const TQ2RRecord& p) {
    // Skips pieces of no length, so that no repeated point reaches the target.
    if (SamePoint(p, GeometryState.LastPoint)) return;
    WriteAndDrawPoint(TQ2RRecord{10, p.x, p.y}, GeometryState.layerColour);
}

}  // namespace

// The first point is LastPoint; the second is asked for with a rubber line and the third with the
// arc preview.
void InputThreePointArc() {
    TQ2RRecord second{};
    InputPointRubber(ArcMsg(kMsgArcSecondPoint), second);
    DrawRubber(second);  // the rubber line goes; the preview takes over
    if (!ArcAccepted()) return;
    gSecond = TQ2RRecord{10, second.x, second.y};
    WaitMouseRelease();
    // Without this the text typed for the second point would be read again as the end point.
    GeometryState.inputLine = "";
    TQ2RRecord cursor{};
    RunPreviewLoop(ArcMsg(kMsgThirdPoint), ThreePointUpdate, true, cursor, kArcTypedPoint);
    ErasePreview();
    if (!ArcAccepted()) return;
    const TQ2RRecord end = ArcEndPoint(cursor);
    // Computed again because a typed end never went through the preview. This also puts the start
    // back at points[0], where FinishArc expects it.
    ThreePointUpdate(end);
    if (gArcValid) {
        FinishArc(gArc, &end);
        return;
    }
    // No circle passes through the points, so the path is written as straight pieces by way of the
    // second point.
    WriteStraight(gSecond);
    if (!SamePoint(end, gSecond)) WriteStraight(end);
}

// ---- Tangent arc ----------------------------------------------------------------------------------

namespace {

TQ2RRecord gBefore{};

// Record kinds that may stand before the arc's start. Kinds 0 and 15 are accepted here but not as
// the start itself.
bool KindBeforeTangent(u8 k) { return k == 0 || k == 10 || k == 11 || k == 12 || k == 15 || k == 16; }
bool KindOfTangentStart(u8 k) { return k == 10 || k == 11 || k == 12 || k == 16; }

void TangentUpdate(const TQ2RRecord& end) {
    const TQ2RRecord start = ArcStart();
    // gBefore and the start together give the direction in which the arc leaves; without a valid
    // arc a straight line to the end is shown.
    gArcValid = TangentArcThrough(gBefore, start, end, gArc);
    if (!gArcValid) {
        SetBuffer(start, {TQ2RRecord{10, end.x, end.y}});
        return;
    }
    SetBuffer(start, ArcPreviewPoints(start.x, start.y, gArc.rx * GeometryState.ArcPreviewFactor, gArc));
    ShowStatusText(ArcReadout(gArc));
}

}  // namespace

void InputTangentArc() {
    std::vector<TVectorRecord> before;
    // The last record is the arc's start, so the one before it, at count - 2, is needed for the
    // direction. With fewer than two records, or a failed read, the list stays empty and the
    // message appears.
    if (GeometryState.count >= 2)
        before = ReadTargetRecords(GeometryState.target.Str(), TargetRecordSize(), GeometryState.count - 2, 1);
    if (before.empty() || !KindBeforeTangent(before[0].kind) || !KindOfTangentStart(GeometryState.LastPoint.kind)) {
        ShowErrorNumber(kMsgNeedSegment);
        return;
    }
    gBefore = TQ2RRecord{before[0].kind, before[0].x, before[0].y};
    TQ2RRecord cursor{};
    RunPreviewLoop(ArcMsg(kMsgArcStartPoint), TangentUpdate, true, cursor, kArcTypedPoint);
    ErasePreview();
    if (!ArcAccepted()) return;
    const TQ2RRecord end = ArcEndPoint(cursor);
    TangentUpdate(end);
    if (gArcValid) FinishArc(gArc, &end);
    else WriteStraight(end);  // on the tangent itself: the straight line
}

// ---- Arc by chord and radius, semicircles ---------------------------------------------------------

namespace {

double gRadius = 0;
i16 gArcVariant = 1;
bool gTooSmall = false;
i16 gStamp = 0;
std::string gReadout;

// Fits an arc of gRadius between the start and the end; gArcVariant (1 to 4) selects which one.
// The readout text is kept in gReadout because InputArcByPoints shows it again when the arc is
// refused.
void ChordUpdate(const TQ2RRecord& end) {
    const TQ2RRecord start = ArcStart();
    double cx = 0, cy = 0;
    const bool wasSmall = gTooSmall;
    gTooSmall = ArcByChordRadius(start, end, gRadius, gArcVariant, gArc, cx, cy);
    // Beeps only on the change to too small, not on each further movement of the pointer.
    if (gTooSmall && !wasSmall) BeepBySetting();
    SetBuffer(start, ArcPreviewPoints(start.x, start.y, gRadius * GeometryState.ArcPreviewFactor, gArc));
    const double endAngle = gArc.startAngle + gArc.sweep;
    gReadout = gTooSmall ? ArcMsg(kMsgArcTooSmall) + "   mx=" + ArcR3(cx) + " my=" + ArcR3(cy)
                         : "mx=" + ArcR3(cx) + " my=" + ArcR3(cy) + " AW=" + ArcR3(gArc.startAngle / kDegToRad) +
                               " EW=" + ArcR3(endAngle / kDegToRad) + " WL=" + ArcR3(gArc.sweep / kDegToRad);
    // The readout is refreshed at intervals of 20 hundredths of a second, but a change between
    // possible and too small is shown at once.
    if (IntervalElapsed(gStamp, kReadoutHundredths) || gTooSmall != wasSmall) ShowStatusText(gReadout);
}

i16 gDirection = 1;

// The start lies at angle 0, 90, 180 or 270 degrees on the circle for directions 1 to 4, and one
// coordinate of the end gives the radius. Direction 1 from (0, 0) with the end at (7, 3): r is 3,
// the centre (-3, 0), and the arc peaks at y = 3 and ends at (-6, 0); the 7 plays no part.
void SemicircleUpdate(const TQ2RRecord& end) {
    const TQ2RRecord start = ArcStart();
    const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
    double r = 0;
    switch (gDirection) {
    case 1: r = dy; break;
    case 2: r = -dx; break;
    case 3: r = -dy; break;
    default: r = dx; break;
    }
    gRadius = r;
    const double a = (gDirection - 1) * 90 * kDegToRad;
    // The sign of r only selects the side: a negative r turns clockwise with the same radius.
    gArc = TArc{a, r > 0 ? kPi : -kPi, std::fabs(r), std::fabs(r)};
    SetBuffer(start, ArcPreviewPoints(start.x, start.y, std::fabs(r) * GeometryState.ArcPreviewFactor, gArc));
    if (IntervalElapsed(gStamp, kReadoutHundredths))
        ShowStatusText("AW=" + ArcR3((gDirection - 1) * 90.0) + " R=" + ArcR3(r));
}

}  // namespace

void InputArcByPoints(i16 variant) {
    WaitForTypedNumbers(ArcMsg(kMsgArcRadius));
    double v[6];
    const i16 n = TypedNumbers(v);
    if (GeometryState.InputState != kInputAccepted) return;
    // Exactly one number other than zero is needed. A negative radius passes and loses its sign
    // below.
    if (n != 1 || !std::isfinite(v[0]) || v[0] == 0 || !CoordinateUsable(v[0])) {
        ShowErrorNumber(kMsgNoRadius);
        return;
    }
    gRadius = std::fabs(v[0]);
    gArcVariant = variant;
    // Cleared so that the first end point out of reach beeps again.
    gTooSmall = false;
    gStamp = CurrentHundredths();
    WaitMouseRelease();
    // The radius text must go, or it would still be in the line when the end point is read.
    GeometryState.inputLine = "";
    TQ2RRecord cursor{};
    RunPreviewLoop(ArcMsg(kMsgArcSecondCorner), ChordUpdate, true, cursor, kArcTypedPoint);
    ErasePreview();
    if (!ArcAccepted()) return;
    const TQ2RRecord end = ArcEndPoint(cursor);
    ChordUpdate(end);
    // Cuts the buffer back to the start, so no preview points remain if the arc is refused, and
    // FinishArc finds its start.
    SetBuffer(ArcStart(), {});
    // A chord longer than the diameter has no arc of this radius: nothing
    // is written and the readout keeps its message.
    if (gTooSmall) {
        ShowStatusText(gReadout);
        return;
    }
    FinishArc(gArc, &end);
}

void InputSemicircle(i16 direction) {
    gDirection = direction;
    gStamp = CurrentHundredths();
    TQ2RRecord cursor{};
    RunPreviewLoop(ArcMsg(kMsgArcStartPoint), SemicircleUpdate, true, cursor, kArcTypedPoint);
    ErasePreview();
    if (!ArcAccepted()) return;
    SemicircleUpdate(ArcEndPoint(cursor));
    SetBuffer(ArcStart(), {});
    // No end point is passed: the pointer only sets the radius and need not lie on the arc.
    FinishArc(gArc);
}

namespace {

// The two text lines beside the picture of the arc menus.
ShortString<39> gKeyLines[11];

// All lines are cleared before the first two are filled, each cut to the 39 characters a line can
// hold.
void SetKeyLines(TMenuList& list) {
    for (auto& l : gKeyLines) l = "";
    gKeyLines[0] = MessageTextRaw(kMsgKeysLine1).substr(0, 39);
    gKeyLines[1] = MessageTextRaw(kMsgKeysLine2).substr(0, 39);
    list.TextLines = gKeyLines;
}

}  // namespace

// Entries 1 to 4 are the variants of the arc by radius, entries 5 to 8 the semicircles starting at
// 0, 90, 180 and 270 degrees.
void BuildArcByPointsMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.PictureName = "Tastatur";
    list.Title = ArcMsg(kMsgArcMenu);
    SetKeyLines(list);
    static constexpr const char* kKeywords[] = {"Krs2PRad1",    "Krs2PRad2",     "Krs2PRad3",      "Krs2PRad4",
                                                "_BOGENSTART0", "_BOGENSTART90", "_BOGENSTART180", "_BOGENSTART270"};
    static constexpr const char* kAngles[] = {" 0\xB0", " 90\xB0", " 180\xB0", " 270\xB0"};
    for (int i = 0; i < 8; ++i) {
        list.Keywords[std::size_t(i)] = kKeywords[i];
        list.Captions[std::size_t(i)] =
            i < 4 ? MenuCaptionText(i16(kMsgArcVariant + i)) : ArcMsg(kMsgSemicircle) + kAngles[i - 4];
    }
}


void ArcByPointsMenu() {
    TMenuList list;
    BuildArcByPointsMenu(list);
    RunMenuList(list);
    const i16 r = list.Result;
    // Results outside the eight entries, such as a closed menu, do nothing.
    if (r < 1 || r > 8) return;
    // The click that chose the entry must be over before the next input starts, or it could count
    // as an answer there.
    WaitMouseRelease();
    GeometryState.inputLine = "";
    if (r <= 4) InputArcByPoints(r);
    else InputSemicircle(i16(r - 4));
}

// ---- Typed arcs -----------------------------------------------------------------------------------

void TypedArc(i16 kind) {
    const i16 prompts[] = {kMsgTypedArc1, kMsgTypedArc2, kMsgTypedArc3};
    TQ2RRecord cursor{};
    TPointLoop loop;
    loop.callerParses = true;
    // Centre angle: radius, start and sweep (or end) angle; else radius and height.
    loop.typedCounts = kind == 3 ? kArcTypedPoint : u8(1u << 3);
    loop.mark = false;
    // The clamp keeps the index inside the table for any kind; a kind outside 1 to 3 writes
    // nothing further down.
    RunPointLoop(MessageTextRaw(u16(prompts[std::clamp<i16>(kind, 1, 3) - 1])), cursor, loop);
    if (!ArcAccepted()) return;
    double v[6];
    const i16 n = TypedNumbers(v);
    TArc arc{};
    if ((kind == 1 || kind == 2) && n == 3) {
        // The third number is the sweep for kind 1 and the end angle for kind 2. With 10, 30, 120,
        // kind 1 sweeps 120 degrees and kind 2 sweeps 90. An end below the start gives a negative,
        // clockwise sweep: 270 to 90 is -180.
        const double sweep = kind == 1 ? v[2] : v[2] - v[1];
        arc = TArc{v[1] * kDegToRad, sweep * kDegToRad, v[0], v[0]};
    } else if (kind == 3 && n == 2) {
        if (!ArcByRadiusHeight(v[0], v[1], kHeightSlack, arc)) {
            ShowErrorNumber(kMsgArcTooSmall);
            return;
        }
    } else {
        // Also reached when the input was accepted by pointer with nothing typed; no arc is
        // written then.
        return;
    }
    // More than a full turn is refused. The small margin lets a typed 360 pass in spite of
    // rounding in the conversion to radians.
    if (!std::isfinite(arc.sweep) || !std::isfinite(arc.startAngle) || !CoordinateUsable(arc.rx) ||
        std::fabs(arc.sweep) > 2 * kPi + 1e-9) {
        return;
    }
    // FinishArc takes its start from the buffer, and no preview has filled it on this path.
    GeometryState.points[0] = ArcStart();
    GeometryState.pointCount = 1;
    FinishArc(arc);
}

// The arc dialog's radius and height (raised: negative) from the last
// point, as kind 3 of the typed arcs with the dialog's own margin.
void ArcByRadiusHeightDialog() {
    constexpr double kDialogSlack = 0.0001;
    f32 radius = 1.0f, height = 0.5f, extra = -1.0f;
    if (!ArcDialog(radius, height, extra)) {
        GeometryState.InputState = kInputCancelled;
        return;
    }
    // The dialog runs no point loop, so the state must be set here; FinishArc writes nothing
    // unless it reads accepted.
    GeometryState.InputState = kInputAccepted;
    TArc arc{};
    if (!ArcByRadiusHeight(radius, height, kDialogSlack, arc)) {
        ShowErrorNumber(kMsgArcTooSmall);
        return;
    }
    if (!std::isfinite(arc.sweep) || !std::isfinite(arc.startAngle) || !CoordinateUsable(arc.rx)) return;
    GeometryState.points[0] = ArcStart();
    GeometryState.pointCount = 1;
    FinishArc(arc);
}

void TypedArcKind1() { TypedArc(1); }
void TypedArcKind2() { TypedArc(2); }
void TypedArcKind3() { TypedArc(3); }

void BuildTypedArcMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.PictureName = "Tastatur";
    list.Title = ArcMsg(kMsgTypedArcMenu);
    SetKeyLines(list);
    static constexpr const char* kKeywords[] = {"BogRAWWl", "BogRAWEW", "BogRS"};
    for (int i = 0; i < 3; ++i) {
        list.Keywords[std::size_t(i)] = kKeywords[i];
        list.Captions[std::size_t(i)] = MenuCaptionText(i16(kMsgTypedArcEntry + i));
    }
}

void TypedArcMenu() {
    TMenuList list;
    BuildTypedArcMenu(list);
    RunMenuList(list);
    const i16 r = list.Result;
    if (r < 1 || r > 3) return;
    WaitMouseRelease();
    GeometryState.inputLine = "";
    // The third entry opens the dialog, while TypedArcKind3 asks for the same two values on the
    // input line.
    if (r == 3) {
        ArcByRadiusHeightDialog();
        return;
    }
    TypedArc(r);
}

// ---- Circles and ellipses -----------------------------------------------------------------------

namespace {

// Centre and half axes of the current circle or ellipse, set by the update functions and read when
// it is written. The half axes may be negative.
double gArcCx = 0, gArcCy = 0, gRx = 0, gRy = 0;
TQ2RRecord gArcFirst{};

// Fills the buffer with a full turn starting at (gArcCx + gRx, gArcCy), the same start
// FinishFullEllipse uses.
void FullFigureBuffer(double density) {
    const TQ2RRecord start{11, f32(gArcCx + gRx), f32(gArcCy)};
    GeometryState.points[0] = start;
    SetBuffer(start, ArcPreviewPoints(start.x, start.y, density, TArc{0, 2 * kPi, gRx, gRy}));
}

void CircleCentreUpdate(const TQ2RRecord& end) {
    gRx = gRy = std::hypot(double(end.x) - gArcCx, double(end.y) - gArcCy);
    FullFigureBuffer(gRx * GeometryState.ArcPreviewFactor);
    ShowStatusText("R=" + ArcR3(gRx));
}

// The two points are the ends of a diameter: (0, 0) and (6, 8) give centre (3, 4) and radius 5.
void CircleDiameterUpdate(const TQ2RRecord& end) {
    gArcCx = (double(gArcFirst.x) + end.x) / 2;
    gArcCy = (double(gArcFirst.y) + end.y) / 2;
    gRx = gRy = std::hypot(double(end.x) - gArcFirst.x, double(end.y) - gArcFirst.y) / 2;
    FullFigureBuffer(gRx * GeometryState.ArcPreviewFactor);
    ShowStatusText("R=" + ArcR3(gRx));
}

// The half axes keep their sign: centre (10, 10) and pointer (6, 12) give -4 and 2, and the figure
// starts at (6, 10).
void EllipseCentreUpdate(const TQ2RRecord& end) {
    gRx = double(end.x) - gArcCx;
    gRy = double(end.y) - gArcCy;
    // The mean of the absolute half axes stands in for a radius; without the absolute values -4
    // and 2 would give a negative density instead of one based on 3.
    FullFigureBuffer((std::fabs(gRx) + std::fabs(gRy)) / 2 * GeometryState.ArcPreviewFactor);
    ShowStatusText("RX=" + ArcR3(gRx) + " RY=" + ArcR3(gRy));
}

// The two points are opposite corners of the enclosing box: (0, 0) and (8, 4) give centre (4, 2)
// and half axes 4 and 2.
void EllipseBoxUpdate(const TQ2RRecord& end) {
    gArcCx = (double(gArcFirst.x) + end.x) / 2;
    gArcCy = (double(gArcFirst.y) + end.y) / 2;
    gRx = (double(end.x) - gArcFirst.x) / 2;
    gRy = (double(end.y) - gArcFirst.y) / 2;
    FullFigureBuffer((std::fabs(gRx) + std::fabs(gRy)) / 2 * GeometryState.ArcPreviewFactor);
    ShowStatusText("RX=" + ArcR3(gRx) + " RY=" + ArcR3(gRy));
}

// The first point of the two-point figures (not written); false when the
// input was cancelled.
bool FirstPoint() {
    TPointLoop loop;
    loop.mark = false;
    RunPointLoop(ArcMsg(kMsgArcFirstPoint), gArcFirst, loop);
    if (!ArcAccepted()) return false;
    WaitMouseRelease();
    // Cleared so that text typed for the first point is not taken for the second.
    GeometryState.inputLine = "";
    return true;
}

}  // namespace

// The centre is LastPoint. A single typed number is the radius itself; otherwise the distance to
// the accepted pointer position counts.
void InputCircleCentreRadius() {
    gArcCx = GeometryState.LastPoint.x;
    gArcCy = GeometryState.LastPoint.y;
    TQ2RRecord cursor{};
    RunPreviewLoop(ArcMsg(kMsgArcRadius), CircleCentreUpdate, false, cursor, kArcTypedRadius);
    ErasePreview();
    if (!ArcAccepted()) return;
    double v[6];
    if (TypedNumbers(v) == 1) {
        gRx = gRy = v[0];
    } else {
        CircleCentreUpdate(cursor);
    }
    FinishFullEllipse(gArcCx, gArcCy, gRx, gRy);
}

void InputCircleDiameter() {
    if (!FirstPoint()) return;
    TQ2RRecord cursor{};
    RunPreviewLoop(ArcMsg(kMsgArcSecondPoint), CircleDiameterUpdate, false, cursor, kArcTypedPoint);
    ErasePreview();
    if (!ArcAccepted()) return;
    // A typed pair is the second end of the diameter here, not a size.
    CircleDiameterUpdate(ArcEndPoint(cursor));
    FinishFullEllipse(gArcCx, gArcCy, gRx, gRy);
}

void InputEllipseCentre() {
    gArcCx = GeometryState.LastPoint.x;
    gArcCy = GeometryState.LastPoint.y;
    TQ2RRecord cursor{};
    RunPreviewLoop(ArcMsg(kMsgEllipse), EllipseCentreUpdate, false, cursor, kArcTypedPoint);
    ErasePreview();
    if (!ArcAccepted()) return;
    double v[6];
    // Typed numbers are the two half axes, not a point, so the centre stays as it is.
    // EllipseCentreUpdate would instead measure them from the centre.
    if (TypedNumbers(v) == 2) {
        gRx = v[0];
        gRy = v[1];
    } else {
        EllipseCentreUpdate(cursor);
    }
    FinishFullEllipse(gArcCx, gArcCy, gRx, gRy);
}

void InputEllipseBox() {
    if (!FirstPoint()) return;
    TQ2RRecord cursor{};
    RunPreviewLoop(ArcMsg(kMsgArcSecondPoint), EllipseBoxUpdate, false, cursor, kArcTypedPoint);
    ErasePreview();
    if (!ArcAccepted()) return;
    // Here a typed pair is the opposite corner, unlike in InputEllipseCentre. A corner level with
    // the first point makes a half axis zero, and nothing is written.
    EllipseBoxUpdate(ArcEndPoint(cursor));
    FinishFullEllipse(gArcCx, gArcCy, gRx, gRy);
}

}  // namespace quor
