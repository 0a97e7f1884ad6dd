// The workpiece zero of milling data before it is written: one of nine
// points of the data's box (corners, edge middles, centre) or a typed point
// for the box's minimum corner, and the move of the data file that puts the
// chosen point at the origin. The window that asks for it is
// nc/ZeroPointWindow.
#pragma once

#include <array>
#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The chosen point: the high two bits the row (11 top, 10 middle, 01
// bottom), the low six bits the column (12 left, 26 middle, 18 right); 0 the
// typed outside point, 255 cancelled.
extern u8 ZeroPointCode;
// The data file of the open form.
extern std::string ZeroPointFile;
// The box of the data file's points (kinds 10, 11, 12, 27).
extern TExtent2D ZeroPointExtent;

constexpr u8 kZeroPointOutside = 0;
constexpr u8 kZeroPointCancelled = 255;
// The codes of the nine buttons in reading order: "lo", "mo", "ro", "lm",
// "mm", "rm", "ul", "um", "ur".
constexpr std::array<u8, 9> kZeroPointCodes = {204, 218, 210, 140, 154, 146, 76, 90, 82};
constexpr int kZeroPointExtButton = 9;

// The button of a code: 0..8 the nine points, 9 "ext", -1 none.
int ZeroPointFormButton(u8 code);
// The code of the point of the box that lies at the origin now (|v| below
// 0.001 counts as 0); 0 when it is none of the nine.
u8 ZeroPointCodeOfExtent(const TExtent2D& extent);
// The file's box; an empty file (or one without points) gives the zero box
// and false.
bool ReadZeroPointExtent(const std::string& file, TExtent2D& extent);

// A typed coordinate: the whole text a finite number (blanks around it
// allowed, "," taken as "."), else false.
bool ZeroPointNumber(const std::string& text, f64& value);

// The ranges the data will have for a code. The outside point takes the
// typed x and y; a text that does not convert keeps that axis where it is
// (the range then is the box's own, as the move leaves it).
struct TZeroPointRanges {
    f64 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
TZeroPointRanges ZeroPointRanges(u8 code, const TExtent2D& extent, const std::string& xText,
                                 const std::string& yText);
// The move that puts the code's point at the origin (the outside point:
// the minimum corner to the typed point); false for 255 and for a move
// below 0.001 in both axes.
bool ZeroPointShift(u8 code, const TExtent2D& extent, const std::string& xText, const std::string& yText,
                    f64& dx, f64& dy);
// Moves ZeroPointFile by the shift of ZeroPointCode over ZeroPointExtent.
void ApplyZeroPoint(const std::string& xText, const std::string& yText);

// The preview's box in the 360 x 322 area: pixels per mm and the box's size
// (at least 144 x 144). A box without width and height (a single point, an
// empty file) has no scale: drawable is false and nothing is drawn.
constexpr i32 kZeroPreviewAreaWidth = 360;
constexpr i32 kZeroPreviewAreaHeight = 322;
constexpr i32 kZeroPreviewMinSide = 144;
struct TZeroPointPreview {
    f32 scale = 0;
    i32 width = kZeroPreviewMinSide, height = kZeroPreviewMinSide;
    bool drawable = false;
};
TZeroPointPreview LayoutZeroPointPreview(const TExtent2D& extent);

// A coordinate 9 wide with 3 decimals, as the form shows it.
std::string ZeroPointFormat(f64 v);

}  // namespace quor
