#include "commands/ArcCommands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/GeometryInputCommands.h"
#include "commands/LineGeometry.h"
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
#include "ui/InputLine.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kMsgFirstPoint = 11, kMsgSecondPoint = 12, kMsgNeedSegment = 18, kMsgEllipse = 24,
              kMsgStartPoint = 32, kMsgThirdPoint = 34, kMsgRadius = 35, kMsgTypedArc1 = 36, kMsgTypedArc2 = 37,
              kMsgTooSmall = 58, kMsgTypedArc3 = 66, kMsgSecondCorner = 7, kMsgArcMenu = 619, kMsgArcVariant = 620,
              kMsgNoRadius = 633, kMsgTypedArcMenu = 1306, kMsgTypedArcEntry = 496, kMsgKeysLine1 = 2216,
              kMsgKeysLine2 = 2217, kMsgSemicircle = 3132;
constexpr double kPi = kFigurePi;
constexpr double kDegree = kPi / 180;
constexpr i16 kReadoutHundredths = 20;
constexpr double kHeightSlack = 0.01;

TGeometryInputState& G() { return GeometryState; }
bool Accepted() { return G().InputState == kInputAccepted; }
std::string Msg(i16 n) { return MessageText(n, -kMessageTextLength); }
std::string R3(double v) { return FormatReal(0, 3, f32(v)); }

TQ2RRecord Start() { return TQ2RRecord{11, G().LastPoint.x, G().LastPoint.y}; }

void SetBuffer(const TQ2RRecord& start, const std::vector<TQ2RRecord>& rest) {
    G().points[0] = start;
    i16 n = 1;
    for (const TQ2RRecord& p : rest) {
        if (n >= kGeometryPointBuffer) break;
        G().points[std::size_t(n++)] = p;
    }
    G().pointCount = n;
}

// ---- The XOR preview ----------------------------------------------------------------------------

bool gShown = false;
TPreviewUpdate gUpdate = nullptr;
TQ2RRecord gLastEnd{};
bool gFirstPass = true;

bool PreviewPass(TQ2RRecord& end) {
    if (RedrawRequest == 2) {
        // The view was zoomed or panned and drawn anew: the preview is gone.
        RedrawRequest = 0;
        if (gShown) XorPointBuffer();
    }
    if (gFirstPass || !SamePoint(end, gLastEnd)) {
        gFirstPass = false;
        ErasePreview();
        gLastEnd = end;
        gUpdate(end);
        XorPointBuffer();
        gShown = true;
    }
    return false;
}

// The arc's readout numbers (angles in degrees).
std::string ArcReadout(const TArc& arc) {
    return "R=" + R3(arc.rx) + " AW=" + R3(arc.startAngle / kDegree) + " WL=" + R3(arc.sweep / kDegree);
}

void PenOn(i16 colour) {
    HideMouseCursor();
    SetDrawMode(kRopCopy, colour);
    SetLineStyle(0, 0xFFFF, 1);
}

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
    const i16 n = G().pointCount;
    if (n <= 0) return;
    HideMouseCursor();
    ViewMoveTo(G().points[0].x, G().points[0].y);
    for (i16 i = 1; i < n; ++i) {
        const TQ2RRecord& p = G().points[std::size_t(i)];
        if (p.kind == 11) ViewMoveTo(p.x, p.y);
        else ViewLineTo(p.x, p.y);
    }
}

void XorPointBuffer() {
    SetDrawMode(kRopXor, XorColor);
    SetLineStyle(0, 0xFFFF, 1);
    DrawPointBuffer();
    CopyPenMode();
}

void ErasePreview() {
    if (gShown) XorPointBuffer();
    gShown = false;
}

void BuildArcPoints(u8 write, double density, const TArc& arc, const TQ2RRecord* end) {
    const TQ2RRecord start = G().points[0];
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
    if (!AppendTargetRecords(body)) return;
    PenOn(G().layerColour);
    DrawPolyline(records, start);
    CopyPenMode();
    if (!body.empty()) G().LastPoint = records[records.size() - 2];
    WritePoint(records.back());
}

void FinishArc(const TArc& arc, const TQ2RRecord* end) {
    ErasePreview();
    if (!Accepted() || arc.rx == 0 || arc.ry == 0 || arc.sweep == 0) return;
    BuildArcPoints(1, 0, arc, end);
}

