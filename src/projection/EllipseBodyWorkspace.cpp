/*
 * Lets the user set up the ellipse body on screen and starts its projection, through callbacks
 * that the common module runner calls. The values live in the settings record, and the body is
 * prepared from it again for each drawing or run. Outline and centre lines are drawn in XOR, so
 * every change first draws the old sketch again to remove it, then stores the values and draws the
 * new one. Stepper input does this on a working copy of the record and writes to the real one only
 * on acceptance. The view setup must come first, as it sets the rectangles for panels and shading.
 */
#include "projection/EllipseBodyWorkspace.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/MathConstants.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "projection/EllipseBody.h"
#include "projection/ProjectionBodyDisplay.h"
#include "projection/ProjectionWorkspace.h"
#include "shell/MenuBar.h"
#include "ui/ButtonBox.h"
#include "ui/InputLine.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kEllipseSketchColour = 12;
constexpr u16 kEllipseDashDot = 0xF18F;
constexpr i16 kMsgEllipseRadiusCut = 27;
constexpr i32 kEllipseArcPointsMax = 28;

// Set by LayoutBodyView in SetupEllipseView and read by the sketch and the shading.
TSketchRect gEllipseWork, gEllipsePanelX, gEllipsePanelY;

bool PrepareEllipseForRun(TProjectionSettings& s, bool correct, TBodyCore& core) {
    TEllipseBody b;
    if (!PrepareEllipseBody(s, correct, b)) {
        ShowErrorNumber(u16(kMsgEllipseNotDefined));
        return false;
    }
    // Only a notice: the run goes on with the radii already cut to 0.
    if (b.radiusCut) ShowErrorNumber(u16(kMsgEllipseRadiusCut));
    core = EllipseBodyCore(s, b);
    return true;
}

// The outline as a closed polyline from (xc + m / k, yc): the angle step
// 1 / n with n = m pixels / 5, at most 28 a radian.
void DrawSketchEllipse(f64 xc, f64 yc, f64 halfX, f64 halfY) {
    // Keeps the chords near 5 pixels: a half axis of 50 at scale 2 gives n 20 and 126 steps. The
    // lower bounds of 1 here and 8 steps below keep a tiny outline closed.
    const f64 n = std::clamp(halfY * f64(ViewScaleX) / 5.0, 1.0, f64(kEllipseArcPointsMax));
    const i32 steps = std::max(8, i32(std::ceil(kTwoPi * n)));
    ViewMoveTo(f32(xc + halfX), f32(yc));
    for (i32 i = 1; i <= steps; ++i) {
        const f64 a = kTwoPi * f64(i) / f64(steps);
        ViewLineTo(f32(xc + halfX * std::cos(a)), f32(yc + halfY * std::sin(a)));
    }
}

void SetupEllipseView(TProjectionSettings& s) {
    HideMouseCursor();
    LayoutBodyView(gEllipseWork, gEllipsePanelX, gEllipsePanelY);
    DrawSketchPanelX(gEllipsePanelX);
    DrawSketchPanelY(gEllipsePanelY);
    DrawProjectionSource(s.source);
    DrawEllipseSketch(s, true);
    DrawBodyPicture(EllipseBodyPicture(s));
}

// 8741/8742 (the body's centre input): typed or clicked; Esc or the right button keep it.
void InputEllipseBodyCentre(TProjectionSettings& s) {
    TPointInput p{};
    InputPoint(MessageText(kMsgEllipseCentrePrompt, -39), p);
    ClearPromptArea();
    // Any other kind means that no point was given, and the stored centre stays.
    if (p.kind != 10) return;
    const f32 x = p.x, y = p.y;
    if (x == ProjectionFieldF32(s, kEllipseCentreXAt) && y == ProjectionFieldF32(s, kEllipseCentreYAt)) return;
    // The old sketch has to go before the fields change, since it can only be removed with the
    // values it was drawn with.
    DrawEllipseSketch(s, false);
    SetProjectionFieldF32(s, kEllipseCentreXAt, x);
    SetProjectionFieldF32(s, kEllipseCentreYAt, y);
    DrawEllipseSketch(s, true);
}

bool EllipseOnStepper(const TStepperField& f) { return MouseInRect(f.stripMinus) || MouseInRect(f.stripPlus); }

