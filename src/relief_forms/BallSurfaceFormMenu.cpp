/*
 * Connects the ball surface to the common relief tool pattern through the descriptor kBfmTool,
 * whose callbacks load, edit, store and compute one set of values. The pattern holds the values as
 * a plain list of numbers; BallSurfaceOf and BallValuesOf convert between that list and
 * TBallSurface, so both must agree on the order of the numbers. A new object first gets its
 * ellipse from the selected contours, then the menu edits work on the list. The outline on screen
 * is drawn with an XOR pen, so BfmDrawn and BfmOn must match what is on screen, or erasing it
 * would draw it instead.
 */
#include "relief_forms/BallSurfaceFormMenu.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "relief/PointMarkerDisplay.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/MenuLists.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kBfmOutlineColour = 85, kBfmMarkerColour = 12, kBfmInputRow = 6, kBfmBaseRow = 12;
constexpr i32 kBfmCrossPixels = 20;

// An index past the end of the list reads as 0, so a short or empty list can be converted and
// captioned without reading out of range.
f32 BfmNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }

// The outline on screen and the values it was drawn with.
TBallSurface BfmDrawn;
// True while the outline of BfmDrawn is on screen. Clear it without drawing only where the screen
// itself has been redrawn or no outline has been drawn yet.
bool BfmOn = false;

// Erases by drawing the same outline a second time, which needs the values last drawn and not the
// current ones. Calling it with nothing shown does nothing.
void BfmHide() {
    if (BfmOn) DrawBallOutline(BfmDrawn.cx, BfmDrawn.cy, BfmDrawn.rx, BfmDrawn.ry, BfmDrawn.h);
    BfmOn = false;
}
// The old outline must go before BfmDrawn is overwritten, since its values are needed to erase it.
void BfmShow(const TBallSurface& s) {
    BfmHide();
    BfmDrawn = s;
    DrawBallOutline(s.cx, s.cy, s.rx, s.ry, s.h);
    BfmOn = true;
}

void BfmDefaults(TReliefToolValues& v) {
    const TBallSurfaceDefaults d = ReadBallSurfaceDefaults();
    TBallSurface s;
    s.h = d.height;
    s.w = d.width;
    s.b = d.baseHeight;
    s.t = d.gradientType;
    s.f = d.flag;
    s.mode = d.mode;
    v = BallValuesOf(s);
}

void BfmRead(i32 n, TReliefToolValues& v) {
    TBallSurface s;
    ReadBallflProps(n, s.h, s.t, s.f, s.w, s.b, s.cx, s.cy, s.rx, s.ry, s.mode);
    // Any byte reads back: the type is one of the menu's before it picks a
    // caption, an icon or a profile.
    s.t = BallGradientType(s.t);
    v = BallValuesOf(s);
}

bool BfmWrite(const std::string& selection, const TReliefToolValues& v) {
    const TBallSurface s = BallSurfaceOf(v);
    return WriteBallflProps(selection, s.h, s.t, s.f, s.w, s.b, s.cx, s.cy, s.rx, s.ry, s.mode);
}

void BfmCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    FillBallSurfaceLayer(BallSurfaceOf(v), layer, rowIndex);
}

// The values the open radius stepper changes.
TReliefToolValues* BfmStepping = nullptr;
std::size_t BfmSteppingIndex = kBallRx;

// Called by the stepper for each trial value. It writes straight into the tool's values so that
// the outline follows, and BfmRadius settles the final number afterwards.
void BfmRadiusPreview(f32 value) {
    if (BfmStepping == nullptr || !std::isfinite(value)) return;
    BfmStepping->numbers[BfmSteppingIndex] = std::clamp(value, kBallRadiusMin, kBallRadiusMax);
    BfmShow(BallSurfaceOf(*BfmStepping));
}