void FinishFullEllipse(double cx, double cy, double rx, double ry) {
    ErasePreview();
    if (!Accepted() || rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry)) return;
    const TQ2RRecord start{11, f32(cx + rx), f32(cy)};
    std::vector<TQ2RRecord> all{start};
    for (const TQ2RRecord& p : ArcLineRecords(start.x, start.y, TArc{0, 2 * kPi, rx, ry})) all.push_back(p);
    WriteClosedFigure(all);
}

void RunPreviewLoop(const std::string& prompt, TPreviewUpdate update, bool catchStart, TQ2RRecord& point) {
    gUpdate = update;
    gShown = false;
    gFirstPass = true;
    RedrawRequest = 0;
    TPointLoop loop;
    loop.callerParses = true;
    loop.catchStart = catchStart;
    loop.mark = false;
    loop.pass = PreviewPass;
    RunPointLoop(prompt, point, loop);
}

void SetPointBuffer(const std::vector<TQ2RRecord>& points) {
    if (points.empty()) return;
    SetBuffer(points.front(), std::vector<TQ2RRecord>(points.begin() + 1, points.end()));
}

void WaitForTypedNumbers(const std::string& prompt) {
    ShowPrompt(prompt);
    ClearKeyBuffer();
    ButtonCode = 0;
    G().inputLine = "";
    do {
        PollInputLine();
        G().InputState = MouseButtons();
    } while (G().InputState == kInputNone);
}

bool WriteClosedFigure(const std::vector<TQ2RRecord>& points) {
    for (const TQ2RRecord& p : points) {
        if (!PointUsable(p)) {
            ErrorSound();
            return false;
        }
    }
    std::vector<TVectorRecord> all;
    for (const TQ2RRecord& p : points) all.push_back(MakeRecord(p.kind, p.x, p.y));
    const i32 first = G().count;
    if (!AppendTargetRecords(all)) return false;
    G().ContourStart = points.front();
    G().contourStartIndex = first;
    G().LastPoint = points.back();
    SetPointBuffer(points);
    PenOn(G().layerColour);
    SetFillStyle(8, G().layerColour);
    DrawPointBuffer();
    CopyPenMode();
    return true;
}

i16 TypedNumbers(double (&v)[6]) {
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(G().inputLine.View(), parsed, 0, count);
    for (int i = 0; i < 3; ++i) {
        v[2 * i] = parsed.p[i].x;
        v[2 * i + 1] = parsed.p[i].y;
    }
    return count;
}

// ---- Arc through three points ---------------------------------------------------------------------

namespace {

TQ2RRecord gSecond{};
TArc gArc{};
bool gArcValid = false;  // a circle through the points exists

void ThreePointUpdate(const TQ2RRecord& end) {
    gArcValid = false;
    const TQ2RRecord start = Start();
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
    SetBuffer(start, ArcPreviewPoints(start.x, start.y, r * G().ArcPreviewFactor, gArc));
    ShowStatusText(ArcReadout(gArc));
}

// The typed end point (two numbers) or the cursor's.
TQ2RRecord EndPoint(const TQ2RRecord& cursor) {
    double v[6];
    if (TypedNumbers(v) == 2) {
        const TQ2RRecord p{10, f32(v[0]), f32(v[1])};
        if (PointUsable(p)) return p;
    }
    return TQ2RRecord{10, cursor.x, cursor.y};
}

// A straight piece written from LastPoint and drawn.
void WriteStraight(const TQ2RRecord& p) {
    if (SamePoint(p, G().LastPoint)) return;
    WriteAndDrawPoint(TQ2RRecord{10, p.x, p.y}, G().layerColour);
}

}  // namespace

void InputThreePointArc() {
    TQ2RRecord second{};
    InputPointRubber(Msg(kMsgSecondPoint), second);
    DrawRubber(second);  // the rubber line goes; the preview takes over
    if (!Accepted()) return;
    gSecond = TQ2RRecord{10, second.x, second.y};
    WaitMouseRelease();
    G().inputLine = "";
    TQ2RRecord cursor{};
    RunPreviewLoop(Msg(kMsgThirdPoint), ThreePointUpdate, true, cursor);
    ErasePreview();
    if (!Accepted()) return;
    const TQ2RRecord end = EndPoint(cursor);
    ThreePointUpdate(end);
    if (gArcValid) {
        FinishArc(gArc, &end);
        return;
    }
    WriteStraight(gSecond);
    if (!SamePoint(end, gSecond)) WriteStraight(end);
}

