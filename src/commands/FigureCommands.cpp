#include "commands/FigureCommands.h"

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "commands/ArcCommands.h"
#include "commands/FigureGeometry.h"
#include "commands/GeometryInputCommands.h"
#include "commands/LineGeometry.h"
#include "cycles/ClearingPatternCommand.h"
#include "cycles/SlotCommands.h"
#include "foundation/base/MathConstants.h"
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

constexpr i16 kMsgFigurePoint = 6, kMsgFigureSecondCorner = 7, kMsgSize = 22, kMsgFigureCount = 33,
              kMsgInnerRadius = 60, kMsgOuterRadius = 61, kMsgShapesMenu = 1305;

bool FigureAccepted() { return GeometryState.InputState == kInputAccepted; }
std::string FigureMsg(i16 n) { return MessageText(n, -kMessageTextLength); }
std::string FigureR3(double v) { return FormatReal(0, 3, f32(v)); }

// The first point of rectangles, polygons and stars: typed or the cursor,
// help lines but no catch on the contour start; false when cancelled.
bool FirstFigurePoint(TQ2RRecord& point) {
    TPointLoop loop;
    loop.catchStart = false;
    loop.mark = false;
    RunPointLoop(FigureMsg(kMsgFigurePoint), point, loop);
    return FigureAccepted();
}

// The figure's centre: it becomes LastPoint and gets its marker.
bool CentrePoint(TQ2RRecord& centre) {
    if (!FirstFigurePoint(centre)) return false;
    GeometryState.LastPoint = centre;
    MarkInputPoint(centre);
    return true;
}

// ---- Rectangles ---------------------------------------------------------------------------------

i16 gConstruction = 0;
TQ2RRecord gFigureFirst{};

void RectangleUpdate(const TQ2RRecord& cursor) {
    TQ2RRecord c1{}, c2{};
    RectangleCorners(gConstruction, gFigureFirst, cursor.x, cursor.y, false, c1, c2);
    SetPointBuffer(RectangleRecords(c1, c2));
    const double dx = double(c2.x) - c1.x, dy = double(c2.y) - c1.y;
    ShowStatusText("dx=" + FigureR3(dx) + " dy=" + FigureR3(dy));
}

// ---- Polygons and stars -------------------------------------------------------------------------

i32 gCount = 0;
double gStart = 0, gFigureCx = 0, gFigureCy = 0, gR1 = 0;
i16 gFigureVariant = 1;

// The count and angle typed after the prompt; false when left with Esc or
// the right button.
bool AskCount() {
    GeometryState.inputLine = "";
    WaitMouseRelease();
    for (;;) {
        WaitForTypedNumbers(FigureMsg(kMsgFigureCount));
        if (GeometryState.InputState == kInputCancelled) return false;
        double v[6];
        const i16 n = TypedNumbers(v);
        double angle = 0;
        if (PolygonCountUsable(n, v[0], v[1], gCount, angle)) {
            gStart = angle;  // degrees until the caller turns it
            WaitMouseRelease();
            GeometryState.inputLine = "";
            return true;
        }
    }
}

void PolygonUpdate(const TQ2RRecord& cursor) {
    const double r = std::hypot(double(cursor.x) - gFigureCx, double(cursor.y) - gFigureCy);
    ShowStatusText("R=" + FigureR3(r));
    SetPointBuffer(
        PolygonRecords(gFigureCx, gFigureCy, gCount, gStart, PolygonCornerRadius(gFigureVariant, gCount, r)));
}

void StarCircleUpdate(const TQ2RRecord& cursor) {
    gR1 = std::hypot(double(cursor.x) - gFigureCx, double(cursor.y) - gFigureCy);
    ShowStatusText("R=" + FigureR3(gR1));
    const TQ2RRecord start{11, f32(gFigureCx + gR1), f32(gFigureCy)};
    std::vector<TQ2RRecord> all{start};
    for (const TQ2RRecord& p :
         ArcPreviewPoints(start.x, start.y, gR1 * GeometryState.ArcPreviewFactor, TArc{0, 2 * kPi, gR1, gR1}))
        all.push_back(p);
    SetPointBuffer(all);
}

void StarUpdate(const TQ2RRecord& cursor) {
    const double r2 = std::hypot(double(cursor.x) - gFigureCx, double(cursor.y) - gFigureCy);
    ShowStatusText("R=" + FigureR3(r2));
    SetPointBuffer(StarRecords(gFigureCx, gFigureCy, gCount, gStart, gR1, r2));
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
    gFigureFirst = first;
    GeometryState.inputLine = "";
    WaitMouseRelease();
    ClearKeyBuffer();
    TQ2RRecord cursor{};
    RunPreviewLoop(FigureMsg(construction == 0 || construction == 3 ? kMsgFigureSecondCorner : kMsgSize),
                   RectangleUpdate, false, cursor, u8(1u << 2));
    ErasePreview();
    if (!FigureAccepted()) return;
    double v[6];
    TQ2RRecord c1{}, c2{};
    if (TypedNumbers(v) == 2) RectangleCorners(construction, first, v[0], v[1], true, c1, c2);
    else RectangleCorners(construction, first, cursor.x, cursor.y, false, c1, c2);
    WriteClosedFigure(RectangleRecords(c1, c2));
    GeometryState.LastPoint = TQ2RRecord{11, c1.x, c1.y};
}