// Serves both radii, k being the index of the number. The preview callback takes only a value, so
// the target is passed through BfmStepping and BfmSteppingIndex, which is why the pointer is set
// just around the dialog.
void BfmRadius(TReliefToolValues& v, std::size_t k) {
    const f32 held = v.numbers[k];
    f32 value = held;
    u8 result = 0;
    BfmStepping = &v;
    BfmSteppingIndex = k;
    StepperDialog(MessageText(kMsgBallRadius, -29) + (k == kBallRx ? " X" : " Y"), kBfmInputRow, value,
                  kBallRadiusMin, kBallRadiusMax, 1.0f, result, BfmRadiusPreview);
    BfmStepping = nullptr;
    // The preview has already overwritten the number, so result 3 or a value that is not finite
    // must put the held one back. The outline is then redrawn for whichever radius remains.
    v.numbers[k] = result != 3 && std::isfinite(value) ? std::clamp(value, kBallRadiusMin, kBallRadiusMax) : held;
    BfmShow(BallSurfaceOf(v));
}

void BfmEdit(TReliefToolValues& v, i32 entry) {
    // The cases below index the numbers directly, so a short list is first filled up with zeros.
    if (v.numbers.size() < kBallNumbers) v.numbers.resize(kBallNumbers, 0.0f);
    TBallSurface s = BallSurfaceOf(v);
    // The entry arrives counted from 0, while the kBallEntry constants count from 1.
    switch (entry + 1) {
    case kBallEntryHeight: {
        f32 h = s.h;
        InputReliefValue(MessageText(kMsgBallHeight, -39), h, kBfmInputRow, false);
        // Keeping the base ellipse under a new height changes the radii too, so the whole list is
        // rebuilt from s and not just the height number.
        BallSetHeight(s, h);
        v = BallValuesOf(s);
        break;
    }
    case kBallEntryType: {
        TGradientType t = s.t;
        GradientTypeMenu(t);
        v.numbers[kBallT] = BallGradientType(t);
        break;
    }
    case kBallEntryWidth: {
        f32 w = s.w;
        u8 result = 0;
        StepperDialog(MessageText(kMsgBallWidth, -39), kBfmInputRow, w, kBallValueMin, kBallValueMax, 0.5f, result);
        if (result != 3 && std::isfinite(w)) s.w = std::clamp(w, kBallValueMin, kBallValueMax);
        // Run even when the stepper's value was not taken; the radii are held above the height
        // here and the list is written back in either case.
        BallRaiseRadii(s);
        v = BallValuesOf(s);
        break;
    }
    case kBallEntryBase: InputReliefHeight(kBfmBaseRow, MessageText(1969, -39), v.numbers[kBallB]); break;
    case kBallEntryCentre: {
        TVectorRecord c = MakeRecord(12, s.cx, s.cy, s.h);
        EditMarkerPoint(c, 0, -2);
        const f32 x = c.x, y = c.y;
        // An unmoved or non-finite point leaves the values and the outline as they are.
        if (std::isfinite(x) && std::isfinite(y) && (x != s.cx || y != s.cy)) {
            s.cx = x;
            s.cy = y;
            v = BallValuesOf(s);
            BfmShow(s);
        }
        break;
    }
    case kBallEntryRadiusX: BfmRadius(v, kBallRx); break;
    case kBallEntryRadiusY: BfmRadius(v, kBallRy); break;
    default: break;
    }
}