// 8743, 8744, 8746, 8747: kind 0 h, 1 RX, 2 RY, 3 both radii (the value
// RX). Every change of the buttons redraws the sketch; a left click or
// Enter takes the value (a typed number within the limits), a right click
// or Esc keeps the stored ones.
void InputEllipseValue(TProjectionSettings& s, int kind) {
    f32 rx = ProjectionFieldF32(s, kEllipseRadiusXAt), ry = ProjectionFieldF32(s, kEllipseRadiusYAt);
    f32 h = ProjectionFieldF32(s, kEllipseHeightAt);
    // For kind 3 the field shows RX, and RY follows by the same change.
    const f32 start = kind == 0 ? h : kind == 2 ? ry : rx;
    HideMouseCursor();
    TStepperField f;
    f.value = start;
    EllipseStepperLimits(kind, rx, ry, h, f.minimum, f.maximum);
    f.step = StepForMagnitude(start);
    f.decimals = 3;
    StepperValueField(MessageText(kind == 0 ? kMsgEllipseHeightPrompt : kMsgEllipseRadiusPrompt, -39), f);
    // The record as it is now sketched on the screen; each erase uses it and not the stored one.
    TProjectionSettings shown = s;
    auto show = [&](f32 v) {
        f32 x = rx, y = ry, z = h;
        ApplyEllipseStepper(kind, v, x, y, z);
        DrawEllipseSketch(shown, false);
        // Starts from the stored record each time, so steps don't add up. For RX 80 and RY 50 in
        // kind 3, the values 85 and then 90 give RY 55 and then 60.
        shown = s;
        SetProjectionFieldF32(shown, kEllipseRadiusXAt, x);
        SetProjectionFieldF32(shown, kEllipseRadiusYAt, y);
        SetProjectionFieldF32(shown, kEllipseHeightAt, z);
        DrawEllipseSketch(shown, false);
    };
    f32 last = start;
    // Bounded only by the user: every pass waits in the input line.
    for (;;) {
        // Cleared before each pass, so that a code left from the last one can't end the input.
        ButtonCode = 0;
        EditStepperLine(f);
        // While text is being typed the sketch waits; the typed number is read only when the input
        // ends.
        if (f.text.Empty() && f.value != last) {
            last = f.value;
            show(last);
        }
        if (ButtonCode == 0) continue;
        // Without a backend no further input can arrive, so the loop has to end here.
        if (!ActiveBackend()) break;
        // A left click on one of the step strips belongs to the stepping and doesn't accept the
        // value.
        if (f.text.Empty() && ButtonCode == 2 && EllipseOnStepper(f)) continue;
        break;
    }
    // Removes the last trial sketch; the one drawn further down uses the stored record, whether it
    // was changed or not.
    DrawEllipseSketch(shown, false);
    if (ButtonCode == 2 && ActiveBackend()) {
        f32 v = f.value;
        if (!f.text.Empty()) {
            i32 error = 0;
            const f32 typed = EvalNumberExpr(f.text.View(), error);
            // An expression with an error or without a finite result is dropped and the stepper's
            // value is used; a valid one is pulled into the limits.
            if (error == 0 && std::isfinite(typed)) v = std::clamp(typed, f.minimum, f.maximum);
        }
        // Works on the values read at the start, not on the trial ones, so kind 3 moves RY just
        // once.
        ApplyEllipseStepper(kind, v, rx, ry, h);
        SetProjectionFieldF32(s, kEllipseRadiusXAt, rx);
        SetProjectionFieldF32(s, kEllipseRadiusYAt, ry);
        SetProjectionFieldF32(s, kEllipseHeightAt, h);
    }
    DrawEllipseSketch(s, true);
    // Waits so that the click that ended the input isn't taken again as a new one.
    WaitMouseRelease();
    ClearPromptArea();
}

