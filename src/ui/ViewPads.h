// Two small own dialogs that steer the graphic view: the zoom pad at the
// right edge under the tool bar (3 x 3 direction buttons and zoom in, zoom
// out, all, normal), and the view rotation dialog of the 3D views (a 3 x 3
// pad turning by 5 degrees, a box preview of the orientation and optional
// display-mode buttons).
#pragma once

#include "platform/Pascal.h"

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

}  // namespace quor