std::string BfmValue(i16 caption, f32 value) { return MessageText(caption, -29) + ":" + FormatReal(0, 3, value); }
std::string BfmShowHeight(const TReliefToolValues& v) { return BfmValue(kMsgBallHeight, BfmNumber(v, kBallH)); }
std::string BfmShowType(const TReliefToolValues& v) {
    std::string t;
    GradientTypeCaption(BallGradientType(i32(BfmNumber(v, kBallT))), t);
    return MessageText(kMsgBallEdges, -29) + ":" + t;
}
std::string BfmTypeIcon(const TReliefToolValues& v) {
    std::string t;
    GradientTypeIcon(BallGradientType(i32(BfmNumber(v, kBallT))), t);
    return t;
}
std::string BfmShowWidth(const TReliefToolValues& v) { return BfmValue(kMsgBallWidth, BfmNumber(v, kBallW)); }
std::string BfmShowBase(const TReliefToolValues& v) { return BfmValue(1969, BfmNumber(v, kBallB)); }
std::string BfmShowRx(const TReliefToolValues& v) {
    return MessageText(kMsgBallRadius, -29) + " X:" + FormatReal(0, 3, BfmNumber(v, kBallRx));
}
std::string BfmShowRy(const TReliefToolValues& v) {
    return MessageText(kMsgBallRadius, -29) + " Y:" + FormatReal(0, 3, BfmNumber(v, kBallRy));
}

// The order must follow the kBallEntry constants, because BfmEdit picks its case by position.
// Entries with a shown function build their caption from the current value; the centre has a fixed
// one.
const TReliefParamEntry kBfmEntries[] = {
    {.caption = 0, .icon = "RelSpiegRad", .shown = BfmShowHeight, .edit = BfmEdit},
    {.caption = 0, .icon = "1_LINRADIUS32", .shown = BfmShowType, .edit = BfmEdit, .iconOf = BfmTypeIcon},
    {.caption = 0, .icon = "_RelSpiegelBr", .shown = BfmShowWidth, .edit = BfmEdit},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .shown = BfmShowBase, .edit = BfmEdit},
    {.caption = kMsgBallCentre, .icon = "1_VTRPEINXY32", .edit = BfmEdit},
    {.caption = 0, .icon = "_ElRadiusX", .shown = BfmShowRx, .edit = BfmEdit},
    {.caption = 0, .icon = "_ElRadiusY", .shown = BfmShowRy, .edit = BfmEdit},
};

// A new object: the base ellipse fitted around the contours; contours
// whose extent has no width or height are refused.
bool BfmBegin(TReliefToolValues& v, u8 flag) {
    BfmOn = false;
    // With flag 0 the values are kept as they came and no ellipse is fitted.
    if (flag == 0) return true;
    TBallSurface s = BallSurfaceOf(v);
    std::vector<TVectorRecord> records;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    // The list is cut to the reported count, itself clamped to 0 and the list's size, so that the
    // fit sees just the loaded records.
    records.resize(std::size_t(std::clamp<i32>(count, 0, i32(records.size()))));
    if (!FitBallEllipse(records, extent, s)) {
        ShowError(MessageText(kMsgBallNoArea, -39));
        return false;
    }
    v = BallValuesOf(s);
    return true;
}

void BfmBeforeMenu(const TReliefToolValues& v) {
    const TBallSurface s = BallSurfaceOf(v);
    // The screen is redrawn first and BfmOn cleared after it, so that BfmShow draws the outline
    // afresh without first trying to erase one the redraw has replaced.
    DrawMarker(0);
    RedrawDefault();
    DrawSelectionRed();
    BfmOn = false;
    BfmShow(s);
    DrawNumberedMarker(TQ2RRecord{10, s.cx, s.cy}, kBfmMarkerColour, 0, s.h);
}

void BfmEnd(TReliefToolValues& v, u8, i16 result) {
    BfmHide();
    DrawMarker(0);
    FreeMarkerList();
    // Only a positive result makes these values the defaults of the next new object.
    if (result > 0) WriteBallSurfaceDefaults(BallSurfaceOf(v));
}

const TReliefToolDescriptor kBfmTool = {
    .op = ptBallfl,
    .command = kBallSurfaceCommand,
    .title = kMsgBallTitle,
    .applyIcon = "1_BALLFLAECH32",
    .requiredKinds = kContourClosed,
    .kindsMessage = kMsgBallNoArea,
    .menuRowOffset = 32,
    .entries = kBfmEntries,
    .defaults = BfmDefaults,
    .read = BfmRead,
    .write = BfmWrite,
    .computeLayer = BfmCompute,
    .begin = BfmBegin,
    .end = BfmEnd,
    .beforeMenu = BfmBeforeMenu,
};

}  // namespace

