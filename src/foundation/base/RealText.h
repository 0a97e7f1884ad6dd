// Real numbers as text the way the system writes them everywhere: Pascal's
// Str(x:width:decimals) and the trimmed three-decimal form of FormatReal.
// Kept below the screen so that kernels writing text files share them.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Pascal's Str(x:width:decimals): right-aligned in width columns (a longer
// text stays whole), decimals places.
std::string StrReal(f32 x, i32 width, i32 decimals);
// A 32-bit value in fixed-point notation: decimals places, right-aligned in
// width columns; with decimals >= width the text is trimmed of trailing
// zeros (3 decimals only) and of its leading blanks. Width 8 cuts the text
// to 8 characters. At most 20 characters.
std::string FormatReal(i32 width, i32 decimals, f32 x);

}  // namespace quor
