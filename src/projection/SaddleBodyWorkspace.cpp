/*
 * Provides the interactive view of the saddle body: menu commands change axis, height and radius
 * fields in the settings, and the sketch over the layout follows. SaddleBodyModule hands the view
 * setup, shading, command, menu and picture functions to the shared module runner. Setting up the
 * view fills the rectangles that sketch and shading read later, so it has to come first. The
 * sketch is drawn in XOR mode, and an edit erases it with the old values before drawing it with
 * the new ones.
 */
#include "projection/SaddleBodyWorkspace.h"

#include <cmath>
#include <string>

#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "projection/ProjectionBodyDisplay.h"
#include "projection/ProjectionWorkspace.h"
#include "projection/RadiusBody.h"
#include "projection/SaddleBody.h"
#include "shell/MenuBar.h"
#include "ui/ArcDialog.h"
#include "ui/NumberFields.h"

namespace quor {

namespace {

constexpr i16 kSaddleSketchColour = 12;
constexpr u16 kSaddleDashDot = 0xF18F, kSaddleDotted = 0x3333;
constexpr f32 kSaddleAxisLimit = 9999.0f;
constexpr i16 kMsgSaddleRadiusCut = 27;

TSketchRect gSaddleWork, gSaddlePanelX, gSaddlePanelY;

void PrepareSaddleInLayout(const TProjectionSettings& s, bool correct, TSaddleBody& b) {
    PrepareSaddleBody(s, correct, LayoutLimits.min.x, LayoutLimits.max.x, LayoutLimits.min.y, LayoutLimits.max.y, b);
}

bool PrepareSaddleForRun(TProjectionSettings& s, bool correct, TBodyCore& core) {
    TSaddleBody b;
    PrepareSaddleInLayout(s, correct, b);
    // A radius cut to 0 adds no depth; the run goes on.
    if (b.radiusCut) ShowErrorNumber(u16(kMsgSaddleRadiusCut));
    core = SaddleBodyCore(s, b);
    return true;
}

// A line along X at y (alongX) or along Y at x over the layout.
void SaddleLine(bool alongX, f64 at) {
    if (alongX) {
        ViewMoveTo(LayoutLimits.min.x, f32(at));
        ViewLineTo(LayoutLimits.max.x, f32(at));
    } else {
        ViewMoveTo(f32(at), LayoutLimits.min.y);
        ViewLineTo(f32(at), LayoutLimits.max.y);
    }
}

// The line style is left at dotted; DrawSaddleSketch puts the solid one back once both bands are
// drawn.
void SaddleAxisAndBand(bool alongX, f64 axis, f64 halfWidth) {
    SetLineStyle(4, kSaddleDashDot, 1);
    SaddleLine(alongX, axis);
    SetLineStyle(4, kSaddleDotted, 1);
    SaddleLine(alongX, axis - halfWidth);
    SaddleLine(alongX, axis + halfWidth);
}

void SetupSaddleView(TProjectionSettings& s) {
    HideMouseCursor();
    LayoutBodyView(gSaddleWork, gSaddlePanelX, gSaddlePanelY);
    DrawSketchPanelX(gSaddlePanelX);
    DrawSketchPanelY(gSaddlePanelY);
    DrawProjectionSource(s.source);
    // This first XOR pass puts the lines on screen that later edits expect to find there and
    // erase.
    DrawSaddleSketch(s, true);
    DrawBodyPicture(SaddleBodyPicture(s));
}

template <typename F>
void ChangeSaddleSketch(TProjectionSettings& s, F change) {
    // The settings must still hold the old values here, because the same lines drawn a second time
    // in XOR mode vanish. Changing a field first would leave the old lines standing and add stray
    // ones.
    DrawSaddleSketch(s, false);
    change();
    DrawSaddleSketch(s, true);
}

// 8731/8734: an axis position.
void InputSaddleAxisPosition(TProjectionSettings& s, i32 field) {
    const f32 before = ProjectionFieldF32(s, field);
    f32 v = before;
    if (!AskReal(MessageText(kMsgSaddleAxisPrompt, -39), v, 3, kSaddleAxisLimit, -kSaddleAxisLimit) || v == before)
        return;
    ChangeSaddleSketch(s, [&s, field, v] { SetProjectionFieldF32(s, field, v); });
}

// 8732/8735: a height parameter within 0.01 - R .. R - 0.01.
void InputSaddleArcHeight(TProjectionSettings& s, i32 heightField, i32 radiusField) {
    const f32 radius = ProjectionFieldF32(s, radiusField), before = ProjectionFieldF32(s, heightField);
    f32 v = before;
    // The limits keep the height smaller in amount than the radius, so a trough's c = R - h stays
    // above 0: a radius of 10 allows -9.99 to 9.99.
    if (!AskReal(MessageText(kMsgSaddleHeightPrompt, -39), v, 3, radius - 0.01f, 0.01f - radius) || v == before)
        return;
    ChangeSaddleSketch(s, [&s, heightField, v] { SetProjectionFieldF32(s, heightField, v); });
}

// 8733/8736: radius and height in the arc dialog.
void InputSaddleArc(TProjectionSettings& s, i32 radiusField, i32 heightField) {
    f32 radius = ProjectionFieldF32(s, radiusField), h = ProjectionFieldF32(s, heightField), extra = -1;
    // The dialog works on local copies, so the settings stay as they were when it returns false.
    // Both fields are stored in a single change, because the erasing pass needs the old radius
    // together with the old height.
    if (!ArcDialog(radius, h, extra)) return;
    ChangeSaddleSketch(s, [&] {
        SetProjectionFieldF32(s, radiusField, radius);
        SetProjectionFieldF32(s, heightField, h);
    });
}

bool SaddleCommand(TProjectionSettings& s, TCommandCode code) {
    switch (code) {
    case 8731: InputSaddleAxisPosition(s, kSaddleAxisAAt); return true;
    case 8732: InputSaddleArcHeight(s, kSaddleHeightAAt, kSaddleRadiusAAt); return true;
    case 8733: InputSaddleArc(s, kSaddleRadiusAAt, kSaddleHeightAAt); return true;
    case 8734: InputSaddleAxisPosition(s, kSaddleAxisBAt); return true;
    case 8735: InputSaddleArcHeight(s, kSaddleHeightBAt, kSaddleRadiusBAt); return true;
    case 8736: InputSaddleArc(s, kSaddleRadiusBAt, kSaddleHeightBAt); return true;
    case 8737:
        ShadeSaddleBody(s);
        // Drawn again after the shading so that the source lies on top of it.
        DrawProjectionSource(s.source);
        return true;
    default: return false;
    }
}

void SaddleMenuValues(const TProjectionSettings& s) {
    SetMenuEntryValue(1, FormatReal(8, 3, ProjectionFieldF32(s, kSaddleAxisAAt)));
    SetMenuEntryValue(2, FormatReal(8, 3, ProjectionFieldF32(s, kSaddleRadiusAAt)));
    SetMenuEntryValue(4, FormatReal(8, 3, ProjectionFieldF32(s, kSaddleAxisBAt)));
    SetMenuEntryValue(5, FormatReal(8, 3, ProjectionFieldF32(s, kSaddleRadiusBAt)));
}

}  // namespace

TBodyModule SaddleBodyFrame() {
    TBodyModule m;
    m.bodyCode = kSaddleBodyCode;
    m.offerToolAngle = true;
    m.vToolBody = 2;
    m.prepare = PrepareSaddleForRun;
    return m;
}

void DrawSaddleSketch(const TProjectionSettings& s, bool panel) {
    const f32 RA = ProjectionFieldF32(s, kSaddleRadiusAAt), RB = ProjectionFieldF32(s, kSaddleRadiusBAt);
    // A radius of 0, below 0 or no number on either cylinder suppresses the whole sketch. The
    // erasing pass takes the same way out with the same values, so drawing and erasing stay in
    // step.
    if (!(RA > 0 && RB > 0)) return;
    HideMouseCursor();
    const f32 hA = ProjectionFieldF32(s, kSaddleHeightAAt), hB = ProjectionFieldF32(s, kSaddleHeightBAt);
    SetDrawMode(kRopXor, kSaddleSketchColour);
    SaddleAxisAndBand(true, ProjectionFieldF32(s, kSaddleAxisAAt), RadiusBandHalfWidth(RA, hA));
    SaddleAxisAndBand(false, ProjectionFieldF32(s, kSaddleAxisBAt), RadiusBandHalfWidth(RB, hB));
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawMode(kRopCopy, kSaddleSketchColour);
    if (!panel) return;
    TSaddleBody b;
    // The corner radius correction is left out, so the sections show the entered shape and not
    // that of a corrected run.
    PrepareSaddleInLayout(s, false, b);
    // Each panel shows one cylinder alone, A over y here and B over x below, not their sum.
    DrawBodySection(gSaddlePanelY, true, [&b](f32, f32 wy) { return SaddleArcDepth(b.hA, b.RA, wy - b.PA); });
    DrawBodySection(gSaddlePanelX, false, [&b](f32 wx, f32) { return SaddleArcDepth(b.hB, b.RB, wx - b.PB); });
}

void ShadeSaddleBody(TProjectionSettings& s) {
    TSaddleBody b;
    PrepareSaddleInLayout(s, false, b);
    // Unlike the side sections, the shading takes the summed depth of both cylinders, with a range
    // worked out over the same layout limits.
    ShadeBodyDepth(gSaddleWork, f32(b.range), [&b](f32 wx, f32 wy) { return SaddleBodyDepth(b, wx, wy); });
}

void SaddleBodyModule(TProjectionSettings& s) {
    TBodyModuleShape shape;
    shape.body = SaddleBodyFrame();
    shape.setupView = SetupSaddleView;
    shape.shade = ShadeSaddleBody;
    shape.command = SaddleCommand;
    shape.menuValues = SaddleMenuValues;
    shape.picture = SaddleBodyPicture;
    RunBodyModule(s, shape);
}

}  // namespace quor
