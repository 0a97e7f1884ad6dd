// The working relief as a surface turned about its centre and tilted
// towards the viewer, drawn into a ViewRaster from the back row to the
// front (nearer parts simply drawn over farther ones) in four modes:
// filled quads with their outlines, row lines, row points in height
// colours, and triangles in interpolated height colours. The settings are
// parameter record 5's: tilt (byte 87) and turn (91) in degrees, the
// first-view flag (115), the dialog's option byte (120) and the mode (125).
#pragma once

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kSurfaceModeQuads = 1, kSurfaceModeLines = 2, kSurfaceModePoints = 3, kSurfaceModeColour = 4;

// The view dialog on turn, tilt, mode and option; OK stores them and draws
// the whole relief fitted into the view.
void ReliefSurfaceViewCommand();
// The mode of the record; fit: the whole relief, else a rectangle the user
// picks (none: nothing drawn).
void DrawReliefSurfaceView(bool fit);
// Styles 1 row lines, 2 row points, 3 filled quads; angles in radians.
void DrawReliefRowView(i32 style, bool fit, f64 tilt, f64 turn);
void DrawReliefColourSurface(bool fit, f64 tilt, f64 turn);

}  // namespace quor
