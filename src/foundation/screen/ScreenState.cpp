/*
 * Defines the shared screen and view state; InitScreenState sets each variable to the same value
 * as its definition, so the two lists must be changed together.
 */
#include "foundation/screen/ScreenState.h"

#include <cstring>

namespace quor {

i16 ScreenWidth = 0;
i16 ScreenHeight = 0;
i16 ViewLeft = 0, ViewTop = 0, ViewRight = 0, ViewBottom = 0;
u8 ViewKind = 254;
u8 RedrawRequest = 0;
i16 CursorRadiusPx = 0;
i32 CursorCircle[40][2] = {};
i16 PickSquarePx = 0;
u16 ViewContext = 0;
u8 DrawingWorkspaceActive = 0;
u8 ReliefWorkspaceActive = 0;
bool DentalWorkspaceActive = false;
i16 EditionNumber = 1;
// Starts true so that the first segment drawn moves the device pen to its own start.
bool ViewPenMoved = true;

void InitScreenState() {
    ScreenWidth = ScreenHeight = 0;
    ViewLeft = ViewTop = ViewRight = ViewBottom = 0;
    ViewKind = 254;
    RedrawRequest = 0;
    CursorRadiusPx = 0;
    std::memset(CursorCircle, 0, sizeof CursorCircle);
    PickSquarePx = 0;
    ViewContext = 0;
    DrawingWorkspaceActive = 0;
    ReliefWorkspaceActive = 0;
    DentalWorkspaceActive = false;
    EditionNumber = 1;
    ViewPenMoved = true;
}

}  // namespace quor
