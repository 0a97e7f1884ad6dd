// The character picker: the 224 glyphs of a font (codes 32-255) drawn in a
// grid over the graphic view; a click picks one.
#pragma once

#include <array>
#include <string>

#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TPickerCell {
    u8 active;
    i16 left, top, right, bottom;  // screen pixels, bounds included
};
#pragma pack(pop)
static_assert(sizeof(TPickerCell) == 9);

// Cell 1 the cancel button, cells 2-225 the grid (cell k is code k + 30).
using TPickerCells = std::array<TPickerCell, 226>;

constexpr i32 kPickerWidth = 657, kPickerHeight = 254;

// The cells of a picker window at (left, top) with its right edge; every
// cell active.
void LayoutPickerCells(TPickerCells& cells, i32 left, i32 top, i32 right);
// The first active cell 1..225 holding the point; 0 none.
int PickerCellAt(const TPickerCells& cells, i32 x, i32 y);
// The status of a code: "#", the code in three positions, two blanks and
// the character between single quotes; empty for 0.
std::string PickerStatusText(u8 code);

// Shows the picker for the font; out is the picked code (32..255), 31 for
// the cancel button, 0 for nothing. A view too small for the window shows
// messages 3722 and 3723 and leaves out unchanged.
void PickCharacter(const std::string& fontName, u8& out);

}  // namespace quor