// ---- Tangent arc ----------------------------------------------------------------------------------

namespace {

TQ2RRecord gBefore{};

bool KindBeforeTangent(u8 k) { return k == 0 || k == 10 || k == 11 || k == 12 || k == 15 || k == 16; }
bool KindOfTangentStart(u8 k) { return k == 10 || k == 11 || k == 12 || k == 16; }

void TangentUpdate(const TQ2RRecord& end) {
    const TQ2RRecord start = Start();
    gArcValid = TangentArcThrough(gBefore, start, end, gArc);
    if (!gArcValid) {
        SetBuffer(start, {TQ2RRecord{10, end.x, end.y}});
        return;
    }
    SetBuffer(start, ArcPreviewPoints(start.x, start.y, gArc.rx * G().ArcPreviewFactor, gArc));
    ShowStatusText(ArcReadout(gArc));
}

}  // namespace

void InputTangentArc() {
    std::vector<TVectorRecord> before;
    if (G().count >= 2) before = ReadTargetRecords(G().target.Str(), TargetRecordSize(), G().count - 2, 1);
    if (before.empty() || !KindBeforeTangent(before[0].kind) || !KindOfTangentStart(G().LastPoint.kind)) {
        ShowErrorNumber(kMsgNeedSegment);
        return;
    }
    gBefore = TQ2RRecord{before[0].kind, before[0].x, before[0].y};
    TQ2RRecord cursor{};
    RunPreviewLoop(Msg(kMsgStartPoint), TangentUpdate, true, cursor);
    ErasePreview();
    if (!Accepted()) return;
    const TQ2RRecord end = EndPoint(cursor);
    TangentUpdate(end);
    if (gArcValid) FinishArc(gArc, &end);
    else WriteStraight(end);  // on the tangent itself: the straight line
}

// ---- Arc by chord and radius, semicircles ---------------------------------------------------------

namespace {

double gRadius = 0;
i16 gVariant = 1;
bool gTooSmall = false;
i16 gStamp = 0;
std::string gReadout;

void ChordUpdate(const TQ2RRecord& end) {
    const TQ2RRecord start = Start();
    double cx = 0, cy = 0;
    const bool wasSmall = gTooSmall;
    gTooSmall = ArcByChordRadius(start, end, gRadius, gVariant, gArc, cx, cy);
    if (gTooSmall && !wasSmall) BeepBySetting();
    SetBuffer(start, ArcPreviewPoints(start.x, start.y, gRadius * G().ArcPreviewFactor, gArc));
    const double endAngle = gArc.startAngle + gArc.sweep;
    gReadout = gTooSmall ? Msg(kMsgTooSmall) + "   mx=" + R3(cx) + " my=" + R3(cy)
                         : "mx=" + R3(cx) + " my=" + R3(cy) + " AW=" + R3(gArc.startAngle / kDegree) +
                               " EW=" + R3(endAngle / kDegree) + " WL=" + R3(gArc.sweep / kDegree);
    if (IntervalElapsed(gStamp, kReadoutHundredths) || gTooSmall != wasSmall) ShowStatusText(gReadout);
}

i16 gDirection = 1;

void SemicircleUpdate(const TQ2RRecord& end) {
    const TQ2RRecord start = Start();
    const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
    double r = 0;
    switch (gDirection) {
    case 1: r = dy; break;
    case 2: r = -dx; break;
    case 3: r = -dy; break;
    default: r = dx; break;
    }
    gRadius = r;
    const double a = (gDirection - 1) * 90 * kDegree;
    gArc = TArc{a, r > 0 ? kPi : -kPi, std::fabs(r), std::fabs(r)};
    SetBuffer(start, ArcPreviewPoints(start.x, start.y, std::fabs(r) * G().ArcPreviewFactor, gArc));
    if (IntervalElapsed(gStamp, kReadoutHundredths))
        ShowStatusText("AW=" + R3((gDirection - 1) * 90.0) + " R=" + R3(r));
}

}  // namespace

