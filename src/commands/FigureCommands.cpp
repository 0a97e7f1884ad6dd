#include "commands/FigureCommands.h"

#include <cmath>
#include <iterator>
#include <string>

#include "commands/ArcCommands.h"
#include "commands/FigureGeometry.h"
#include "commands/GeometryInputCommands.h"
#include "commands/LineGeometry.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "shell/MainLoop.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kMsgPoint = 6, kMsgSecondCorner = 7, kMsgSize = 22, kMsgCount = 33, kMsgInnerRadius = 60,
              kMsgOuterRadius = 61, kMsgShapesMenu = 1305;
constexpr double kPi = kFigurePi;

TGeometryInputState& G() { return GeometryState; }
bool Accepted() { return G().InputState == kInputAccepted; }
std::string Msg(i16 n) { return MessageText(n, -kMessageTextLength); }
std::string R3(double v) { return FormatReal(0, 3, f32(v)); }

// The first point of rectangles, polygons and stars: typed or the cursor,
// help lines but no catch on the contour start; false when cancelled.
bool FirstFigurePoint(TQ2RRecord& point) {
    TPointLoop loop;
    loop.catchStart = false;
    loop.mark = false;
    RunPointLoop(Msg(kMsgPoint), point, loop);
    return Accepted();
}

// The figure's centre: it becomes LastPoint and gets its marker.
bool CentrePoint(TQ2RRecord& centre) {
    if (!FirstFigurePoint(centre)) return false;
    G().LastPoint = centre;
    MarkInputPoint(centre);
    return true;
}

// ---- Rectangles ---------------------------------------------------------------------------------

i16 gConstruction = 0;
TQ2RRecord gFirst{};

void RectangleUpdate(const TQ2RRecord& cursor) {
    TQ2RRecord c1{}, c2{};
    RectangleCorners(gConstruction, gFirst, cursor.x, cursor.y, false, c1, c2);
    SetPointBuffer(RectangleRecords(c1, c2));
    const double dx = double(c2.x) - c1.x, dy = double(c2.y) - c1.y;
    ShowStatusText("dx=" + R3(dx) + " dy=" + R3(dy));
}

// ---- Polygons and stars -------------------------------------------------------------------------

i32 gCount = 0;
double gStart = 0, gCx = 0, gCy = 0, gR1 = 0;
i16 gVariant = 1;

// The count and angle typed after the prompt; false when left with Esc or
// the right button.
bool AskCount() {
    G().inputLine = "";
    WaitMouseRelease();
    for (;;) {
        WaitForTypedNumbers(Msg(kMsgCount));
        if (G().InputState == kInputCancelled) return false;
        double v[6];
        const i16 n = TypedNumbers(v);
        double angle = 0;
        if (PolygonCountUsable(n, v[0], v[1], gCount, angle)) {
            gStart = angle;  // degrees until the caller turns it
            WaitMouseRelease();
            G().inputLine = "";
            return true;
        }
    }
}

void PolygonUpdate(const TQ2RRecord& cursor) {
    const double r = std::hypot(double(cursor.x) - gCx, double(cursor.y) - gCy);
    ShowStatusText("R=" + R3(r));
    SetPointBuffer(PolygonRecords(gCx, gCy, gCount, gStart, PolygonCornerRadius(gVariant, gCount, r)));
}

void StarCircleUpdate(const TQ2RRecord& cursor) {
    gR1 = std::hypot(double(cursor.x) - gCx, double(cursor.y) - gCy);
    ShowStatusText("R=" + R3(gR1));
    const TQ2RRecord start{11, f32(gCx + gR1), f32(gCy)};
    std::vector<TQ2RRecord> all{start};
    for (const TQ2RRecord& p :
         ArcPreviewPoints(start.x, start.y, gR1 * G().ArcPreviewFactor, TArc{0, 2 * kPi, gR1, gR1}))
        all.push_back(p);
    SetPointBuffer(all);
}

void StarUpdate(const TQ2RRecord& cursor) {
    const double r2 = std::hypot(double(cursor.x) - gCx, double(cursor.y) - gCy);
    ShowStatusText("R=" + R3(r2));
    SetPointBuffer(StarRecords(gCx, gCy, gCount, gStart, gR1, r2));
}

// One typed number, or none.
bool TypedRadius(double& r) {
    double v[6];
    if (TypedNumbers(v) < 1 || !std::isfinite(v[0])) return false;
    r = v[0];
    return true;
}

}  // namespace

