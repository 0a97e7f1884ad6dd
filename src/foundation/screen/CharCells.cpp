/*
 * Writes text on a grid of cells 8 pixels wide and 16 high. The cell routines turn column and row
 * into pixels, fill a box where they have one, set the colour and pass the string to
 * DrawCellString, which draws it character by character. The box has to come before the text, or
 * it would cover it. Colours arrive as colour codes in one group of routines and as RGB values in
 * the other.
 */
#include "foundation/screen/CharCells.h"

#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"

namespace quor {

namespace {

// Pixel glyphs of control characters: rows y+0 .. y+6, bit 128 = left.
struct TCellGlyph {
    u8 code;
    u8 rows[7];
};
// Each number is one row of pixels: in code 24, 16 sets the fourth pixel from the left, 56 the
// third to fifth and 124 the second to sixth, which makes the tip of an upward arrow.
constexpr TCellGlyph kGlyphs[] = {
    {4, {28, 44, 204, 204, 204, 208, 224}},
    {8, {88, 100, 68, 68, 68, 0, 124}},
    {15, {30, 18, 24, 16, 48, 80, 240}},
    {19, {198, 198, 198, 198, 198, 198, 198}},
    {21, {16, 48, 127, 255, 127, 48, 16}},
    {24, {16, 56, 124, 16, 16, 16, 16}},
    {25, {16, 16, 16, 16, 124, 56, 16}},
    {26, {8, 12, 254, 12, 8, 0, 0}},
    {27, {32, 96, 254, 96, 32, 0, 0}},
    {29, {40, 108, 254, 108, 40, 0, 0}},
    {30, {16, 56, 124, 254, 0, 0, 0}},
    {31, {0, 0, 0, 254, 124, 56, 16}},
};

void BoxCells(i32 column, i32 row, i32 length, i16 code) {
    // The box leaves the top four pixel rows of the cell free: column 2, row 3, length 5 spans x
    // 16 to 55 and y 52 to 63.
    const i32 x1 = 8 * column, y1 = 16 * row + 4, x2 = 8 * column + 8 * length - 1, y2 = 16 * row + 15;
    // Code 260 bypasses the fill style and takes the RGB value of colour code 510.
    if (code == 260) {
        GdiFillRect(x1, y1, x2, y2, ColorCodeToRgb(510));
        return;
    }
    SetFillStyle(1, code);
    GdiRectangle(x1, y1, x2, y2);
}

}  // namespace

void DrawCellString(i32 x, i32 y, const std::string& text) {
    HideMouseCursor();
    i32 xc = x;
    for (char ch : text) {
        // Where char is signed, characters above 127 would be negative and miss the test for
        // printable ones without this cast.
        const u8 c = u8(ch);
        if (c >= 32 && c != 95) {
            TextOutChar(xc, y, ch);
        } else if (c == 95) {
            GdiLine(xc + 1, y + 8, xc + 8, y + 8);
        } else if (c == 1) {
            GdiLine(xc, y + 6, xc + 8, y + 6);
        } else {
            // A code without a glyph draws nothing but still takes up its cell, so later
            // characters keep their columns.
            for (const TCellGlyph& g : kGlyphs) {
                if (g.code != c) continue;
                for (i32 r = 0; r < 7; ++r)
                    for (i32 b = 0; b < 8; ++b)
                        if (g.rows[r] & (0x80 >> b)) DrawGreyPixel(xc + b, y + r, 12);
                break;
            }
        }
        xc += 8;
    }
}

void CellText(i32 column, i32 row, const std::string& text, i16 boxColour, i16 textColour, bool highlight) {
    if (text.empty()) return;
    HideMouseCursor();
    // Highlighting swaps the two colours: the box takes the text colour and the text the box
    // colour.
    BoxCells(column, row, i32(text.size()), highlight ? textColour : boxColour);
    SetDrawColor(highlight ? boxColour : textColour);
    DrawCellString(8 * column, 16 * row + 5, text);
    ViewPenMoved = true;
}

void CellTextPlain(i32 column, i32 row, const std::string& text, i16 boxColour, i16 textColour) {
    CellText(column, row, text, boxColour, textColour, false);
    CopyPenMode();
}

// With no box to invert, highlighting only picks another text colour, and what lies behind the
// characters stays visible.
void CellTextNoBox(i32 column, i32 row, const std::string& text, i16 highlightColour, i16 textColour,
                   bool highlight) {
    SetDrawColor(highlight ? highlightColour : textColour);
    DrawCellString(8 * column, 16 * row + 5, text);
    ViewPenMoved = true;
    CopyPenMode();
}

void CellFill(i32 column, i32 row, i32 width, i32 rgb) {
    if (width <= 0) return;
    HideMouseCursor();
    // Same pixel bounds as BoxCells, so fills and boxes of equal width cover each other exactly.
    GdiFillRect(8 * column, 16 * row + 4, 8 * column + 8 * width - 1, 16 * row + 15, rgb);
}

void CellTextRgb(i32 column, i32 row, const std::string& text, i32 highlightRgb, i32 textRgb, bool highlight) {
    SetDrawRgb(highlight ? highlightRgb : textRgb);
    DrawCellString(8 * column, 16 * row + 5, text);
    ViewPenMoved = true;
    CopyPenMode();
}

void CellTextRgbBox(i32 column, i32 row, const std::string& text, i32 boxRgb, i32 textRgb, bool highlight) {
    // Empty text fills nothing, yet the draw colour and ViewPenMoved are still set, unlike in
    // CellText.
    CellFill(column, row, i32(text.size()), highlight ? textRgb : boxRgb);
    SetDrawRgb(highlight ? boxRgb : textRgb);
    DrawCellString(8 * column, 16 * row + 5, text);
    ViewPenMoved = true;
}

void TrimRightStr(std::string& s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
}

// Positions in a ShortStr count from 1, so the last character is At(n). Testing n first keeps an
// empty or all-blank string from reading position 0.
void TrimRightStr(ShortStr& s) {
    int n = s.Length();
    while (n > 0 && s.At(n) == ' ') --n;
    s.SetLength(n);
}

}  // namespace quor
