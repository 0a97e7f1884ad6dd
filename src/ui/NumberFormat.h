// Numbers as the short texts shown and logged everywhere.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// The decimal text of value, right-aligned with blanks to width characters
// (no blanks for width <= 0); at most 20 characters.
std::string IntToText(i32 value, i32 width);
// A 32-bit value in fixed-point notation: decimals places, right-aligned in
// width columns; with decimals >= width the text is trimmed of trailing
// zeros (3 decimals only) and of its leading blanks. At most 20 characters.
std::string FormatReal(i32 width, i32 decimals, f32 x);

}  // namespace quor
