// The scale menu of the relief workspace (command 1740): scale by
// percentages, distort to a size in mm (the size dialog), reduce the grid
// by a percentage or to a step, requantise the heights into a number of
// steps, and double the grid resolution.
#pragma once

#include <string_view>

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kReliefScaleMenuCommand = 1740;
// Texts: the title, the explanation lines, the entries, the steps dialog.
constexpr i16 kMsgScaleTitle = 1346, kMsgScaleLine1 = 2184, kMsgScaleLine2 = 2185, kMsgScalePercent = 1216,
              kMsgScaleDistort = 1754, kMsgScaleReduce = 1218, kMsgScaleSteps = 1219, kMsgScaleDouble = 1975,
              kMsgStepsTitle = 1344, kMsgStepsLabel = 1345;

// The menu of six entries at the mouse, 32 pixels higher, entry 1 preselected.
void ReliefScaleMenuList(TMenuList& list);
// infoFlag 1 keeps the raster info window out of the size dialog (the
// raster photo workspace). Without a usable working relief: message 42.
void ReliefScaleMenu(u8 infoFlag);

// The most height steps a relief whose lowest raw height is zmin can take
// without its heights passing 32767: 32768 - zmin, within 1..65535.
i32 MaxHeightSteps(i32 zmin);
// The steps dialog, then on OK an undo level and QuantiseReliefHeights.
void ReliefStepsCommand();
// The named relief at twice the resolution through "RELAR0.BAK" with an
// undo level; a doubling that refuses (more than 16384 columns) or is
// stopped puts the relief back. Redraws when the name is the working
// relief. True when doubled.
bool DoubleReliefInPlace(std::string_view name);

}  // namespace quor
