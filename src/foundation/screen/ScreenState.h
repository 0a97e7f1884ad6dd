// Screen and view globals shared by the window, the drawing layer and the
// view: the client extent, the graphic view rectangle, what the view shows
// and the cursor circle the view builds at every zoom.
#pragma once

#include "platform/Pascal.h"

namespace quor {

extern i16 ScreenWidth;   // client right (last column)
extern i16 ScreenHeight;  // client bottom (last row)
extern i16 ViewLeft, ViewTop, ViewRight, ViewBottom;
extern u8 ViewKind;       // 254 while nothing is to be redrawn (start-up)
extern u8 RedrawRequest;  // 1: the current command loop must redraw the view
extern i16 CursorRadiusPx;
extern i32 CursorCircle[40][2];
extern i16 PickSquarePx;

void InitScreenState();

}  // namespace quor
