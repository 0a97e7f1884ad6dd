// The screen of the body modules: the view reduced to make room for an X
// cross-section panel above the work area and a Y panel at its right, the
// body picture in the top-right corner and the small 3D view of the
// results drawn there, and the arc points of the panels' sketches.
#pragma once

#include <functional>
#include <vector>

#include "platform/Pascal.h"
#include "platform/Raster.h"
#include "projection/ProjectionSettings.h"

namespace quor {

// A panel in pixels: left, bottom, right, top.
struct TSketchRect {
    i16 left = 0, bottom = 0, right = 0, top = 0;
};

constexpr i32 kBodyPictureSize = 133;
constexpr i32 kBodyPanelGap = 135;

// Paints the view background, fits the layout limits into the view less
// 135 pixels at its top and right, draws the work area's frame and returns
// the work area and the two panels.
void LayoutBodyView(TSketchRect& work, TSketchRect& panelX, TSketchRect& panelY);
// Clips drawing to the rectangle, its origin at the top-left corner.
void SetSketchViewport(const TSketchRect& r);
// The panels: background, a back-diagonal hatch in colour 12 and the three
// edges away from the work area.
void DrawSketchPanelX(const TSketchRect& r);
void DrawSketchPanelY(const TSketchRect& r);
// The body's picture (133 x 133) in the top-right corner, framed.
void DrawBodyPicture(const char* name);
// 8799: the fixed 3D view of the results inside the picture corner.
void ShowResultIn3DCorner(TProjectionSettings& s);
// A body's depth at a world point, for its sections and its preview.
using TSketchDepth = std::function<f64(f32 wx, f32 wy)>;
// The body's section in a panel at the view's scale in both directions:
// in the right-hand column (column) across y with the depth to the right,
// else in the top strip across x with the depth downward; the material
// under the surface hatched in colour 12.
void DrawBodySection(const TSketchRect& panel, bool column, const TSketchDepth& depth);
// The surface line of another section over one drawn (not filled).
void DrawBodySectionOutline(const TSketchRect& panel, bool column, const TSketchDepth& depth);
// A panel emptied and framed (the section along an axis shows nothing).
void ClearBodySection(const TSketchRect& panel);
// The shaded preview: every pixel of the work area in the grey of the
// depth at its world point, the scale set for the depths 0 .. range,
// drawn row by row from the top until a confirmed Esc.
void ShadeBodyDepth(const TSketchRect& work, f32 range, const TSketchDepth& depth);

// Appends an arc starting at (x, y) in pixels: the radius in mm at the
// view's scale, its centre back along the start angle, yFactor +1 or -1;
// about 5 pixels a segment, at most 28 a radian. count gets the points
// appended.
void AppendArcPoints(i32 x, i32 y, std::vector<gfx::Point>& points, f32 radius, f64 start, f64 sweep,
                     i32 yFactor, i32& count);

}  // namespace quor
