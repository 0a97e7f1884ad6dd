// The spline of the drawing commands: a smooth curve from the last point
// through points clicked one after another, each span sampled into
// CurveSteps line records. The right button, Esc, Ctrl with a click or a
// click on the contour start (which then flashes) ends it at that point;
// ending before three points writes nothing.
#pragma once

namespace quor {

void InputSpline();  // 95, 218

}  // namespace quor
