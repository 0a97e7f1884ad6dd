/*
 * Runs the interactive side of the polyradius body: PolyRadiusModule hands a set of callbacks to
 * RunBodyModule, which calls back for the view, the shading, the commands and the menu. The state
 * lives in the settings record and the profile file, and each drawing loads the body from them
 * anew. The three rectangles below are shared by the drawing functions and are filled by
 * SetupPolyRadiusView, so the view must be set up before panels or shading are drawn.
 */
#include "projection/PolyRadiusWorkspace.h"

#include <cmath>

#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "projection/PolyRadiusBody.h"
#include "projection/ProjectionBodyDisplay.h"
#include "projection/ProjectionWorkspace.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "ui/NumberFields.h"

namespace quor {

namespace {

constexpr i16 kPolyRadiusColour = 12;
constexpr f32 kPolyRadiusAxisLimit = 9999.0f;

// The work area and the two side panels; LayoutBodyView sets them.
TSketchRect gPolyRadiusWork, gPolyRadiusPanelX, gPolyRadiusPanelY;

// The load result is ignored on purpose of the rule below: with H and the radius both 0, trough
// and raised body alike give depth 0, so the run can go ahead and true is returned in either case.
bool PreparePolyRadiusForRun(TProjectionSettings& s, bool correct, TBodyCore& core) {
    TPolyRadiusBody b;
    // Without a usable profile the radius is 0 everywhere.
    LoadRadiusProfile(s, correct, b);
    core = PolyRadiusCore(s, b);
    return true;
}

// Works on the uncorrected profile (correct is false), so the panels show the body itself and not
// the corner radius offset. Without a profile both panels are emptied, which removes a section
// drawn earlier.
void DrawPolyRadiusPanels(const TProjectionSettings& s) {
    TPolyRadiusBody b;
    if (!LoadRadiusProfile(s, false, b)) {
        ClearBodySection(gPolyRadiusPanelX);
        ClearBodySection(gPolyRadiusPanelY);
        return;
    }
    // Along the axis (the top strip for an X axis): the profile.
    const TSketchRect& along = b.axisX ? gPolyRadiusPanelX : gPolyRadiusPanelY;
    DrawBodySection(along, !b.axisX, [&b](f32 wx, f32 wy) { return ProfileRadiusAt(b, b.axisX ? wx : wy); });
    // Across it: the widest section, as deep (or as high) as it is wide.
    const TSketchRect& across = b.axisX ? gPolyRadiusPanelY : gPolyRadiusPanelX;
    // Uses H as the radius, whatever place it occurs at. With H = 10 and a distance of 6 the root
    // is 8: a trough shows depth 8, a raised body 10 - 8 = 2.
    DrawBodySection(across, b.axisX, [&b](f32 wx, f32 wy) {
        const f64 d = b.axisX ? wy - b.axisPos : wx - b.axisPos, H = b.H;
        const f64 s = std::fabs(d) < H ? std::sqrt(H * H - d * d) : 0.0;
        return b.trough ? s : H - s;
    });
}

void SetupPolyRadiusView(TProjectionSettings& s) {
    HideMouseCursor();
    // The layout comes first because the panel, outline and section drawing below depend on it.
    LayoutBodyView(gPolyRadiusWork, gPolyRadiusPanelX, gPolyRadiusPanelY);
    DrawSketchPanelX(gPolyRadiusPanelX);
    DrawSketchPanelY(gPolyRadiusPanelY);
    DrawProjectionSource(s.source);
    DrawPolyRadiusOutline(s, false);
    DrawPolyRadiusPanels(s);
    DrawBodyPicture(PolyRadiusPicture(s));
}

// Redraws around a change of the settings. The outline is computed from the settings each time, so
// it has to be erased while they still hold the old values; after the change the XOR pass would
// trace other lines and leave the old ones standing.
template <typename F>
void ChangePolyRadius(TProjectionSettings& s, F change) {
    DrawPolyRadiusOutline(s, true);
    change();
    DrawPolyRadiusOutline(s, false);
    DrawPolyRadiusPanels(s);
}

// Returns true for a code handled here, even when the user cancels, and false for a code it does
// not know.
bool PolyRadiusCommand(TProjectionSettings& s, TCommandCode code) {
    switch (code) {
    case 8718: ProjectBodySources(s, 0, PolyRadiusFrame()); return true;
    case 8721:
        ChangePolyRadius(s, [&s] {
            SetProjectionFieldByte(s, kPolyRadiusAxisAt, ProjectionFieldByte(s, kPolyRadiusAxisAt) ^ 1);
        });
        return true;
    case 8722: {
        const f32 before = ProjectionFieldF32(s, kPolyRadiusAxisPosAt);
        f32 v = before;
        // A cancelled or unchanged entry leaves the settings and the screen as they are.
        if (!AskReal(MessageText(kMsgPolyRadiusAxisPrompt, -39), v, 3, kPolyRadiusAxisLimit, -kPolyRadiusAxisLimit) ||
            v == before)
            return true;
        ChangePolyRadius(s, [&s, v] { SetProjectionFieldF32(s, kPolyRadiusAxisPosAt, v); });
        return true;
    }
    // The outline depends on the axis and the radii but not on the sign, so redrawing the panels
    // is enough.
    case 8727:
        SetProjectionFieldByte(s, kPolyRadiusSignAt, ProjectionFieldByte(s, kPolyRadiusSignAt) == 1 ? 0 : 1);
        DrawPolyRadiusPanels(s);
        return true;
    case 8761:
        // Erased before the load, while the profile file still holds the points the outline was
        // drawn from.
        DrawPolyRadiusOutline(s, true);
        LoadProfileFile(kPolyRadiusProfileFile);
        SetupPolyRadiusView(s);
        return true;
    default: return false;
    }
}

void PolyRadiusMenuValues(const TProjectionSettings& s) {
    SetMenuEntryValue(2, FormatReal(8, 3, ProjectionFieldF32(s, kPolyRadiusAxisPosAt)));
    SetMenuEntryValue(3, ProjectionFieldByte(s, kPolyRadiusSignAt) == 1 ? "   +" : "   -");
    SetMenuEntryValue(4, ProjectionFieldByte(s, kPolyRadiusAxisAt) == 1 ? "   X" : "   Y");
}

}  // namespace

TBodyModule PolyRadiusFrame() {
    TBodyModule m;
    m.bodyCode = kPolyRadiusBodyCode;
    m.offerToolAngle = false;
    m.toolStep = false;
    m.testBySize = false;
    m.prepare = PreparePolyRadiusForRun;
    return m;
}

// Erasing retraces the lines only if the profile file and the axis fields are the same as when
// they were drawn. With the axis at 50 and a radius of 10 the two lines pass through 60 and 40.
void DrawPolyRadiusOutline(const TProjectionSettings& s, bool erase) {
    TPolyRadiusBody b;
    if (!LoadRadiusProfile(s, false, b)) return;
    HideMouseCursor();
    SetDrawMode(erase ? kRopXor : kRopCopy, kPolyRadiusColour);
    for (const f64 side : {1.0, -1.0}) {
        for (std::size_t k = 0; k < b.px.size(); ++k) {
            const f32 along = f32(b.px[k]), across = f32(b.axisPos + side * b.py[k]);
            const f32 x = b.axisX ? along : across, y = b.axisX ? across : along;
            // Each side starts with a move, so the two polylines are not joined.
            if (k == 0) ViewMoveTo(x, y);
            else ViewLineTo(x, y);
        }
    }
    // Back to copy mode, so that drawing after an erase is not done in XOR.
    SetDrawMode(kRopCopy, kPolyRadiusColour);
}

void ShadePolyRadiusBody(TProjectionSettings& s) {
    TPolyRadiusBody b;
    LoadRadiusProfile(s, false, b);
    // Depths run from 0 to H; without a profile H is 0 and 1.0 stands in as the range.
    ShadeBodyDepth(gPolyRadiusWork, f32(b.H > 0 ? b.H : 1.0),
                   [&b](f32 wx, f32 wy) { return PolyRadiusBodyDepth(b, wx, wy); });
    DrawPolyRadiusOutline(s, false);
}

void PolyRadiusModule(TProjectionSettings& s) {
    TBodyModuleShape shape;
    shape.body = PolyRadiusFrame();
    shape.setupView = SetupPolyRadiusView;
    shape.shade = ShadePolyRadiusBody;
    shape.command = PolyRadiusCommand;
    shape.menuValues = PolyRadiusMenuValues;
    shape.picture = PolyRadiusPicture;
    RunBodyModule(s, shape);
}

}  // namespace quor