void RectangleInput(i16 construction) {
    TQ2RRecord first{};
    const bool centred = construction == 0 || construction == 1;
    if (!(centred ? CentrePoint(first) : FirstFigurePoint(first))) return;
    gConstruction = construction;
    gFirst = first;
    G().inputLine = "";
    WaitMouseRelease();
    ClearKeyBuffer();
    TQ2RRecord cursor{};
    RunPreviewLoop(Msg(construction == 0 || construction == 3 ? kMsgSecondCorner : kMsgSize), RectangleUpdate, false,
                   cursor);
    ErasePreview();
    if (!Accepted()) return;
    double v[6];
    TQ2RRecord c1{}, c2{};
    if (TypedNumbers(v) == 2) RectangleCorners(construction, first, v[0], v[1], true, c1, c2);
    else RectangleCorners(construction, first, cursor.x, cursor.y, false, c1, c2);
    WriteClosedFigure(RectangleRecords(c1, c2));
    G().LastPoint = TQ2RRecord{11, c1.x, c1.y};
}

void RectangleTwoCorners() { RectangleInput(3); }
void RectangleCentreCorner() { RectangleInput(0); }
void RectangleCentreSize() { RectangleInput(1); }
void RectangleCornerSize() { RectangleInput(2); }

void InputRegularPolygon(i16 variant) {
    TQ2RRecord centre{};
    if (!CentrePoint(centre) || !AskCount()) return;
    gVariant = variant;
    gCx = centre.x;
    gCy = centre.y;
    gStart = PolygonStartAngle(variant, gCount, gStart);
    TQ2RRecord cursor{};
    RunPreviewLoop(Msg(variant <= 2 ? kMsgOuterRadius : kMsgInnerRadius), PolygonUpdate, false, cursor);
    ErasePreview();
    if (!Accepted()) return;
    double r = std::hypot(double(cursor.x) - gCx, double(cursor.y) - gCy);
    TypedRadius(r);
    WriteClosedFigure(PolygonRecords(gCx, gCy, gCount, gStart, PolygonCornerRadius(variant, gCount, r)));
}

void PolygonVariant1() { InputRegularPolygon(1); }
void PolygonVariant2() { InputRegularPolygon(2); }
void PolygonVariant3() { InputRegularPolygon(3); }
void PolygonVariant4() { InputRegularPolygon(4); }

void InputStar() {
    TQ2RRecord centre{};
    if (!CentrePoint(centre) || !AskCount()) return;
    gCx = centre.x;
    gCy = centre.y;
    gStart = gStart * kPi / 180;
    TQ2RRecord cursor{};
    RunPreviewLoop(Msg(kMsgInnerRadius), StarCircleUpdate, false, cursor);
    ErasePreview();
    if (!Accepted()) return;
    if (!TypedRadius(gR1)) StarCircleUpdate(cursor);
    WaitMouseRelease();
    G().inputLine = "";
    RunPreviewLoop(Msg(kMsgOuterRadius), StarUpdate, false, cursor);
    ErasePreview();
    if (!Accepted()) return;
    double r2 = std::hypot(double(cursor.x) - gCx, double(cursor.y) - gCy);
    TypedRadius(r2);
    WriteClosedFigure(StarRecords(gCx, gCy, gCount, gStart, gR1, r2));
}

void BuildPolygonShapesMenu(TMenuList& list) {
    struct TEntry {
        i16 message;
        u8 length;  // 0: the menu caption rule
        const char* keyword;
    };
    static constexpr TEntry kEntries[] = {
        {491, 0, "ViEckUmkr"},      {492, 0, "ViGruUmkr"},        {493, 0, "ViEckInkr"},
        {494, 0, "ViGruInkr"},      {495, 0, "Stern"},            {103, 19, "RECHTEMD"},
        {2747, 29, "_REckRAussen"}, {2748, 29, "_REckRInnen"},    {2749, 29, "_RECKSCHRAEGE"},
        {2793, 29, "_RECKINNENECK"}, {2794, 29, "_RERaute"},      {1279, 20, "_REEllipse"},
    };
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.Title = Msg(kMsgShapesMenu);
    for (std::size_t i = 0; i < std::size(kEntries); ++i) {
        const TEntry& e = kEntries[i];
        list.Captions[i] = e.length == 0 ? MenuCaptionText(e.message) : MessageText(e.message, i16(-e.length));
        list.Keywords[i] = e.keyword;
    }
}

void PolygonShapesMenu() {
    TMenuList list;
    BuildPolygonShapesMenu(list);
    RunMenuList(list);
    const i16 r = list.Result;
    if (r < 1 || r > 12) return;
    WaitMouseRelease();
    G().inputLine = "";
    if (r <= 4) InputRegularPolygon(r);
    else if (r == 5) InputStar();
    else CommandNotAvailable();  // the stored rectangle and the ready shapes come with their modules
}

void WriteReadyShape(const std::vector<TVectorRecord>& records) {
    if (records.empty() || !AppendTargetRecords(records)) return;
    HideMouseCursor();
    SetDrawMode(kRopCopy, G().layerColour);
    SetFillStyle(8, G().layerColour);
    for (const TVectorRecord& r : records) ViewDrawRecord(r);
    CopyPenMode();
    const TVectorRecord& last = records.back();
    G().LastPoint = TQ2RRecord{last.kind, last.x, last.y};
}

void InputArcSlot(const std::vector<TVectorRecord>& records) { WriteReadyShape(records); }

}  // namespace quor
