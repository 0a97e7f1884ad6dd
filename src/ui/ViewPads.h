// Two small own dialogs that steer the graphic view: the zoom pad at the
// right edge under the tool bar (3 x 3 direction buttons and zoom in, zoom
// out, all, normal), and the view rotation dialog of the 3D views (a 3 x 3
// pad turning by 5 degrees, a box preview of the orientation and optional
// display-mode buttons).
#pragma once

#include "platform/Pascal.h"
#include "foundation/screen/ScreenAreas.h"

namespace quor {

// The zoom pad's buttons, numbered as their choices.
enum : i16 {
    kZoomPadUpLeft = 1, kZoomPadUp, kZoomPadUpRight, kZoomPadLeft, kZoomPadNewView, kZoomPadRight,
    kZoomPadDownLeft, kZoomPadDown, kZoomPadDownRight, kZoomPadZoomIn, kZoomPadZoomOut, kZoomPadAll,
    kZoomPadNormal
};

// choice: the button clicked (1..13); 0 for the close button, the right
// button, Esc or N.
void ShowZoomPad(i16& choice);

// Result 2 OK, 3 cancel (Esc button, right button, Esc). The angles (degrees;
// angleXY -89.99..89.99, angleYZ 0..89.99, whole numbers after a turn), the
// display mode (1..4; 0 shows no mode buttons) and the position toggle
// (0..3) change in place.
void ViewRotationDialog(f32& angleXY, f32& angleYZ, i16& displayMode, u8& positionToggle, u8& result);

// The drawing shared by the rotation dialogs of the 3D views.
// Button k (0..8) of the 3 x 3 turning pad; the middle one is the "PosA"
// toggle, its caption in the colour of the option (0..3).
void DrawRotationPadButton(const TButtonRec& r, int k, bool pressed, u8 option);
// Projection-kind button k (0..3: grid, vector, point, surface).
void DrawRotationModeButton(const TButtonRec& r, int k, bool pressed);
// The turn angle at (x, y) and the tilt angle 16 pixels below, one decimal
// and the degree sign.
void DrawRotationReadout(i32 x, i32 y, f32 turn, f32 tilt);
// The shaded plate model (100 x 80 x 28) turned and tilted by the angles,
// on a white field in the rectangle.
void DrawRotationPlate(i32 left, i32 top, i32 right, i32 bottom, f32 turn, f32 tilt);

}  // namespace quor
