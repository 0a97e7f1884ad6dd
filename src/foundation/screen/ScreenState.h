// Screen and view globals shared by the window, the drawing layer and the
// view: the client extent, the graphic view rectangle, what the view shows,
// the cursor circle the view builds at every zoom, which workspace runs and
// whether the view pen must move before its next segment.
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

// Which workspace loop runs (0 drawing, 1 relief, 2 projection, 4 CAM sort).
extern u16 ViewContext;
// 1 while the drawing workspace is the one running (cleared by others).
extern u8 DrawingWorkspaceActive;
// Whether the relief workspace's command loop is running.
extern u8 ReliefWorkspaceActive;
// Kept by the dental workspace: true while its loop or its computation runs.
extern bool DentalWorkspaceActive;
// The edition of the running program: 1, or 25 while the dental module runs.
extern i16 EditionNumber;
// The next segment of the view pen must first move the device pen.
extern bool ViewPenMoved;

void InitScreenState();

}  // namespace quor
