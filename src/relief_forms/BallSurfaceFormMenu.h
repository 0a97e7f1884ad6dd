// The ball surface tool's side menu on the common pattern: the dome height
// (the base ellipse kept), the gradient type and width of the edge
// profile, the base height, the centre moved as a marker and the two radii
// by steppers; the base ellipse and the centre marker stay on screen while
// the menu runs. Command 1811, special forms item 2 and the rebuild entry
// of op -968. The dome itself is BallSurfaceForm.h.
#pragma once

#include "platform/Pascal.h"
#include "relief_forms/BallSurfaceForm.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

// Side-menu entries: 1 h, 2 gradient type, 3 W, 4 B, 5 centre, 6 RX, 7 RY,
// 8 mode, 9 preview, 10 apply.
constexpr i16 kBallEntryHeight = 1, kBallEntryType = 2, kBallEntryWidth = 3, kBallEntryBase = 4,
              kBallEntryCentre = 5, kBallEntryRadiusX = 6, kBallEntryRadiusY = 7, kBallEntryMode = 8,
              kBallEntryPreview = 9, kBallEntryApply = 10;
// Texts of the tool.
constexpr i16 kMsgBallTitle = 3108, kMsgBallHeight = 1954, kMsgBallEdges = 2641, kMsgBallWidth = 3109,
              kMsgBallCentre = 1980, kMsgBallRadius = 3107, kMsgBallNoArea = 1289;
// Numbers of the values.
constexpr std::size_t kBallH = 0, kBallT = 1, kBallF = 2, kBallW = 3, kBallB = 4, kBallCx = 5, kBallCy = 6,
                      kBallRx = 7, kBallRy = 8, kBallNumbers = 9;

TBallSurface BallSurfaceOf(const TReliefToolValues& v);
TReliefToolValues BallValuesOf(const TBallSurface& s);

const TReliefToolDescriptor& BallSurfaceTool();
void ReliefToolBallSurface(u8 flag);
// Command 1811 and special forms item 2: a new ball surface.
void NewBallSurface();
void ReapplyBallSurfaceObject(i32 n);
// The base ellipse of the dome and a dash-dot cross of 20 pixels each way
// at the centre, drawn with the XOR pen (a second call erases it); nothing
// unless RX and RY are above 0 and h is not 0.
void DrawBallOutline(f32 cx, f32 cy, f32 rx, f32 ry, f32 h);

}  // namespace quor
