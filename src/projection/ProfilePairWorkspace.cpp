/*
 * Runs the screen for a body made of two crossing profiles. ProfilePairBodyModule hands the
 * callbacks to RunBodyModule; the setup lays out the rectangles that the sections and the shading
 * draw into. The sections treat each profile alone, while the shading and the projection need both
 * and use the stored combination. The profiles are read from their files at each use, so nothing
 * has to be refreshed after a load.
 */
#include "projection/ProfilePairWorkspace.h"

#include <algorithm>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "projection/PolylineBody.h"
#include "projection/ProfilePairBody.h"
#include "projection/ProjectionBodyDisplay.h"
#include "projection/ProjectionWorkspace.h"
#include "relief/ProfilePaths.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "ui/MenuLists.h"

namespace quor {

namespace {

// Set by SetupProfilePairView and read by the sections and the shading, which therefore need the
// layout first.
TSketchRect gPairWork, gPairPanelX, gPairPanelY;

bool LoadPairInLayout(const TProjectionSettings& s, bool correct, TProfilePairBody& b) {
    return LoadProfilePair(s, correct, LayoutLimits.min.x, LayoutLimits.max.x, LayoutLimits.min.y,
                           LayoutLimits.max.y, b);
}

// Called through the frame for a run; core is written only when both profiles have loaded.
bool PreparePairForRun(TProjectionSettings& s, bool correct, TBodyCore& core) {
    TProfilePairBody b;
    if (!LoadPairInLayout(s, correct, b)) {
        ShowErrorNumber(u16(kMsgPolylineNoProfile));
        return false;
    }
    core = ProfilePairCore(s, b);
    return true;
}

void SetupProfilePairView(TProjectionSettings& s) {
    HideMouseCursor();
    LayoutBodyView(gPairWork, gPairPanelX, gPairPanelY);
    DrawSketchPanelX(gPairPanelX);
    DrawSketchPanelY(gPairPanelY);
    DrawProjectionSource(s.source);
    // Must follow the panel fills, because each section clears and repaints its own panel.
    DrawProfilePair(s);
    DrawBodyPicture(ProfilePairPicture(s));
}

bool ProfilePairCommand(TProjectionSettings& s, TCommandCode code) {
    switch (code) {
    case 8613:
        ShadeProfilePairBody(s);
        DrawProjectionSource(s.source);
        return true;
    case 8616: ChooseProfileCombination(s); return true;
    case 8718: ProjectProfilePairSources(s, 0); return true;
    case 8611:
    case 8612:
        // Code 8611 replaces the x profile and 8612 the y profile. The sections are drawn again
        // only after a successful load.
        if (LoadProfileFile(code == 8611 ? kProjectionResultFile : kProjectionSecondFile)) DrawProfilePair(s);
        return true;
    default: return false;
    }
}

// No entry shows a value.
void ProfilePairMenuValues(const TProjectionSettings&) {}

}  // namespace

TBodyModule ProfilePairFrame() {
    TBodyModule m;
    m.bodyCode = kProfilePairBodyCode;
    m.offerToolAngle = false;
    m.toolStep = false;
    m.testBySize = false;
    m.prepare = PreparePairForRun;
    return m;
}

void DrawProfilePair(const TProjectionSettings&) {
    HideMouseCursor();
    // Each profile from its own top: x across the top strip, y down the
    // right-hand column.
    std::vector<f64> px, py;
    // Either profile is drawn even when the other cannot be loaded; the panel of a missing one is
    // left untouched.
    if (LoadProfilePoints(kProjectionResultFile, 0, px, py)) {
        const f64 top = *std::max_element(py.begin(), py.end());
        DrawBodySection(gPairPanelX, false, [&](f32 wx, f32) { return ProfileDepthBelow(px, py, top, wx); });
    }
    std::vector<f64> qx, qy;
    if (LoadProfilePoints(kProjectionSecondFile, 0, qx, qy)) {
        const f64 top = *std::max_element(qy.begin(), qy.end());
        DrawBodySection(gPairPanelY, true, [&](f32, f32 wy) { return ProfileDepthBelow(qx, qy, top, wy); });
    }
}

void ShadeProfilePairBody(TProjectionSettings& s) {
    TProfilePairBody b;
    if (!LoadPairInLayout(s, false, b)) {
        ShowErrorNumber(u16(kMsgPolylineNoProfile));
        return;
    }
    // The lowest heights give the greatest depths that each profile can reach below the common
    // top.
    const f64 lowX = *std::min_element(b.xpy.begin(), b.xpy.end());
    const f64 lowY = *std::min_element(b.ypy.begin(), b.ypy.end());
    // With T 10 and lowest heights 4 and 7, ADD can reach 6 + 3 = 9 and OR can reach 6. AND uses
    // the same 6 as an upper limit, though its own depths stay at 3 or less here. Two flat
    // profiles of equal height give 0, and 1.0 is passed instead.
    const f64 range = b.combination == kProfilesAdd ? (b.T - lowX) + (b.T - lowY) : b.T - std::min(lowX, lowY);
    ShadeBodyDepth(gPairWork, f32(range > 0 ? range : 1.0),
                   [&b](f32 wx, f32 wy) { return ProfilePairCombined(b, wx, wy); });
}

// Only the stored byte changes here. The sections show each profile by itself and do not depend on
// it; the next shading or projection picks it up.
void ChooseProfileCombination(TProjectionSettings& s) {
    TMenuList list;
    InitMenuList(list);
    i16 mx = 0, my = 0;
    ReadMouse(mx, my);
    list.X = mx;
    list.Y = i16(my - 32);
    list.Title = MessageText(kMsgProfilePairTitle, -39);
    list.Captions[0] = MessageText(kMsgProfilePairOr, -39);
    list.Captions[1] = MessageText(kMsgProfilePairAnd, -39);
    list.Captions[2] = MessageText(kMsgProfilePairAdd, -39);
    // The list counts its entries from 1 and the setting from 0, so AND, stored as 1, goes in as
    // entry 2 and comes back through entry - 1.
    list.Result = i16(ProjectionFieldByte(s, kProfilePairCombinationAt) + 1);
    RunMenuList(list);
    const i16 entry = list.Result;
    // Any result outside the three captions keeps the old combination and clears CamError.
    if (entry < 1 || entry > 3) {
        CamError = 0;
        return;
    }
    SetProjectionFieldByte(s, kProfilePairCombinationAt, u8(entry - 1));
}

// Checks that both profiles load before the run starts. The body is then dropped, and
// PreparePairForRun loads its own with the correction the frame asks for.
void ProjectProfilePairSources(TProjectionSettings& s, u8 mode) {
    TProfilePairBody b;
    if (!LoadPairInLayout(s, false, b)) {
        ShowErrorNumber(u16(kMsgPolylineNoProfile));
        return;
    }
    ProjectBodySources(s, mode, ProfilePairFrame());
}

void ProfilePairBodyModule(TProjectionSettings& s) {
    TBodyModuleShape shape;
    shape.body = ProfilePairFrame();
    shape.setupView = SetupProfilePairView;
    shape.shade = ShadeProfilePairBody;
    shape.command = ProfilePairCommand;
    shape.menuValues = ProfilePairMenuValues;
    shape.picture = ProfilePairPicture;
    shape.project = ProjectProfilePairSources;
    RunBodyModule(s, shape);
}

}  // namespace quor
