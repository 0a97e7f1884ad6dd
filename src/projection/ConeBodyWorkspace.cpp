/*
 * Fills a table of callbacks for the cone, hands it to the common body module runner, and supplies
 * the drawing, shading, parameter input and projection behind it. The settings record holds the
 * parameters; a cone is worked out from it afresh for each use and not kept. The sketch lines are
 * drawn in XOR, so drawing them a second time with the same values removes them, and a parameter
 * may change only between such an erase and a redraw. The view setup has to run first, because it
 * fills the rectangles that the sketch and the shading draw into.
 */
#include "projection/ConeBodyWorkspace.h"

#include <cmath>

#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "projection/ConeBody.h"
#include "projection/ProjectionBodyDisplay.h"
#include "projection/ProjectionWorkspace.h"
#include "projection/RadiusBody.h"
#include "shell/MenuBar.h"
#include "ui/ArcDialog.h"
#include "ui/NumberFields.h"

namespace quor {

namespace {

constexpr i16 kConeSketchColour = 12;
constexpr u16 kConeDashDot = 0xF18F, kConeDotted = 0x3333;
constexpr f32 kConeAxisLimit = 9999.0f;

// Filled by LayoutBodyView in SetupConeView; DrawConeSketch and ShadeConeBody only read them.
TSketchRect gConeWork, gConePanelX, gConePanelY;

bool PrepareConeInLayout(const TProjectionSettings& s, bool correct, TConeBody& c) {
    return PrepareConeBody(s, correct, LayoutLimits.min.x, LayoutLimits.max.x, LayoutLimits.min.y,
                           LayoutLimits.max.y, c);
}

// A cone that can't be prepared stops the run, while a cut radius is only reported and the core is
// still built from the cut cone.
bool PrepareConeForRun(TProjectionSettings& s, bool correct, TBodyCore& core) {
    TConeBody c;
    if (!PrepareConeInLayout(s, correct, c)) {
        ShowErrorNumber(u16(kMsgConeNotDefined));
        return false;
    }
    if (c.radiusCut) ShowErrorNumber(u16(kMsgConeRadiusCut));
    core = ConeBodyCore(s, c);
    return true;
}

// Falls back to the plain depth setting without a message, since PrepareConeForRun is the one that
// reports an undefined cone.
f32 ConeGraphicStart(const TProjectionSettings& s) {
    TConeBody c;
    if (!PrepareConeInLayout(s, true, c)) return s.depth;
    bool tooDeep = false;
    const f32 start = SetConeStartDepth(s, c, tooDeep);
    if (tooDeep) ShowErrorNumber(u16(kMsgConeRadiusCut));
    return start;
}

// A line from (a0 along, b0 across) to (a1, b1) for the axis direction.
void ConeLine(bool axisX, f32 a0, f32 b0, f32 a1, f32 b1) {
    if (axisX) {
        ViewMoveTo(a0, b0);
        ViewLineTo(a1, b1);
    } else {
        // Along a Y axis the first number of each pair is y, so (0 along, 50 across) becomes x 50,
        // y 0.
        ViewMoveTo(b0, a0);
        ViewLineTo(b1, a1);
    }
}

void SetupConeView(TProjectionSettings& s) {
    HideMouseCursor();
    // The layout comes first: the panels and the end sections of the sketch are drawn into the
    // rectangles it sets.
    LayoutBodyView(gConeWork, gConePanelX, gConePanelY);
    DrawSketchPanelX(gConePanelX);
    DrawSketchPanelY(gConePanelY);
    DrawProjectionSource(s.source);
    DrawConeSketch(s, true);
    DrawBodyPicture(ConeBodyPicture(s));
}

template <typename F>
void ChangeConeSketch(TProjectionSettings& s, F change) {
    // Must run while the record still holds the old values, or the XOR pass would leave the old
    // lines and add new ones. The panel flag is off because the second call draws the sections
    // again.
    DrawConeSketch(s, false);
    change();
    DrawConeSketch(s, true);
}

// 8752: the axis position.
void InputConeAxisPosition(TProjectionSettings& s) {
    const f32 before = ProjectionFieldF32(s, kConeAxisPosAt);
    f32 v = before;
    // An unchanged value returns here too, which saves a needless erase and redraw.
    if (!AskReal(MessageText(kMsgConeAxisPrompt, -39), v, 3, kConeAxisLimit, -kConeAxisLimit) || v == before)
        return;
    ChangeConeSketch(s, [&s, v] { SetProjectionFieldF32(s, kConeAxisPosAt, v); });
}

// 8753/8754: a height parameter within 0.01 - R .. R - 0.01 of its end;
// the other end follows its sign.
void InputConeEndHeight(TProjectionSettings& s, bool first) {
    const f32 radius = ProjectionFieldF32(s, first ? kConeRadius1At : kConeRadius2At);
    const f32 before = ProjectionFieldF32(s, first ? kConeHeight1At : kConeHeight2At);
    f32 v = before;
    if (!AskReal(MessageText(kMsgConeHeightPrompt, -39), v, 3, radius - 0.01f, 0.01f - radius) || v == before)
        return;
    ChangeConeSketch(s, [&s, first, v] { SetConeEndHeight(s, first, v); });
}

// 8755/8756: radius and height of one end in the arc dialog.
void InputConeEndArc(TProjectionSettings& s, bool first) {
    const i32 radiusField = first ? kConeRadius1At : kConeRadius2At;
    const i32 heightField = first ? kConeHeight1At : kConeHeight2At;
    f32 radius = ProjectionFieldF32(s, radiusField), h = ProjectionFieldF32(s, heightField), extra = -1;
    if (!ArcDialog(radius, h, extra)) return;
    // The dialog worked on local copies, so a refusal leaves the record alone. Radius and height
    // are stored together between erase and redraw, so no sketch shows one new and one old value.
    ChangeConeSketch(s, [&] {
        SetProjectionFieldF32(s, radiusField, radius);
        SetProjectionFieldF32(s, heightField, h);
    });
}

bool ConeCommand(TProjectionSettings& s, TCommandCode code) {
    switch (code) {
    case 8757:
        ShadeConeBody(s);
        DrawProjectionSource(s.source);
        return true;
    case 8718:
    case 8759: ProjectConeSources(s, 0); return true;
    case 8751:
        // Byte 1 stands for the X axis and 0 for Y, so the exclusive or with 1 switches between
        // them.
        ChangeConeSketch(s, [&s] { SetProjectionFieldByte(s, kConeAxisAt, ProjectionFieldByte(s, kConeAxisAt) ^ 1); });
        return true;
    case 8752: InputConeAxisPosition(s); return true;
    case 8753: InputConeEndHeight(s, true); return true;
    case 8754: InputConeEndHeight(s, false); return true;
    case 8755: InputConeEndArc(s, true); return true;
    case 8756: InputConeEndArc(s, false); return true;
    default: return false;
    }
}

// The menu entries: 1 P, 2 R1, 3 R2, 4 the axis letter.
void ShowConeMenuValues(const TProjectionSettings& s) {
    SetMenuEntryValue(1, FormatReal(8, 3, ProjectionFieldF32(s, kConeAxisPosAt)));
    SetMenuEntryValue(2, FormatReal(8, 3, ProjectionFieldF32(s, kConeRadius1At)));
    SetMenuEntryValue(3, FormatReal(8, 3, ProjectionFieldF32(s, kConeRadius2At)));
    SetMenuEntryValue(4, ProjectionFieldByte(s, kConeAxisAt) == 1 ? "   X" : "   Y");
}

}  // namespace

TBodyModule ConeBodyFrame() {
    TBodyModule m;
    m.bodyCode = kConeBodyCode;
    m.offerToolAngle = false;
    m.toolStep = false;
    m.testBySize = false;
    m.prepare = PrepareConeForRun;
    m.graphicStart = ConeGraphicStart;
    return m;
}

void DrawConeSketch(const TProjectionSettings& s, bool panel) {
    const f32 R1 = ProjectionFieldF32(s, kConeRadius1At), R2 = ProjectionFieldF32(s, kConeRadius2At);
    // Written as a negation so that a NaN radius is refused as well. Erase and redraw both pass
    // this test, so a sketch that was never drawn is not "erased" onto the screen.
    if (!(R1 > 0 && R2 > 0)) return;
    HideMouseCursor();
    const bool axisX = ProjectionFieldByte(s, kConeAxisAt) == 1;
    const f32 P = ProjectionFieldF32(s, kConeAxisPosAt);
    const f32 w1 = f32(RadiusBandHalfWidth(R1, ProjectionFieldF32(s, kConeHeight1At)));
    const f32 w2 = f32(RadiusBandHalfWidth(R2, ProjectionFieldF32(s, kConeHeight2At)));
    const f32 a0 = axisX ? LayoutLimits.min.x : LayoutLimits.min.y;
    const f32 a1 = axisX ? LayoutLimits.max.x : LayoutLimits.max.y;
    SetDrawMode(kRopXor, kConeSketchColour);
    SetLineStyle(4, kConeDashDot, 1);
    ConeLine(axisX, a0, P, a1, P);
    SetLineStyle(4, kConeDotted, 1);
    // With P 50, w1 10 and w2 20 this edge runs from 40 to 30 and the other one from 60 to 70.
    ConeLine(axisX, a0, P - w1, a1, P - w2);
    ConeLine(axisX, a0, P + w1, a1, P + w2);
    // Puts back the solid line and copy mode, so later drawing doesn't inherit the dots or the
    // XOR.
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawMode(kRopCopy, kConeSketchColour);
    if (!panel) return;
    TConeBody c;
    if (!PrepareConeInLayout(s, false, c)) return;
    // Across an X axis in the right-hand column, across a Y axis in the
    // top strip: the first end hatched, the second end's outline over it.
    const TSketchRect& across = axisX ? gConePanelY : gConePanelX;
    const f64 end0 = c.start, end1 = c.start + c.L;
    // Gives a depth function of two coordinates with the one along the axis fixed at this end, so
    // only the coordinate across it counts. The inner lambda copies the cone and stays valid after
    // sectionAt returns.
    const auto sectionAt = [&c, axisX](f64 along) {
        return [c, axisX, along](f32 wx, f32 wy) {
            return axisX ? ConeBodyDepth(c, along, wy) : ConeBodyDepth(c, wx, along);
        };
    };
    DrawBodySection(across, axisX, sectionAt(end0));
    DrawBodySectionOutline(across, axisX, sectionAt(end1));
}

void ShadeConeBody(TProjectionSettings& s) {
    TConeBody c;
    // An undefined cone leaves the picture as it is, with no message; ProjectConeSources does
    // report it.
    if (!PrepareConeInLayout(s, false, c)) return;
    ShadeBodyDepth(gConeWork, f32(c.M), [&c](f32 wx, f32 wy) { return ConeBodyDepth(c, wx, wy); });
}

void ProjectConeSources(TProjectionSettings& s, u8 mode) {
    TConeBody c;
    // The cone prepared here serves only as a test before the driver starts. The run builds its
    // own through PrepareConeForRun, there with the correction flag it is given.
    if (!PrepareConeInLayout(s, false, c)) {
        ShowErrorNumber(u16(kMsgConeNotDefined));
        return;
    }
    ProjectBodySources(s, mode, ConeBodyFrame());
}

void ConeBodyModule(TProjectionSettings& s) {
    TBodyModuleShape shape;
    shape.body = ConeBodyFrame();
    shape.setupView = SetupConeView;
    shape.shade = ShadeConeBody;
    shape.command = ConeCommand;
    shape.menuValues = ShowConeMenuValues;
    shape.picture = ConeBodyPicture;
    shape.project = ProjectConeSources;
    RunBodyModule(s, shape);
}

}  // namespace quor