void InputArcByPoints(i16 variant) {
    WaitForTypedNumbers(Msg(kMsgRadius));
    double v[6];
    const i16 n = TypedNumbers(v);
    if (G().InputState != kInputAccepted) return;
    if (n != 1 || !std::isfinite(v[0]) || v[0] == 0 || !CoordinateUsable(v[0])) {
        ShowErrorNumber(kMsgNoRadius);
        return;
    }
    gRadius = std::fabs(v[0]);
    gVariant = variant;
    gTooSmall = false;
    gStamp = CurrentHundredths();
    WaitMouseRelease();
    G().inputLine = "";
    TQ2RRecord cursor{};
    RunPreviewLoop(Msg(kMsgSecondCorner), ChordUpdate, true, cursor);
    ErasePreview();
    if (!Accepted()) return;
    const TQ2RRecord end = EndPoint(cursor);
    ChordUpdate(end);
    SetBuffer(Start(), {});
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
    RunPreviewLoop(Msg(kMsgStartPoint), SemicircleUpdate, true, cursor);
    ErasePreview();
    if (!Accepted()) return;
    SemicircleUpdate(EndPoint(cursor));
    SetBuffer(Start(), {});
    FinishArc(gArc);
}

namespace {

// The two text lines beside the picture of the arc menus.
ShortString<39> gKeyLines[11];

void SetKeyLines(TMenuList& list) {
    for (auto& l : gKeyLines) l = "";
    gKeyLines[0] = MessageTextRaw(kMsgKeysLine1).substr(0, 39);
    gKeyLines[1] = MessageTextRaw(kMsgKeysLine2).substr(0, 39);
    list.TextLines = gKeyLines;
}

}  // namespace

void BuildArcByPointsMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.PictureName = "Tastatur";
    list.Title = Msg(kMsgArcMenu);
    SetKeyLines(list);
    static constexpr const char* kKeywords[] = {"Krs2PRad1",    "Krs2PRad2",     "Krs2PRad3",      "Krs2PRad4",
                                                "_BOGENSTART0", "_BOGENSTART90", "_BOGENSTART180", "_BOGENSTART270"};
    static constexpr const char* kAngles[] = {" 0\xB0", " 90\xB0", " 180\xB0", " 270\xB0"};
    for (int i = 0; i < 8; ++i) {
        list.Keywords[std::size_t(i)] = kKeywords[i];
        list.Captions[std::size_t(i)] =
            i < 4 ? MenuCaptionText(i16(kMsgArcVariant + i)) : Msg(kMsgSemicircle) + kAngles[i - 4];
    }
}


void ArcByPointsMenu() {
    TMenuList list;
    BuildArcByPointsMenu(list);
    RunMenuList(list);
    const i16 r = list.Result;
    if (r < 1 || r > 8) return;
    WaitMouseRelease();
    G().inputLine = "";
    if (r <= 4) InputArcByPoints(r);
    else InputSemicircle(i16(r - 4));
}

// ---- Typed arcs -----------------------------------------------------------------------------------

void TypedArc(i16 kind) {
    const i16 prompts[] = {kMsgTypedArc1, kMsgTypedArc2, kMsgTypedArc3};
    TQ2RRecord cursor{};
    TPointLoop loop;
    loop.callerParses = true;
    loop.mark = false;
    RunPointLoop(MessageTextRaw(u16(prompts[std::clamp<i16>(kind, 1, 3) - 1])), cursor, loop);
    if (!Accepted()) return;
    double v[6];
    const i16 n = TypedNumbers(v);
    TArc arc{};
    if ((kind == 1 || kind == 2) && n == 3) {
        const double sweep = kind == 1 ? v[2] : v[2] - v[1];
        arc = TArc{v[1] * kDegree, sweep * kDegree, v[0], v[0]};
    } else if (kind == 3 && n == 2) {
        if (!ArcByRadiusHeight(v[0], v[1], kHeightSlack, arc)) {
            ShowErrorNumber(kMsgTooSmall);
            return;
        }
    } else {
        return;
    }
    if (!std::isfinite(arc.sweep) || !std::isfinite(arc.startAngle) || !CoordinateUsable(arc.rx) ||
        std::fabs(arc.sweep) > 2 * kPi + 1e-9) {
        return;
    }
    G().points[0] = Start();
    G().pointCount = 1;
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
    list.Title = Msg(kMsgTypedArcMenu);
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
    G().inputLine = "";
    if (r == 3) {
        // The radius and height dialog comes with the projection dialogs.
        CommandNotAvailable();
        return;
    }
    TypedArc(r);
}

// ---- Circles and ellipses -----------------------------------------------------------------------

