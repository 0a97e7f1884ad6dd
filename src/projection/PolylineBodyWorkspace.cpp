/*
 * Runs the interactive side of the polyline profile body through callbacks that PolylineBodyModule
 * gives to RunBodyModule. Each action loads the profile again from its file and the settings, with
 * the layout limits as bounds, so a changed direction or file takes effect at the next drawing.
 * SetupPolylineView fills the shared rectangles and has to come before the profile or the shading
 * is drawn.
 */
#include "projection/PolylineBodyWorkspace.h"

#include <algorithm>

#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "projection/PolylineBody.h"
#include "relief/ProfilePaths.h"
#include "projection/ProjectionBodyDisplay.h"
#include "projection/ProjectionWorkspace.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"

namespace quor {

namespace {

// The work area and the two side panels; LayoutBodyView sets them.
TSketchRect gPolylineWork, gPolylinePanelX, gPolylinePanelY;

bool LoadPolylineInLayout(const TProjectionSettings& s, bool correct, TPolylineBody& b) {
    return LoadPolylineProfile(s, correct, LayoutLimits.min.x, LayoutLimits.max.x, LayoutLimits.min.y,
                               LayoutLimits.max.y, b);
}

// Repeats the profile check although ProjectPolylineSources has made one: that one tests the plain
// profile, while a corrected run uses the offset, which can fail by itself. On false the core is
// left untouched.
bool PreparePolylineForRun(TProjectionSettings& s, bool correct, TBodyCore& core) {
    TPolylineBody b;
    if (!LoadPolylineInLayout(s, correct, b)) {
        ShowErrorNumber(u16(kMsgPolylineNoProfile));
        return false;
    }
    core = PolylineBodyCore(s, b);
    return true;
}

void SetupPolylineView(TProjectionSettings& s) {
    HideMouseCursor();
    LayoutBodyView(gPolylineWork, gPolylinePanelX, gPolylinePanelY);
    DrawSketchPanelX(gPolylinePanelX);
    DrawSketchPanelY(gPolylinePanelY);
    DrawProjectionSource(s.source);
    DrawPolylineProfile(s);
    DrawBodyPicture(PolylineBodyPicture(s));
}

bool PolylineCommand(TProjectionSettings& s, TCommandCode code) {
    switch (code) {
    case 8765:
        ShadePolylineBody(s);
        // The source paths are drawn again after the shading, which covers the work area.
        DrawProjectionSource(s.source);
        return true;
    case 8718:
    case 8766: ProjectPolylineSources(s, 0); return true;
    case 8764:
        // Flips the direction byte between 0 and 1; the redraw then moves the section to the other
        // panel.
        SetProjectionFieldByte(s, kPolylineDirectionAt, ProjectionFieldByte(s, kPolylineDirectionAt) ^ 1);
        DrawPolylineProfile(s);
        return true;
    case 8761:
        // Redrawn only after a successful load; otherwise the panels keep their section.
        if (LoadProfileFile(kProjectionResultFile)) DrawPolylineProfile(s);
        return true;
    default: return false;
    }
}

void PolylineMenuValues(const TProjectionSettings& s) { SetMenuEntryValue(2, PolylineAxisLetterText(s)); }

}  // namespace

TBodyModule PolylineBodyFrame() {
    TBodyModule m;
    m.bodyCode = kPolylineBodyCode;
    m.offerToolAngle = false;
    m.toolStep = false;
    m.testBySize = false;
    m.prepare = PreparePolylineForRun;
    return m;
}

// Does nothing without a usable profile, so an earlier section stays on the screen. It uses the
// depth without bounds, so the panel shows the profile itself rather than its cut at the layout's
// edge.
void DrawPolylineProfile(const TProjectionSettings& s) {
    TPolylineBody b;
    if (!LoadPolylineInLayout(s, false, b)) return;
    HideMouseCursor();
    // Across the body: the right-hand column for direction X, else the top
    // strip; the other panel is emptied.
    const TSketchRect& across = b.directionX ? gPolylinePanelY : gPolylinePanelX;
    ClearBodySection(b.directionX ? gPolylinePanelX : gPolylinePanelY);
    DrawBodySection(across, b.directionX,
                    [&b](f32 wx, f32 wy) { return PolylineProfileDepth(b, b.directionX ? wy : wx); });
}

void ShadePolylineBody(TProjectionSettings& s) {
    TPolylineBody b;
    if (!LoadPolylineInLayout(s, false, b)) {
        ShowErrorNumber(u16(kMsgPolylineNoProfile));
        return;
    }
    // The range for the shading is the top less the lowest point: heights 12, 5 and 9 give 7. A
    // flat profile gives 0, and 1.0 is used in its place.
    f64 deepest = 0;
    for (const f64 y : b.py) deepest = std::max(deepest, b.T - y);
    ShadeBodyDepth(gPolylineWork, f32(deepest > 0 ? deepest : 1.0),
                   [&b](f32 wx, f32 wy) { return PolylineBodyDepth(b, wx, wy); });
}

// The body loaded here serves only as a test that stops the command before any source is started;
// PreparePolylineForRun loads its own for the run.
void ProjectPolylineSources(TProjectionSettings& s, u8 mode) {
    TPolylineBody b;
    if (!LoadPolylineInLayout(s, false, b)) {
        ShowErrorNumber(u16(kMsgPolylineNoProfile));
        return;
    }
    ProjectBodySources(s, mode, PolylineBodyFrame());
}

void PolylineBodyModule(TProjectionSettings& s) {
    TBodyModuleShape shape;
    shape.body = PolylineBodyFrame();
    shape.setupView = SetupPolylineView;
    shape.shade = ShadePolylineBody;
    shape.command = PolylineCommand;
    shape.menuValues = PolylineMenuValues;
    shape.picture = PolylineBodyPicture;
    // Routes projection through the function that checks the profile first.
    shape.project = ProjectPolylineSources;
    RunBodyModule(s, shape);
}

}  // namespace quor
