// The values of a text line that the property steppers edit: per code its
// field, range, step and the width mode set first, and the rules that keep
// every stepped or typed value one the store keeps as it is (heights from
// 0.01, width factors and widths of magnitude 0.01 or more, arc radii 0 or
// of magnitude 1 or more).
#pragma once

#include "fonts/TextStore.h"
#include "platform/Pascal.h"

namespace quor {

// Stepper codes: 10 width factor, 11 line width, 12 spacing, 14 arc
// radius, 15 height, 16 slant, 17 angle, 18 width factor in mode 'T', 19
// line width in mode 'T', 20 arc width in degrees.
struct TLineValueSpec {
    u8 code = 0;
    i16 entry = 0;        // menu entry of set 20 whose caption names the stepper
    f32 minimum = 0, maximum = 0;
    char widthMode = 0;   // set first (0: none)
    const char* unit = "";  // appended to the caption
};

constexpr f32 kMinLineHeight = 0.01f;
constexpr f32 kMinWidthMagnitude = 0.01f;
constexpr f32 kMinArcRadius = 1.0f;

// False for codes the stepper does not edit. The stepper limits code 18 by
// MaxWidthFactor; the range filled in here gives it 100.
bool LineValueSpecOf(u8 code, TLineValueSpec& spec);
// The step for a value of the code (by the magnitude when the stepper opens).
f32 LineValueStep(u8 code, f32 value);
// The field of the code as the stepper shows it (code 20: the arc angle in
// degrees of the line width on the radius).
f32 LineValueOf(const TTextLine& line, u8 code);
void SetLineValue(TTextLine& line, u8 code, f32 value);
// A stepped value made valid: a step that reaches or crosses 0 lands on
// the old value with the other sign (radius: 0 from a radius of 1 or more,
// 1 with the step's sign from 0); heights stay at 0.01 or more.
f32 ValidSteppedValue(const TTextLine& line, u8 code, f32 old, f32 value);
// A typed value made valid: clamped to the range, small magnitudes raised
// to the least valid one with their sign (radius: below 0.5 becomes 0,
// else at least 1).
f32 ValidTypedValue(const TTextLine& line, u8 code, f32 value, f32 minimum, f32 maximum);
// The upper limit of the width factor in mode 'T': the factor at which the
// line reaches its line width.
f32 MaxWidthFactor(const TTextBlockHeader& header, const TTextLine& line);

}  // namespace quor
