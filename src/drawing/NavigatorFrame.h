// The frame of the overview navigator: where it starts, how the keys page
// it through the work area in reading order and how "+" and "-" size it.
// World millimetres; y grows upwards, so the first row is the top one.
#pragma once

#include "platform/Pascal.h"

namespace quor {

struct TNavArea {
    f32 left, bottom, right, top;
};

struct TNavFrame {
    f32 cx, cy, hw, hh;  // centre and half sizes
};

// The view window (x0, y0)-(x1, y1) as the frame, unless it is wider or
// higher than 0.8 of the work area: then the top-left part of 1/2.5 of it.
TNavFrame NavigatorStartFrame(const TNavArea& area, f32 x0, f32 y0, f32 x1, f32 y1);

// Next frame in reading order; past the last row back to the first.
void NavigatorNextFrame(const TNavArea& area, TNavFrame& f);
// The mirror image: before the first frame comes the last.
void NavigatorPrevFrame(const TNavArea& area, TNavFrame& f);
// "+": 1.1 times, each half size at most the work area's size.
void NavigatorGrowFrame(const TNavArea& area, TNavFrame& f);
// "-": 0.9 times, each half size at least 1/40 of the work area's size.
void NavigatorShrinkFrame(const TNavArea& area, TNavFrame& f);

}  // namespace quor
