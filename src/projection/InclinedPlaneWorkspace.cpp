/*
 * Sets up a sloping plane from three points with depths, or from two angles, shows it, and
 * projects onto it through the common body runner. The plane is kept in the settings record: input
 * changes a copy, writes it back and, for points and depths, has the plane computed again before
 * the sections are drawn. Numbered markers stand at the three points and are taken off before
 * shading, a projection or an angle change and drawn again afterwards. The view setup must run
 * first, because it sets the panel rectangles and starts the marker list afresh.
 */
#include "projection/InclinedPlaneWorkspace.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "projection/LayerPlanes.h"
#include "projection/ProjectionBodyDisplay.h"
#include "projection/ProjectionWorkspace.h"
#include "relief/PointMarkerDisplay.h"
#include "shell/MenuBar.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kInclinedMarkerColour = 12, kInclinedMarkerHighlight = 14;
constexpr f32 kInclinedDepthMax = 100.0f;
constexpr f32 kInclinedBelowSurface = -0.01f;
constexpr i16 kInclinedNoSnap = -3;

TSketchRect gInclinedWork, gInclinedPanelX, gInclinedPanelY;

// The correction flag has no effect here. The computation must come first, since the depth
// function is taken from the plane it leaves in the record.
bool PrepareInclinedForRun(TProjectionSettings& s, bool, TBodyCore& core) {
    TPlaneDepth d;
    if (!ComputeInclinedPlane(s, LayoutLimits) || !PlaneDepthOf(InclinedPlaneOf(s), LayoutLimits, d)) {
        ShowErrorNumber(u16(kMsgPlaneNotDefined));
        return false;
    }
    core = PlaneBodyCore(d, kInclinedPlaneCode);
    return true;
}

// Can't compute the plane itself, as the record is const, so it relies on the one stored there.
// Without a usable plane the plain depth setting is returned.
f32 InclinedGraphicStart(const TProjectionSettings& s) {
    TPlaneDepth d;
    if (!PlaneDepthOf(InclinedPlaneOf(s), LayoutLimits, d)) return s.depth;
    bool tooSteep = false;
    const f32 start = SlopeCorrectedStartDepth(s, d, tooSteep);
    if (tooSteep) ShowErrorNumber(u16(kMsgPlaneTooSteep));
    return start;
}

void InclinedRunFinished(const TProjectionSettings&, const TBodyRunState& run) {
    // The small margin lets rounding pass: a lowest value of -0.005 gives no message, -0.02 does.
    if (run.zMin < kInclinedBelowSurface) ShowErrorNumber(u16(kMsgPlaneBelowSurface));
}

void DrawInclinedMarkers(const TProjectionSettings& s) {
    const TLayerPlane p = InclinedPlaneOf(s);
    for (int k = 0; k < 3; ++k) DrawNumberedMarker(p.point[k], kInclinedMarkerColour, i16(k), p.depth[k]);
}

// DrawMarker takes a marker off by its index, so the points themselves aren't needed and may
// already have changed.
void EraseInclinedMarkers() {
    for (int k = 0; k < 3; ++k) DrawMarker(i16(k));
}

// The sections: the right-hand column the depth along Y at the work
// area's right edge filled and at its left edge as an outline, the top
// strip along X at its bottom edge filled and at its top edge as an
// outline; the corner depths shifted so that the smallest is 0.
void DrawPlaneSections(const TProjectionSettings& s) {
    const TLayerPlane p = InclinedPlaneOf(s);
    if (p.defined == 0) {
        // Clears both panels, so that no sections of an earlier plane stay beside an undefined
        // one.
        ClearBodySection(gInclinedPanelX);
        ClearBodySection(gInclinedPanelY);
        return;
    }
    const f64 wx = p.widthChange, wy = p.heightChange;
    // The corners have the depths 0, wx, wy and wx + wy. With wx 10 and wy -4 the lowest is -4,
    // and the corners are shown as 4, 14, 0 and 10.
    const f64 lowest = std::min({0.0, wx, wy, wx + wy});
    const f64 W = f64(LayoutLimits.max.x) - LayoutLimits.min.x, H = f64(LayoutLimits.max.y) - LayoutLimits.min.y;
    auto at = [&](f64 x, f64 y) {
        // A layout without width or height gives 0 instead of a division by 0; the clamp below
        // keeps the edge depth for points outside the area.
        const f64 u = W > 0 ? (x - LayoutLimits.min.x) / W : 0, v = H > 0 ? (y - LayoutLimits.min.y) / H : 0;
        return std::clamp(u, 0.0, 1.0) * wx + std::clamp(v, 0.0, 1.0) * wy - lowest;
    };
    DrawBodySection(gInclinedPanelY, true, [&](f32, f32 y) { return at(LayoutLimits.max.x, y); });
    DrawBodySectionOutline(gInclinedPanelY, true, [&](f32, f32 y) { return at(LayoutLimits.min.x, y); });
    DrawBodySection(gInclinedPanelX, false, [&](f32 x, f32) { return at(x, LayoutLimits.min.y); });
    DrawBodySectionOutline(gInclinedPanelX, false, [&](f32 x, f32) { return at(x, LayoutLimits.max.y); });
}

