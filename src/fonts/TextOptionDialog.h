// Choosers of a text line's coded options: the caption of an option code,
// the small menus for direction, case mode and horizontal alignment, and
// the nine-point alignment chooser.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Nine-point chooser: the code of position 3..11 (rows top, middle,
// baseline; columns left, centre, right) and the position of a code.
u8 AlignmentOfPosition(int position);
int PositionOfAlignment(u8 code);

// The caption of an option code (8 characters); empty for other codes.
std::string TextModeCaption(u8 code);
// Kind 1 direction, 2 case mode, 3 horizontal alignment (bits 7-6 kept):
// a menu at the mouse; true when an entry was chosen.
bool BoolButtEin(u8 kind, const std::string& caption, u8& code);
// The nine-point chooser window with its left edge at x and bottom at y;
// the code changes only through its OK button.
void ChooseAlignment(const std::string& caption, u8& code, i32 x, i32 y);
// The same against the right edge of the screen, above the prompt strip.
void ChooseAlignmentAtCursor(const std::string& caption, u8& code);

}  // namespace quor