bool EllipseCommand(TProjectionSettings& s, TCommandCode code) {
    switch (code) {
    case 8718: ProjectEllipseSources(s, 0); return true;
    case 8741:
    case 8742: InputEllipseBodyCentre(s); return true;
    case 8743: InputEllipseValue(s, 0); return true;
    case 8744: InputEllipseValue(s, 1); return true;
    case 8746: InputEllipseValue(s, 2); return true;
    case 8747: InputEllipseValue(s, 3); return true;
    case 8745:
        ShadeEllipseBody(s);
        DrawProjectionSource(s.source);
        // Drawn once after the shading, so that the next XOR erase finds the lines it has to
        // remove.
        DrawEllipseSketch(s, true);
        return true;
    default: return false;
    }
}

void EllipseMenuValues(const TProjectionSettings& s) {
    const i32 fields[5] = {kEllipseCentreXAt, kEllipseCentreYAt, kEllipseHeightAt, kEllipseRadiusXAt,
                           kEllipseRadiusYAt};
    for (int k = 0; k < 5; ++k) SetMenuEntryValue(k + 1, FormatReal(8, 3, ProjectionFieldF32(s, fields[k])));
}

void EllipseShadeFromFrame(TProjectionSettings& s) {
    ShadeEllipseBody(s);
    DrawEllipseSketch(s, true);
}

}  // namespace

TBodyModule EllipseBodyFrame() {
    TBodyModule m;
    m.bodyCode = kEllipseBodyCode;
    m.offerToolAngle = false;
    m.toolStep = false;
    m.testBySize = false;
    m.prepare = PrepareEllipseForRun;
    return m;
}

void ProjectEllipseSources(TProjectionSettings& s, u8 mode) {
    // Stops an undefined body before the driver starts; PrepareEllipseForRun tests it again inside
    // the run.
    if (!EllipseBodyDefined(s)) {
        ShowErrorNumber(u16(kMsgEllipseNotDefined));
        return;
    }
    ProjectBodySources(s, mode, EllipseBodyFrame());
}

void DrawEllipseSketch(const TProjectionSettings& s, bool panel) {
    TEllipseBody b;
    // The uncorrected body is sketched, so the outline shows the radii as entered. An undefined
    // body draws nothing, in the erase as in the redraw.
    if (!PrepareEllipseBody(s, false, b)) return;
    HideMouseCursor();
    const f64 m = EllipseOutlineHalfY(b.RY, b.h);
    SetDrawMode(kRopXor, kEllipseSketchColour);
    SetLineStyle(0, 0xFFFF, 1);
    // Dividing by k undoes the squeeze: RX 100, RY 50 and h 10 give m 30 and a half axis of 60
    // along x.
    DrawSketchEllipse(b.xc, b.yc, m / b.k, m);
    SetLineStyle(4, kEllipseDashDot, 1);
    ViewMoveTo(LayoutLimits.min.x, f32(b.yc));
    ViewLineTo(LayoutLimits.max.x, f32(b.yc));
    ViewMoveTo(f32(b.xc), LayoutLimits.min.y);
    ViewLineTo(f32(b.xc), LayoutLimits.max.y);
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawMode(kRopCopy, kEllipseSketchColour);
    if (!panel) return;
    // Each section runs through the centre: here x is held at xc, in the next one y at yc.
    DrawBodySection(gEllipsePanelY, true, [&b](f32, f32 wy) { return EllipseBodyDepth(b, b.xc, wy); });
    DrawBodySection(gEllipsePanelX, false, [&b](f32 wx, f32) { return EllipseBodyDepth(b, wx, b.yc); });
}

void ShadeEllipseBody(TProjectionSettings& s) {
    TEllipseBody b;
    if (!PrepareEllipseBody(s, false, b)) return;
    // The limit, abs(h), is the greatest depth of the uncorrected body, in a trough at its centre
    // and around a dome at the ground.
    ShadeBodyDepth(gEllipseWork, f32(b.limit), [&b](f32 wx, f32 wy) { return EllipseBodyDepth(b, wx, wy); });
}

void EllipseBodyModule(TProjectionSettings& s) {
    TBodyModuleShape shape;
    shape.body = EllipseBodyFrame();
    shape.setupView = SetupEllipseView;
    shape.shade = EllipseShadeFromFrame;
    shape.command = EllipseCommand;
    shape.menuValues = EllipseMenuValues;
    shape.picture = EllipseBodyPicture;
    shape.project = ProjectEllipseSources;
    RunBodyModule(s, shape);
}

}  // namespace quor
