// The borders menu of the relief workspace (command 1762): cut out a
// rectangle picked in the view, add a border around the relief, or cut the
// heights at an upper or a lower limit chosen on the relief. Command 1786
// opens the border dialog directly, command 1806 shows the level chooser
// over the relief without changing it. ReliefAddBorderFile also serves the
// correction filter and the relief milling.
#pragma once

#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefRasters.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kReliefBordersMenuCommand = 1762, kReliefBorderDialogCommand = 1786, kReliefLevelChooserCommand = 1806;
// Texts: title, explanation lines, entries, the border dialog.
constexpr i16 kMsgBordersTitle = 959, kMsgBordersLine1 = 2186, kMsgBordersLine2 = 2187, kMsgBordersExtract = 1211,
              kMsgBordersAdd = 1212, kMsgBordersUpper = 1213, kMsgBordersLower = 1214, kMsgBorderTitle = 1750,
              kMsgBorderWidth = 1751, kMsgBorderFill = 1752, kMsgBorderLevel = 1753;

// 'J' the border repeats the nearest edge heights; 'N' it lies at a level.
using TBorderFill = char;
constexpr TBorderFill kBorderEdge = 'J', kBorderLevel = 'N';

// The session-log texts of the four entries.
const char* BordersLogText(i32 entry);
void ReliefBordersMenuList(TMenuList& list);
// dialogFlag 0: the border dialog of its own, 1: the parameter dialog.
void ReliefBordersMenu(u8 dialogFlag);

// A rectangle dragged in the view, drawn and turned into the grid box of
// the working relief (first column, top row, last column, bottom row).
void PickReliefBox(TExtent2D& extent, bool& picked, i32 cells[4]);
// The picked box cut out of the working relief with an undo level; the
// cut-out keeps its place. A refused crop puts the relief back.
void ExtractPickedBox();
// The working relief cropped to the window (one undo level; the base
// cropped alike). False, the relief as it was, when the crop failed.
bool CropWorkRelief(const TRasterWindow& window);
// Border dialogs: false when cancelled or the width is not above 0. The
// level is kept within lo..hi.
bool BorderDialog(f32& width, TBorderFill& fill, f32& level, f32 lo, f32 hi);
bool BorderParamDialog(f32& width, TBorderFill& fill, f32& level, f32 lo, f32 hi);
// The dialog, then the border added (commands 1762 entry 2 and 1786).
void AddBorderCommand();
void AddBorderParamCommand();
// An undo level, the relief through "RELAR0.BAK" with the border; a
// refused border restores the relief. Nothing when CamError is set.
void AddBorderToWorkRelief(TBorderFill fill, f32 width, f32 level);
// AddReliefBorder with the level in mm (z0 taken off in the absolute Z
// mode). ReliefIoState as AddReliefBorder leaves it.
void ReliefAddBorderFile(TBorderFill fill, std::string_view source, std::string_view target, f32 width, f32 level);
// The raw band a confirmed limit keeps: upper zmin..L, lower L..zmax.
void LimitBand(bool upper, i32 zmin, i32 zmax, i32 level, i32& low, i32& high);
// Pick, level chooser, then the relief cut to the band with an undo level.
void CutAtPickedLevel(bool upper);
// Command 1806: the level chooser in its display-only mode.
void ShowLevelChooser();

}  // namespace quor
