/*
 * Runs the radius body's part of the projection workspace. RadiusBodyModule hands the shared body
 * loop a set of callbacks, and these work on one settings record whose axis, radius and height
 * bytes are read afresh for each drawing. SetupRadiusView must come first, since it fills the work
 * and panel rectangles that the cross-section and the shading draw into. The sketch is drawn in
 * XOR, so a parameter may change only between erasing the old lines and drawing the new ones. For
 * a run, the record is turned into the prepared body and then into the core that the projection
 * works with.
 */
#include "projection/RadiusBodyWorkspace.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "projection/ProjectionBodyDisplay.h"
#include "projection/ProjectionWorkspace.h"
#include "projection/RadiusBody.h"
#include "shell/MenuBar.h"
#include "ui/ArcDialog.h"
#include "ui/NumberFields.h"
#include "ui/Palettes.h"

namespace quor {

namespace {

constexpr i16 kSketchColour = 12;
constexpr u16 kSketchDashDot = 0xF18F, kSketchDotted = 0x3333;
constexpr f32 kAxisLimit = 9999.0f;

// Filled by LayoutBodyView in SetupRadiusView; DrawRadiusSection and ShadeRadiusBody read them and
// rely on that having happened.
TSketchRect gWork, gPanelX, gPanelY;

struct TRadiusValues {
    bool axisX;
    f32 radius, h, axisPos;
};

// Only the byte 1 means an X axis; any other value reads as Y.
TRadiusValues ValuesOf(const TProjectionSettings& s) {
    return {ProjectionFieldByte(s, kRadiusAxisAt) == 1, ProjectionFieldF32(s, kRadiusRadiusAt),
            ProjectionFieldF32(s, kRadiusHeightAt), ProjectionFieldF32(s, kRadiusAxisPosAt)};
}

void DrawSketchOf(const TProjectionSettings& s, bool panel) {
    const TRadiusValues v = ValuesOf(s);
    DrawRadiusSketch(v.axisX, panel, v.radius, v.h, v.axisPos);
}

// Refuses the run with a message when the corrected radius is used up, and leaves core untouched
// in that case.
bool PrepareRadiusForRun(TProjectionSettings& s, bool correct, TBodyCore& core) {
    TRadiusBody b;
    if (!PrepareRadiusBody(s, correct, b)) {
        ShowErrorNumber(u16(kMsgRadiusTooSmall));
        return false;
    }
    core = RadiusBodyCore(s, b);
    return true;
}

// The line runs parallel to the axis, through the whole layout: for an X axis it is horizontal at
// y = at, for a Y axis vertical at x = at.
void LineAcross(bool axisX, f64 at) {
    if (axisX) {
        ViewMoveTo(LayoutLimits.min.x, f32(at));
        ViewLineTo(LayoutLimits.max.x, f32(at));
    } else {
        ViewMoveTo(f32(at), LayoutLimits.min.y);
        ViewLineTo(f32(at), LayoutLimits.max.y);
    }
}

// The cross-section across the axis in its panel, at the view's scale in
// both directions: the material under the body surface hatched.
void DrawRadiusSection(bool axisX, f32 radius, f32 h, f32 axisPos) {
    // The section is asked for with loose values, so they go into an empty record first; that way
    // it uses the same constants and depth function as a run, but without the corner correction.
    TProjectionSettings probe{};
    SetProjectionFieldF32(probe, kRadiusRadiusAt, radius);
    SetProjectionFieldF32(probe, kRadiusHeightAt, h);
    SetProjectionFieldF32(probe, kRadiusAxisPosAt, axisPos);
    SetProjectionFieldByte(probe, kRadiusAxisAt, axisX ? 1 : 0);
    TRadiusBody b;
    PrepareRadiusBody(probe, false, b);
    // The panel along the axis shows no section (it may hold the one
    // before the axis was turned).
    ClearBodySection(axisX ? gPanelX : gPanelY);
    // The depth changes only across the axis, so an X axis needs the panel that runs along Y, and
    // a Y axis the other one.
    DrawBodySection(axisX ? gPanelY : gPanelX, axisX, [&b](f32 wx, f32 wy) { return RadiusBodyDepth(b, wx, wy); });
}

// The layout has to come first because it sets the rectangles the later steps draw in. The sketch
// goes over the source, and its lines must stay as drawn until ChangeSketch erases them with the
// same values.
void SetupRadiusView(TProjectionSettings& s) {
    HideMouseCursor();
    LayoutBodyView(gWork, gPanelX, gPanelY);
    DrawSketchPanelX(gPanelX);
    DrawSketchPanelY(gPanelY);
    DrawProjectionSource(s.source);
    DrawSketchOf(s, true);
    DrawBodyPicture(RadiusBodyPicture(s));
}

// A parameter change: the sketch with the old values erased (XOR), the
// change, the sketch with the new values and its cross-section.
template <typename F>
void ChangeSketch(TProjectionSettings& s, F change) {
    // Drawing the same lines a second time in XOR restores the picture beneath, which works only
    // while the record still holds the values last drawn. The panel is left out here, as the
    // second call clears and redraws it.
    DrawSketchOf(s, false);
    change();
    DrawSketchOf(s, true);
}

// The unrolled graphic is drawn as it is produced: kind 11 moves the pen, any other kind draws a
// line to the point. Only a finished unrolling rebuilds the view, because only then has the source
// changed.
void UnrollCommand(TProjectionSettings& s) {
    SetDrawMode(kRopCopy, kSketchColour);
    switch (UnrollForCylinder(s, [](u8 kind, f32 x, f32 y) {
        if (kind == 11) ViewMoveTo(x, y);
        else ViewLineTo(x, y);
    })) {
    case TUnrollResult::NotGraphic: ShowInfo(MessageText(kMsgRadiusUnrollGraphicOnly, -39)); return;
    case TUnrollResult::NoRadius: ShowError(MessageText(kMsgRadiusUnrollNoRadius, -39)); return;
    case TUnrollResult::Failed:
        // A file error has its own box from the command loop.
        if (CamError == 0) ShowError(MessageText(kMsgRadiusUnrollFailed, -39));
        return;
    case TUnrollResult::Done: SetupRadiusView(s); return;
    }
}

bool RadiusCommand(TProjectionSettings& s, TCommandCode code) {
    switch (code) {
    case 8721:
        // The XOR with 1 swaps X and Y as long as the byte holds 0 or 1.
        ChangeSketch(s, [&s] { SetProjectionFieldByte(s, kRadiusAxisAt, ProjectionFieldByte(s, kRadiusAxisAt) ^ 1); });
        return true;
    case 8722: {
        const f32 before = ProjectionFieldF32(s, kRadiusAxisPosAt);
        f32 v = before;
        // A cancelled prompt or an unchanged value leaves the record and the sketch alone.
        if (!AskReal(MessageText(kMsgRadiusAxisPrompt, -39), v, 3, kAxisLimit, -kAxisLimit) || v == before)
            return true;
        ChangeSketch(s, [&s, v] { SetProjectionFieldF32(s, kRadiusAxisPosAt, v); });
        return true;
    }
    case 8724: {
        f32 radius = ProjectionFieldF32(s, kRadiusRadiusAt), h = ProjectionFieldF32(s, kRadiusHeightAt), extra = -1;
        if (!ArcDialog(radius, h, extra)) return true;
        // Both values are stored in one change, so the sketch is erased with the old pair and
        // drawn with the new pair, never with a mixture.
        ChangeSketch(s, [&s, radius, h] {
            SetProjectionFieldF32(s, kRadiusRadiusAt, radius);
            SetProjectionFieldF32(s, kRadiusHeightAt, h);
        });
        return true;
    }
    case 8797: UnrollCommand(s); return true;
    default: return false;
    }
}

void RadiusMenuValues(const TProjectionSettings& s) {
    const TRadiusValues v = ValuesOf(s);
    SetMenuEntryValue(1, FormatReal(8, 3, v.axisPos));
    SetMenuEntryValue(2, FormatReal(8, 3, v.radius));
    SetMenuEntryValue(3, v.axisX ? "   X" : "   Y");
}

}  // namespace

TBodyModule RadiusBodyFrame() {
    TBodyModule m;
    m.bodyCode = kRadiusBodyCode;
    m.offerToolAngle = true;
    m.vToolBody = 1;
    m.prepare = PrepareRadiusForRun;
    return m;
}

// An axis at 50 with a half width of 12 gives lines at 38, 50 and 62. The solid line style and
// copy mode are set again before the section is drawn, so that it and later drawing do not inherit
// XOR or the dotted pattern.
void DrawRadiusSketch(bool axisX, bool panel, f32 radius, f32 h, f32 axisPos) {
    HideMouseCursor();
    const f64 w = RadiusBandHalfWidth(radius, h);
    SetDrawMode(kRopXor, kSketchColour);
    SetLineStyle(4, kSketchDashDot, 1);
    LineAcross(axisX, axisPos);
    SetLineStyle(4, kSketchDotted, 1);
    LineAcross(axisX, axisPos - w);
    LineAcross(axisX, axisPos + w);
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawMode(kRopCopy, kSketchColour);
    if (panel) DrawRadiusSection(axisX, radius, h, axisPos);
}

void ShadeRadiusBody(TProjectionSettings& s) {
    HideMouseCursor();
    TRadiusBody b;
    PrepareRadiusBody(s, false, b);
    const f32 scale = HeightColourScale(0, f32(b.H));
    const i32 levels = PaletteEntryCount;
    const i32 left = gWork.left, right = gWork.right, top = gWork.top, bottom = gWork.bottom;
    // The scaled depth is taken from the palette size and clamped to a byte, which the factor
    // 0x010101 repeats in the three colour channels. With 256 entries, depth 0 gives 256, clamped
    // to 255, and a scaled depth of 56 gives 200, or 0xC8C8C8.
    auto grey = [&](f32 wx, f32 wy) {
        const i32 g = std::clamp(levels - Round(RadiusBodyDepth(b, wx, wy) * scale), 0, 255);
        return g * 0x010101;
    };
    // Along an X axis the depth is constant, so one sample at the left edge serves a whole pixel
    // row. The far edges of the filled rectangle are exclusive, hence the + 1.
    if (b.axisX) {
        for (i32 py = top; py <= bottom; ++py) {
            f32 wx = 0, wy = 0;
            ScreenToWorld(left, py, wx, wy);
            GdiFillRect(left, py, right + 1, py + 1, grey(wx, wy));
        }
    } else {
        // One depth per pixel column.
        for (i32 px = left; px <= right; ++px) {
            f32 wx = 0, wy = 0;
            ScreenToWorld(px, top, wx, wy);
            GdiFillRect(px, top, px + 1, bottom + 1, grey(wx, wy));
        }
    }
}

// A height of exactly 0 counts as a raised segment, as in the record's own definition of h.
const char* RadiusBodyPicture(const TProjectionSettings& s) {
    const TRadiusValues v = ValuesOf(s);
    if (v.axisX) return v.h > 0 ? "ProjBRadXV" : "ProjBRadXE";
    return v.h > 0 ? "ProjBRadYV" : "ProjBRadYE";
}

void RadiusBodyModule(TProjectionSettings& s) {
    TBodyModuleShape shape;
    shape.body = RadiusBodyFrame();
    shape.setupView = SetupRadiusView;
    shape.shade = ShadeRadiusBody;
    shape.command = RadiusCommand;
    shape.menuValues = RadiusMenuValues;
    shape.picture = RadiusBodyPicture;
    RunBodyModule(s, shape);
}

}  // namespace quor