namespace {

double gCx = 0, gCy = 0, gRx = 0, gRy = 0;
TQ2RRecord gFirst{};

void FullFigureBuffer(double density) {
    const TQ2RRecord start{11, f32(gCx + gRx), f32(gCy)};
    G().points[0] = start;
    SetBuffer(start, ArcPreviewPoints(start.x, start.y, density, TArc{0, 2 * kPi, gRx, gRy}));
}

void CircleCentreUpdate(const TQ2RRecord& end) {
    gRx = gRy = std::hypot(double(end.x) - gCx, double(end.y) - gCy);
    FullFigureBuffer(gRx * G().ArcPreviewFactor);
    ShowStatusText("R=" + R3(gRx));
}

void CircleDiameterUpdate(const TQ2RRecord& end) {
    gCx = (double(gFirst.x) + end.x) / 2;
    gCy = (double(gFirst.y) + end.y) / 2;
    gRx = gRy = std::hypot(double(end.x) - gFirst.x, double(end.y) - gFirst.y) / 2;
    FullFigureBuffer(gRx * G().ArcPreviewFactor);
    ShowStatusText("R=" + R3(gRx));
}

void EllipseCentreUpdate(const TQ2RRecord& end) {
    gRx = double(end.x) - gCx;
    gRy = double(end.y) - gCy;
    FullFigureBuffer((std::fabs(gRx) + std::fabs(gRy)) / 2 * G().ArcPreviewFactor);
    ShowStatusText("RX=" + R3(gRx) + " RY=" + R3(gRy));
}

void EllipseBoxUpdate(const TQ2RRecord& end) {
    gCx = (double(gFirst.x) + end.x) / 2;
    gCy = (double(gFirst.y) + end.y) / 2;
    gRx = (double(end.x) - gFirst.x) / 2;
    gRy = (double(end.y) - gFirst.y) / 2;
    FullFigureBuffer((std::fabs(gRx) + std::fabs(gRy)) / 2 * G().ArcPreviewFactor);
    ShowStatusText("RX=" + R3(gRx) + " RY=" + R3(gRy));
}

// The first point of the two-point figures (not written); false when the
// input was cancelled.
bool FirstPoint() {
    TPointLoop loop;
    loop.mark = false;
    RunPointLoop(Msg(kMsgFirstPoint), gFirst, loop);
    if (!Accepted()) return false;
    WaitMouseRelease();
    G().inputLine = "";
    return true;
}

}  // namespace

void InputCircleCentreRadius() {
    gCx = G().LastPoint.x;
    gCy = G().LastPoint.y;
    TQ2RRecord cursor{};
    RunPreviewLoop(Msg(kMsgRadius), CircleCentreUpdate, false, cursor);
    ErasePreview();
    if (!Accepted()) return;
    double v[6];
    if (TypedNumbers(v) >= 1) {
        gRx = gRy = v[0];
    } else {
        CircleCentreUpdate(cursor);
    }
    FinishFullEllipse(gCx, gCy, gRx, gRy);
}

void InputCircleDiameter() {
    if (!FirstPoint()) return;
    TQ2RRecord cursor{};
    RunPreviewLoop(Msg(kMsgSecondPoint), CircleDiameterUpdate, false, cursor);
    ErasePreview();
    if (!Accepted()) return;
    CircleDiameterUpdate(EndPoint(cursor));
    FinishFullEllipse(gCx, gCy, gRx, gRy);
}

void InputEllipseCentre() {
    gCx = G().LastPoint.x;
    gCy = G().LastPoint.y;
    TQ2RRecord cursor{};
    RunPreviewLoop(Msg(kMsgEllipse), EllipseCentreUpdate, false, cursor);
    ErasePreview();
    if (!Accepted()) return;
    double v[6];
    if (TypedNumbers(v) == 2) {
        gRx = v[0];
        gRy = v[1];
    } else {
        EllipseCentreUpdate(cursor);
    }
    FinishFullEllipse(gCx, gCy, gRx, gRy);
}

void InputEllipseBox() {
    if (!FirstPoint()) return;
    TQ2RRecord cursor{};
    RunPreviewLoop(Msg(kMsgSecondPoint), EllipseBoxUpdate, false, cursor);
    ErasePreview();
    if (!Accepted()) return;
    EllipseBoxUpdate(EndPoint(cursor));
    FinishFullEllipse(gCx, gCy, gRx, gRy);
}

}  // namespace quor