void SetupInclinedView(TProjectionSettings& s) {
    HideMouseCursor();
    // Empties the marker list before the three markers of this module are entered.
    FreeMarkerList();
    LayoutBodyView(gInclinedWork, gInclinedPanelX, gInclinedPanelY);
    DrawSketchPanelX(gInclinedPanelX);
    DrawSketchPanelY(gInclinedPanelY);
    DrawProjectionSource(s.source);
    // The sections need the slopes that this call stores in the record.
    ComputeInclinedPlane(s, LayoutLimits);
    DrawPlaneSections(s);
    DrawInclinedMarkers(s);
    DrawBodyPicture("ProjBSchraege");
}

// 8711-8713: marker k placed with the mouse or typed coordinates.
void PlaceInclinedPoint(TProjectionSettings& s, int k) {
    TLayerPlane p = InclinedPlaneOf(s);
    TQ2RRecord point = p.point[k];
    const f32 oldX = point.x, oldY = point.y;
    DrawMarker(i16(k));
    PointInputWithZ(point, i16(k), kInclinedNoSnap, p.depth[k]);
    ClearPromptArea();
    // Only a point that was really given and has moved is stored; otherwise plane and sections
    // stay as they are.
    if (point.kind == 10 && (point.x != oldX || point.y != oldY)) {
        p.point[k] = point;
        // The copy has to be written back before the computation, which reads the record.
        SetInclinedPlane(s, p);
        ComputeInclinedPlane(s, LayoutLimits);
        DrawPlaneSections(s);
    }
}

// 8714-8716: the depth of point k typed (0 .. 100).
void TypeInclinedDepth(TProjectionSettings& s, int k) {
    TLayerPlane p = InclinedPlaneOf(s);
    DrawMarker(i16(k));
    // Shows in the highlight colour which point the prompt is asking about.
    DrawNumberedMarker(p.point[k], kInclinedMarkerHighlight, i16(k), p.depth[k]);
    f32 v = p.depth[k];
    const bool typed = AskReal(MessageText(kMsgInclinedDepthPrompt, -39), v, 3, kInclinedDepthMax, 0);
    // Takes the highlighted marker off in either case; the last line draws it in the normal
    // colour, with the new depth if one was typed.
    DrawMarker(i16(k));
    if (typed) {
        p.depth[k] = v;
        SetInclinedPlane(s, p);
        ComputeInclinedPlane(s, LayoutLimits);
        DrawPlaneSections(s);
    }
    DrawNumberedMarker(p.point[k], kInclinedMarkerColour, i16(k), p.depth[k]);
}

// 8720: the plane from a direction and an inclination.
void InclinedPlaneFromAngles(TProjectionSettings& s) {
    f32 a = 0, b = 0, unused = 0;
    u8 result = 0;
    AskFourReals(MessageText(kMsgInclinedAnglesTitle, -39), MessageText(kMsgInclinedDirection, -39), a,
                 MessageText(kMsgInclinedInclination, -39), b, "", unused, "", unused, 2, result);
    if (result == 3) return;
    a = std::clamp(a, -kInclinedDirectionLimit, kInclinedDirectionLimit);
    b = std::clamp(b, -kInclinedInclinationLimit, kInclinedInclinationLimit);
    // Infinite entries have already been brought to the limits, so this stops a NaN before
    // anything is erased or stored.
    if (!std::isfinite(a) || !std::isfinite(b)) return;
    EraseInclinedMarkers();
    TLayerPlane p = InclinedPlaneOf(s);
    // Fills in the points and the slopes from the angles, so no separate computation follows as it
    // does after a point or depth change.
    PlaneFromTwoAngles(p, a, b, LayoutLimits);
    SetInclinedPlane(s, p);
    DrawPlaneSections(s);
    DrawInclinedMarkers(s);
}

