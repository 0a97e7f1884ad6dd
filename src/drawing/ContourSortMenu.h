// Command 645: the contour sort menu of the current layer (shortest travel,
// moves of a picked contour, reversal, split into closed and open contours,
// nesting), and the contour numbers it shows over the drawing.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kCmdSortContours = 645;

// Message numbers of the menu.
constexpr u16 kMsgSortTitle = 1443;
constexpr u16 kMsgSortTravel = 1490;
constexpr u16 kMsgSortToFront = 1491;
constexpr u16 kMsgSortToEnd = 1492;
constexpr u16 kMsgSortEarlier = 1500;
constexpr u16 kMsgSortLater = 1501;
constexpr u16 kMsgSortReverse = 1502;
constexpr u16 kMsgSortSplit = 1503;
constexpr u16 kMsgSortInnerFirst = 1504;
constexpr u16 kMsgSortOuterFirst = 2308;
constexpr u16 kMsgPickContour = 1168;
constexpr u16 kMsgPickContourPoint = 32;

// The menu's title, rows and icons.
void FillSortMenu(TMenuList& list);
void SortContoursMenu();
// The start of every contour of the file marked with its number.
void DrawContourNumbers(const std::string& file);
// The contour at a picked point moved to the front / the end of the
// current layer.
void MoveContourToFront();
void MoveContourToEnd();
// The contour at a picked point moved one place earlier (flag 0) or later.
void MoveContourOnePlace(const std::string& file, u8 flag);

}  // namespace quor
