// The slider window: a real value between two scale ends, set by a click
// on the track, the mouse wheel (steps that follow the range) or typing
// into its value box. Kept within two limits, which may differ from the
// scale ends.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Result 2 (a typed value taken with Enter), 3 (right button, Esc, F1, a
// redraw request, or Esc while typing) or 9 (middle button).
void SliderWindow(i16 x, i16 y, i16 width, i16 height, const std::string& caption, f32& value, f32 low, f32 high,
                  f32 lowerLimit, f32 upperLimit, f32 clickStep, u8& result);
// At the right edge of the screen in the row given by rowOffset below the
// view's top; repeated while the result is above 3.
void SliderDialog(i16 rowOffset, const std::string& caption, f32& value, f32 low, f32 high);
void SliderDialogInt(i16 rowOffset, const std::string& caption, f32& value, f32 low, f32 high);
// One run with its own scale ends and limits.
void SliderDialogEx(i16 rowOffset, const std::string& caption, f32& value, f32 scaleLow, f32 scaleHigh,
                    f32 lowerLimit, f32 upperLimit, u8& result);

// The wheel step of a slider: it follows the rounded range.
f32 SliderWheelStep(f32 low, f32 high);

}  // namespace quor