void RectangleTwoCorners() { RectangleInput(3); }
void RectangleCentreCorner() { RectangleInput(0); }
void RectangleCentreSize() { RectangleInput(1); }
void RectangleCornerSize() { RectangleInput(2); }

void InputRegularPolygon(i16 variant) {
    TQ2RRecord centre{};
    if (!CentrePoint(centre) || !AskCount()) return;
    gFigureVariant = variant;
    gFigureCx = centre.x;
    gFigureCy = centre.y;
    gStart = PolygonStartAngle(variant, gCount, gStart);
    TQ2RRecord cursor{};
    RunPreviewLoop(FigureMsg(variant <= 2 ? kMsgOuterRadius : kMsgInnerRadius), PolygonUpdate, false, cursor, u8(1u << 1));
    ErasePreview();
    if (!FigureAccepted()) return;
    double r = std::hypot(double(cursor.x) - gFigureCx, double(cursor.y) - gFigureCy);
    TypedRadius(r);
    WriteClosedFigure(PolygonRecords(gFigureCx, gFigureCy, gCount, gStart, PolygonCornerRadius(variant, gCount, r)));
}

void PolygonVariant1() { InputRegularPolygon(1); }
void PolygonVariant2() { InputRegularPolygon(2); }
void PolygonVariant3() { InputRegularPolygon(3); }
void PolygonVariant4() { InputRegularPolygon(4); }

void InputStar() {
    TQ2RRecord centre{};
    if (!CentrePoint(centre) || !AskCount()) return;
    gFigureCx = centre.x;
    gFigureCy = centre.y;
    gStart = gStart * kPi / 180;
    TQ2RRecord cursor{};
    RunPreviewLoop(FigureMsg(kMsgInnerRadius), StarCircleUpdate, false, cursor, u8(1u << 1));
    ErasePreview();
    if (!FigureAccepted()) return;
    if (!TypedRadius(gR1)) StarCircleUpdate(cursor);
    WaitMouseRelease();
    GeometryState.inputLine = "";
    RunPreviewLoop(FigureMsg(kMsgOuterRadius), StarUpdate, false, cursor, u8(1u << 1));
    ErasePreview();
    if (!FigureAccepted()) return;
    double r2 = std::hypot(double(cursor.x) - gFigureCx, double(cursor.y) - gFigureCy);
    TypedRadius(r2);
    WriteClosedFigure(StarRecords(gFigureCx, gFigureCy, gCount, gStart, gR1, r2));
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
    list.Title = FigureMsg(kMsgShapesMenu);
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
    GeometryState.inputLine = "";
    if (r <= 4) InputRegularPolygon(r);
    else if (r == 5) InputStar();
    else if (r == 6) AppendStoredRectangle();
    else {
        // 7-10 the shaped corners, 11 the rhombus, 12 the ellipse.
        std::vector<TVectorRecord> records(kShapeRecordsMax);
        i16 count = 0;
        if (r <= 10) CornerShapeDialog(u8(r - 6), records.data(), count);
        else EllipseRhombusDialog(r == 11 ? 2 : 1, records.data(), count);
        WriteShapeRecords(records, count);
    }
}

void InputSlot() {
    std::vector<TVectorRecord> records(kShapeRecordsMax);
    i16 count = 0;
    SlotMenu(records.data(), count);
    WriteShapeRecords(records, count);
}

void WriteReadyShape(const std::vector<TVectorRecord>& records) {
    if (records.empty() || !AppendTargetRecords(records)) return;
    HideMouseCursor();
    SetDrawMode(kRopCopy, GeometryState.layerColour);
    SetFillStyle(8, GeometryState.layerColour);
    for (const TVectorRecord& r : records) ViewDrawRecord(r);
    CopyPenMode();
    const TVectorRecord& last = records.back();
    GeometryState.LastPoint = TQ2RRecord{last.kind, last.x, last.y};
}

void InputArcSlot(const std::vector<TVectorRecord>& records) { WriteReadyShape(records); }

void WriteShapeRecords(std::vector<TVectorRecord>& records, i16 count) {
    if (count <= 0) return;
    records.resize(std::size_t(count));
    WriteReadyShape(records);
}

}  // namespace quor
