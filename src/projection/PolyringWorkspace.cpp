/*
 * Runs the screen for a body whose depth depends on the distance from a centre. PolyringBodyModule
 * gives RunBodyModule a table of callbacks; SetupPolyringView lays out the work and panel
 * rectangles, and the sections and the shading then draw into them. No body is kept between
 * commands: each operation that needs one loads the profile into a local TPolyringBody, so a new
 * profile file or centre takes effect at the next draw. A projection goes through PolyringFrame,
 * whose prepare callback loads the body once more and turns it into the core.
 */
#include "projection/PolyringWorkspace.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "projection/BodyShapeDialog.h"
#include "projection/PolyringBody.h"
#include "projection/ProjectionBodyDisplay.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionWorkspace.h"
#include "relief/PointMarkerDisplay.h"
#include "relief/ProfilePaths.h"
#include "relief/ReliefToolKit.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kRingColour = 12;
constexpr const char* kRingRollTarget = "VekAR1.TMP";

// Written only by SetupPolyringView. The sections and the shading read them, so the view has to be
// laid out before either can draw.
TSketchRect gRingWork, gRingPanelX, gRingPanelY;

bool LoadRingInLayout(const TProjectionSettings& s, bool correct, TPolyringBody& b) {
    return LoadRingProfile(s, correct, LayoutLimits.min.x, LayoutLimits.max.x, LayoutLimits.min.y,
                           LayoutLimits.max.y, b);
}

// The frame's prepare callback. On failure it shows the message and leaves core as it was. With
// correct set the loaded profile may be the offset one, while the sections and the shading load it
// with correct false.
bool PreparePolyringForRun(TProjectionSettings& s, bool correct, TBodyCore& core) {
    TPolyringBody b;
    if (!LoadRingInLayout(s, correct, b)) {
        ShowErrorNumber(u16(kMsgRingNoProfile));
        return false;
    }
    core = PolyringCore(s, b);
    return true;
}

// A section needs a line between at least two points, so a file with a single record counts as no
// profile.
bool RingProfilePresent() { return FileRecordCount(kProjectionResultFile) > 1; }

void DrawRingCentre(const TProjectionSettings& s) {
    TQ2RRecord centre{};
    centre.kind = 10;
    centre.x = ProjectionFieldF32(s, kRingCentreXAt);
    centre.y = ProjectionFieldF32(s, kRingCentreYAt);
    DrawNumberedMarker(centre, kRingColour, -1, 0);
}

// The draw callback of the roll: kind 11 starts a new path, and any other kind draws a line from
// the last point, so the order of the records matters.
void RingRollDraw(const TVectorRecord& r) {
    if (r.kind == 11) ViewMoveTo(r.x, r.y);
    else ViewLineTo(r.x, r.y);
}

// Returns false for a code it does not handle, which tells the caller that the command is still
// open.
bool PolyringCommand(TProjectionSettings& s, TCommandCode code) {
    switch (code) {
    case 8787:
        ShadePolyring(s);
        // The shading fills the whole work rectangle, so the source drawing has to be drawn again
        // on top of it.
        DrawProjectionSource(s.source);
        return true;
    case 8718: ProjectPolyringSources(s, 0); return true;
    case 8781:
        LoadProfileFile(kProjectionResultFile);
        if (RingProfilePresent()) DrawRingSections(s);
        return true;
    case 8782:
        if (FrustumDialog(s)) DrawRingSections(s);
        return true;
    case 8783:
        if (TorusDialog(s)) DrawRingSections(s);
        return true;
    case 8785:
    case 8786: InputRingCentre(s); return true;
    case 8796:
        // The roll reads and replaces the graphic source file, so it is offered only while that
        // source is selected.
        if (s.source == kSourceGraphic) RollOntoPolyring(s);
        else ShowInfo(MessageText(kMsgRingRollWrongSource, -39));
        return true;
    default: return false;
    }
}

void PolyringMenuValues(const TProjectionSettings& s) {
    SetMenuEntryValue(4, FormatReal(8, 3, ProjectionFieldF32(s, kRingCentreXAt)));
    SetMenuEntryValue(5, FormatReal(8, 3, ProjectionFieldF32(s, kRingCentreYAt)));
}

const char* PolyringPicture(const TProjectionSettings&) { return "ProjBRing"; }

}  // namespace

TBodyModule PolyringFrame() {
    TBodyModule m;
    m.bodyCode = kPolyringBodyCode;
    m.offerToolAngle = false;
    m.toolStep = false;
    m.testBySize = false;
    m.prepare = PreparePolyringForRun;
    return m;
}

// The order matters: LayoutBodyView repaints the background and sets the rectangles and the view
// scale, the panels are then filled, and the sections are painted over them. Without a profile the
// hatched panels stay as they are.
void SetupPolyringView(TProjectionSettings& s) {
    HideMouseCursor();
    LayoutBodyView(gRingWork, gRingPanelX, gRingPanelY);
    DrawSketchPanelX(gRingPanelX);
    DrawSketchPanelY(gRingPanelY);
    DrawProjectionSource(s.source);
    DrawRingCentre(s);
    DrawRingSections(s);
    DrawBodyPicture(PolyringPicture(s));
}

