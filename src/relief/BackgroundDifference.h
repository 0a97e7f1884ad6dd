// The working relief against the background relief "Hintergr.TMH": height
// by height in millimetres the difference, the sum or twice the relief
// minus the background; and the background made a copy of the working
// relief moved by some columns to the right and rows up (a following
// difference then compares every height with one to its lower left).
//
// Both write their result beside the file they change and put it in place
// only when every row arrived: Esc, a short read or write, or a damaged
// file leave it as it was.
#pragma once

#include <string_view>

#include "platform/Pascal.h"

namespace quor {

// A = the working relief in mm, B = the background in mm.
enum class TBackgroundOp : u8 {
    Difference = 0,   // A - B
    Sum = 1,          // A + B
    TwiceMinus = 2,   // 2A - B
};

// The shift of the menu's fourth entry: two columns right, two rows up.
constexpr i32 kBackgroundShiftColumns = 2, kBackgroundShiftRows = 2;

// One combined height, raw in the relief's units: unset when either raw
// height is unset (or the result is not a number), else the result rounded
// half to even and kept within -32766..32767.
i16 CombineBackgroundHeight(i16 a, f32 z0A, f32 dzA, i16 b, f32 z0B, f32 dzB, TBackgroundOp op);

// Pushes an undo level, then combines the working relief with the
// background when both pass CheckReliefFile and agree in kind, sub-kind,
// rows, columns, x0 and y0 (steps and z0 may differ). zmin and zmax (and
// their mm fields) are those of the written heights, unset ones left out.
// True when the combined relief took the working relief's place.
bool CombineWithBackground(std::string_view background, TBackgroundOp op);

// Pushes an undo level, then writes the target as the source with target
// row i = source row i + r moved c columns to the right (the first c
// values 0) and the last r rows 0; the header is the source's. Nothing
// happens for a shift of 0, 0, a negative shift, one not smaller than the
// grid, or a source CheckReliefFile refuses. True when the target was
// replaced.
bool ShiftReliefCopy(std::string_view source, std::string_view target, i32 c, i32 r);

}  // namespace quor