TBallSurface BallSurfaceOf(const TReliefToolValues& v) {
    TBallSurface s;
    // Numbers are stored as f32, so a byte is range checked before the cast: 2.9 gives 2, while
    // -1, 256 and a NaN give the fallback.
    auto byte = [&](std::size_t k, u8 fallback) {
        const f32 x = BfmNumber(v, k);
        return x >= 0 && x <= 255 ? u8(x) : fallback;
    };
    s.h = BfmNumber(v, kBallH);
    s.t = BallGradientType(byte(kBallT, gtRadius));
    s.f = byte(kBallF, 1);
    s.w = BfmNumber(v, kBallW);
    s.b = BfmNumber(v, kBallB);
    s.cx = BfmNumber(v, kBallCx);
    s.cy = BfmNumber(v, kBallCy);
    s.rx = BfmNumber(v, kBallRx);
    s.ry = BfmNumber(v, kBallRy);
    s.mode = v.mode;
    return s;
}

TReliefToolValues BallValuesOf(const TBallSurface& s) {
    TReliefToolValues v;
    v.mode = s.mode;
    // The order is that of the kBallH to kBallRy indexes; a number added or moved here must be
    // changed there and in BallSurfaceOf as well.
    v.numbers = {s.h, f32(s.t), f32(s.f), s.w, s.b, s.cx, s.cy, s.rx, s.ry};
    return v;
}

void DrawBallOutline(f32 cx, f32 cy, f32 rx, f32 ry, f32 h) {
    if (!(rx > 0) || !(ry > 0) || h == 0 || !std::isfinite(h) || !std::isfinite(rx) || !std::isfinite(ry) ||
        !std::isfinite(cx) || !std::isfinite(cy))
        return;
    TBallSurface s;
    s.h = h;
    s.rx = rx;
    s.ry = ry;
    f64 ax = 0, ay = 0;
    // By the formula in the header, RY 5 and h 1 give a half-axis of 3 along y, and RX 10 then
    // gives 6 along x.
    BallBaseAxes(s, ax, ay);
    // About one segment every five pixels of arc, at least one a radian.
    const f64 m = std::clamp(ay * f64(ViewScaleX) / 5.0, 1.0, 28.0);
    const i32 count = i32(std::ceil(2 * std::numbers::pi * m));
    std::vector<gfx::Point> points;
    points.reserve(std::size_t(count + 1));
    for (i32 k = 0; k <= count; ++k) {
        const f64 t = std::min(f64(k) / m, 2 * std::numbers::pi);
        i32 sx = 0, sy = 0;
        WorldToScreen32(f32(cx + std::cos(t) * ax), f32(cy + std::sin(t) * ay), sx, sy);
        points.push_back({sx, sy});
    }
    // Erasing relies on the same points coming out again, so the view must not change between the
    // two calls. The line style and the copy mode are restored at the end for later drawing.
    SetRop(kRopXor);
    SetDrawColor(kBfmOutlineColour);
    GdiPolyline(i32(points.size()), points.data());
    i32 px = 0, py = 0;
    WorldToScreen32(cx, cy, px, py);
    SetLineStyle(4, 0xF18F, 1);
    GdiLine(px - kBfmCrossPixels, py, px + kBfmCrossPixels, py);
    GdiLine(px, py - kBfmCrossPixels, px, py + kBfmCrossPixels);
    SetLineStyle(0, 0xFFFF, 1);
    SetRop(kRopCopy);
}

const TReliefToolDescriptor& BallSurfaceTool() { return kBfmTool; }
void ReliefToolBallSurface(u8 flag) { RunReliefTool(kBfmTool, flag); }
void NewBallSurface() { RunReliefTool(kBfmTool, 1); }
void ReapplyBallSurfaceObject(i32 n) { ReapplyReliefTool(kBfmTool, n); }

}  // namespace quor