void DrawRingSections(const TProjectionSettings& s) {
    if (!RingProfilePresent()) return;
    TPolyringBody b;
    if (!LoadRingInLayout(s, false, b)) return;
    HideMouseCursor();
    // Through the centre: along X in the top strip, along Y in the column.
    DrawBodySection(gRingPanelX, false, [&b](f32 wx, f32) { return RingProfileDepth(b, wx, b.cy); });
    // The coordinate across the cut is replaced by the centre's, so the section passes through the
    // centre wherever the panel lies on the screen.
    DrawBodySection(gRingPanelY, true, [&b](f32, f32 wy) { return RingProfileDepth(b, b.cx, wy); });
}

void InputRingCentre(TProjectionSettings& s) {
    TQ2RRecord point{};
    point.kind = 10;
    point.x = ProjectionFieldF32(s, kRingCentreXAt);
    point.y = ProjectionFieldF32(s, kRingCentreYAt);
    // The input changes point in place, so the old centre is kept here to tell whether it moved.
    const f32 oldX = point.x, oldY = point.y;
    PointInputWithZ(point, 0, -1, 0);
    ClearPromptArea();
    // A changed kind or an unmoved point leaves the settings and the view untouched.
    if (point.kind != 10 || (point.x == oldX && point.y == oldY)) return;
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return;
    SetProjectionFieldF32(s, kRingCentreXAt, point.x);
    SetProjectionFieldF32(s, kRingCentreYAt, point.y);
    // The marker and both sections depend on the centre, so the whole view is drawn again.
    SetupPolyringView(s);
}

void ShadePolyring(TProjectionSettings& s) {
    TPolyringBody b;
    if (!RingProfilePresent() || !LoadRingInLayout(s, false, b)) {
        ShowErrorNumber(u16(kMsgRingNoProfile));
        return;
    }
    // The depth range for the greys: with T 10 and heights 10, 4 and 7, deepest becomes 6. A flat
    // profile gives 0, and 1.0 is passed in its place.
    f64 deepest = 0;
    for (const f64 y : b.py) deepest = std::max(deepest, b.T - y);
    ShadeBodyDepth(gRingWork, f32(deepest > 0 ? deepest : 1.0),
                   [&b](f32 wx, f32 wy) { return RingProfileDepth(b, wx, wy); });
}

// The body loaded here serves only as a check before the run starts; PreparePolyringForRun loads
// it again for the run itself.
void ProjectPolyringSources(TProjectionSettings& s, u8 mode) {
    TPolyringBody b;
    if (!RingProfilePresent() || !LoadRingInLayout(s, false, b)) {
        ShowErrorNumber(u16(kMsgRingNoProfile));
        return;
    }
    ProjectBodySources(s, mode, PolyringFrame());
}

void RollOntoPolyring(TProjectionSettings& s) {
    TPolyringBody b;
    if (!LoadRingInLayout(s, false, b)) {
        ShowInfo(MessageText(kMsgRingNoProfile, -39));
        return;
    }
    f32 radius = ProjectionFieldF32(s, kRingRollRadiusAt), unused = 0;
    u8 result = 0;
    AskFourReals(MessageText(kMsgRingRollTitle, -39), MessageText(kMsgRingRollRadius, -39), radius, "", unused,
                 "", unused, "", unused, 1, result);
    if (result == 3) return;
    // Tested before the clamp, because std::clamp would let a NaN through into the settings.
    if (!std::isfinite(radius)) radius = 0;
    // The profile's distances do not decrease, so the last one is the largest: with a last point
    // at 40, an entry of 55 is stored as 40.
    SetProjectionFieldF32(s, kRingRollRadiusAt, std::clamp(radius, 0.0f, f32(b.px.back())));
    std::vector<TVectorRecord> source;
    if (!ReadRecordFile(kGraphicSourceFile, source)) return;
    HideMouseCursor();
    // RingRollDraw draws while the roll is being worked out, so the mode and colour must be set
    // before the call.
    SetDrawMode(kRopCopy, kRingColour);
    const std::vector<TVectorRecord> rolled =
        RollRecordsOntoRing(source, b.cx, b.cy, b.px, b.py, std::min(s.stepX, s.stepY), RingRollDraw);
    // The drawing is replaced only by a roll written whole.
    if (!WriteRecordFile(kRingRollTarget, rolled.data(), i32(rolled.size()))) return;
    ReplaceFile(kRingRollTarget, kGraphicSourceFile);
}

void PolyringBodyModule(TProjectionSettings& s) {
    TBodyModuleShape shape;
    shape.body = PolyringFrame();
    shape.setupView = SetupPolyringView;
    shape.shade = ShadePolyring;
    shape.command = PolyringCommand;
    shape.menuValues = PolyringMenuValues;
    shape.picture = PolyringPicture;
    shape.project = ProjectPolyringSources;
    RunBodyModule(s, shape);
}

}  // namespace quor
