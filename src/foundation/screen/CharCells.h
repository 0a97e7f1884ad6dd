// Character cells: the 8 x 16-pixel text grid of the own windows, menus and
// prompts, addressed by column and row, with an opaque box behind the text
// and a few control characters drawn as pixel glyphs.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Text in cells; nothing for an empty text. Box colour code 260 is the
// theme's field colour (colour code 510) filled directly.
void CellText(i32 column, i32 row, const std::string& text, i16 boxColour, i16 textColour, bool highlight);
void CellTextPlain(i32 column, i32 row, const std::string& text, i16 boxColour, i16 textColour);
void CellTextNoBox(i32 column, i32 row, const std::string& text, i16 highlightColour, i16 textColour,
                   bool highlight);
void CellFill(i32 column, i32 row, i32 width, i32 rgb);
void CellTextRgb(i32 column, i32 row, const std::string& text, i32 highlightRgb, i32 textRgb, bool highlight);
void CellTextRgbBox(i32 column, i32 row, const std::string& text, i32 boxRgb, i32 textRgb, bool highlight);
// Renders a text cell by cell from pixel x (cell k at x + 8(k - 1)).
void DrawCellString(i32 x, i32 y, const std::string& text);
void TrimRightStr(std::string& s);
void TrimRightStr(ShortStr& s);

}  // namespace quor