bool InclinedCommand(TProjectionSettings& s, TCommandCode code) {
    switch (code) {
    case 8711:
    case 8712:
    case 8713: PlaceInclinedPoint(s, int(code - 8711)); return true;
    case 8714:
    case 8715:
    case 8716: TypeInclinedDepth(s, int(code - 8714)); return true;
    case 8718:
        // The markers are off the screen while the projection runs and come back whatever its
        // outcome.
        EraseInclinedMarkers();
        ProjectInclinedPlaneSources(s, 0);
        DrawInclinedMarkers(s);
        return true;
    case 8720: InclinedPlaneFromAngles(s); return true;
    default: return false;
    }
}

void InclinedMenuValues(const TProjectionSettings& s) {
    const TLayerPlane p = InclinedPlaneOf(s);
    for (int k = 0; k < 3; ++k) {
        const f32 x = p.point[k].x, y = p.point[k].y, z = p.depth[k];
        // Each point uses three of four entries: point 0 has 1 to 3, point 2 has 9 to 11, and
        // entries 4 and 8 are left alone.
        SetMenuEntryValue(4 * k + 1, FormatReal(8, 3, x));
        SetMenuEntryValue(4 * k + 2, FormatReal(8, 3, y));
        SetMenuEntryValue(4 * k + 3, FormatReal(8, 3, z));
    }
}

void InclinedShadeFromFrame(TProjectionSettings& s) {
    EraseInclinedMarkers();
    ShadeInclinedPlane(s);
    DrawInclinedMarkers(s);
}

void InclinedProjectFromFrame(TProjectionSettings& s, u8 mode) {
    EraseInclinedMarkers();
    ProjectInclinedPlaneSources(s, mode);
    DrawInclinedMarkers(s);
}

const char* InclinedPicture(const TProjectionSettings&) { return "ProjBSchraege"; }

}  // namespace

TBodyModule InclinedPlaneFrame() {
    TBodyModule m;
    m.bodyCode = kInclinedPlaneCode;
    m.offerToolAngle = false;
    m.toolStep = false;
    m.testBySize = false;
    m.prepare = PrepareInclinedForRun;
    m.graphicStart = InclinedGraphicStart;
    m.finished = InclinedRunFinished;
    return m;
}

void ProjectInclinedPlaneSources(TProjectionSettings& s, u8 mode) {
    // Refuses an undefined plane before the driver starts; PrepareInclinedForRun computes it again
    // for the run.
    if (!ComputeInclinedPlane(s, LayoutLimits)) {
        ShowErrorNumber(u16(kMsgPlaneNotDefined));
        return;
    }
    ProjectBodySources(s, mode, InclinedPlaneFrame());
}

void ShadeInclinedPlane(TProjectionSettings& s) {
    ComputeInclinedPlane(s, LayoutLimits);
    const TLayerPlane p = InclinedPlaneOf(s);
    const f64 wx = p.widthChange, wy = p.heightChange;
    // Equal depth at all corners leaves no slope to shade.
    if (wx == 0 && wy == 0) return;
    // The lowest corner becomes depth 0. With wx 10 and wy -4, e is -4 and f is 10, so the range
    // is 14 and the corner at the minimum of x and y gets 4.
    const f64 e = std::min({0.0, wx, std::min(wy, 100.0), wx + wy});
    const f64 f = std::max({wx, std::max(wy, -100.0), wx + wy});
    const f64 W = f64(LayoutLimits.max.x) - LayoutLimits.min.x, H = f64(LayoutLimits.max.y) - LayoutLimits.min.y;
    // Comes before the divisions in the lambda, and in this form also turns away NaN.
    if (!(W > 0) || !(H > 0)) return;
    ShadeBodyDepth(gInclinedWork, f32(std::max(f, 0.0) - e), [&](f32 x, f32 y) {
        const f64 u = (x - LayoutLimits.min.x) / W, v = (y - LayoutLimits.min.y) / H;
        return u * wx + v * wy - e;
    });
}

void InclinedPlaneModule(TProjectionSettings& s) {
    TBodyModuleShape shape;
    shape.body = InclinedPlaneFrame();
    shape.setupView = SetupInclinedView;
    shape.shade = InclinedShadeFromFrame;
    shape.command = InclinedCommand;
    shape.menuValues = InclinedMenuValues;
    shape.picture = InclinedPicture;
    shape.project = InclinedProjectFromFrame;
    RunBodyModule(s, shape);
    // Takes the markers off once the runner has returned, so that they don't stay behind on the
    // screen.
    EraseInclinedMarkers();
}

}  // namespace quor
