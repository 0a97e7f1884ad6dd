// Number and coordinate words of the NC output: the number format of each
// dialect, the output resolution, the X and Y words with their axis swaps
// and rotary substitutions, the modal move words of a block, the angle
// words and two small words riding on a coordinate.
#pragma once

#include <string>

#include "nc/NcContext.h"

namespace quor {

// Longest formatted number and longest move words of one block.
constexpr int kNcNumberMax = 12;
constexpr int kNcMoveWordsMax = 40;

// The number in the dialect's format, no letter.
std::string FormatNcCoordinate(double value, const TNcExportContext& ctx);
std::string FormatNcCoordinateNeg(double value, const TNcExportContext& ctx);
// value rounded to an integer (ties to even), plain decimal, <= 15 characters.
std::string FormatNcInteger(double value);
// n right-aligned in width characters, leading blanks turned into zeros.
// Tool numbers reach 65535 and more, so n is not cut to 16 bits.
std::string FormatZeroPadded(i32 n, int width);
// value with three decimals, trailing zeros dropped and the point too when
// all three are zero (1.5, 2): the numbers of the tool data and dwell lines.
std::string FormatNcDecimals3(double value);

// " A", " B" or " C" for the rotary letter 1, 2, 3; null for another.
const char* NcRotaryLetterWord(u8 letter);

// Rounds a coordinate in place to the dialect's resolution.
void RoundToNcResolution(f32& value, const TNcExportContext& ctx);

// One axis word with its leading blank.
std::string NcXWord(double x, const TNcExportContext& ctx);
std::string NcYWord(double y, const TNcExportContext& ctx);

// The axis words of one move; rounds r's x, y and z (value) in place and
// keeps LastWritten.
std::string NcMoveWords(TVectorRecord& r, TNcExportContext& ctx);
// The word of the depth z alone, as the move words write it (comma-joined
// dialects without its leading blank); a tool-offset word names tool.
// Empty where the dialect writes no depth.
std::string NcDepthWord(double z, i32 tool, const TNcExportContext& ctx);
// A and B words of dialects 39 and 108 (x = A, y = B in radians).
// NcMultiAxisWords, set by the multi-axis export for its program, adds in
// every dialect: 2 a B word from y, 3 a B word from y and a C word from
// value (0 and 1: the dialect's rule alone).
extern u8 NcMultiAxisWords;
std::string NcAngleWords(const TVectorRecord& r, TNcExportContext& ctx);
// " S" and value clamped to 0..1 times 15000.
std::string NcPowerWord(double value);
// " D+" and the tool number in two digits.
std::string NcToolOffsetWord(i32 n);
// X and Y words of a point, both always; rounds p in place, sets LastWritten x, y.
std::string NcXYWords(TVectorRecord& p, TNcExportContext& ctx);
// Move words to the last move's x and y at the safety height.
std::string NcSafetyMoveWords(TNcExportContext& ctx);
// "G0" and the X and Y words as one line.
void NcRapidXYLine(TVectorRecord& p, TNcExportContext& ctx);
// "L", the X and Y words and " FMAX" as one line.
void NcFmaxXYLine(TVectorRecord& p, TNcExportContext& ctx);

}  // namespace quor
