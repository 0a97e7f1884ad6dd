// The point pattern tool ("ORNPKT", op -978, pattern menu item 10):
// ornaments stamped at points the user enters, one of the 57 forms of
// PointPatternForms.h with a size, a base height, a combine mode and, for
// forms 6 to 57, a height profile. Every point is an object of its own whose
// contour is that single point. This file computes one form; the tool,
// its form list and the point input are OrnamentPointsFormMenu.h.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief/CombineMode.h"

namespace quor {

// The work copy of the profile of the form being computed.
constexpr const char* kPointFormProfileFile = "SPVERL.TMP";
// Defaults of a new pattern and the size's limits.
constexpr f32 kPointFormSizeDefault = 10, kPointFormSizeMax = 100;

// Which profile a form uses: none (1..5), the outline profile (6..23), the
// stroke profile (24..57); none for another number.
enum class TPointFormProfile : u8 { None, Outline, Stroke };
TPointFormProfile PointFormProfileOf(i32 form);
// The form's preview in the user's picture archive: "FUP" + three digits +
// ".GIF".
std::string PointFormPicture(i32 form);

// One form at the point: a layer opened, the form rasterised (forms 6 to 57
// with the profile of SPVERL.TMP resampled with scales 1) and closed with
// the mode (kept as ROSICH.TMR). Nothing for a size below 0.01, a value
// that is not a number or a form outside 1..57.
void ComputePointForm(i32 form, f32 x, f32 y, TCombineMode mode, f32 size, f32 baseHeight, u8 progress);

}  // namespace quor
