// Command 865: the clearing settings of the current layer (its entry of
// parameter record 80) edited through a menu of dialogs - milling, feeds,
// the automat's criteria, depth passes, tool load - and the report of the
// last automat run shown read-only.
#pragma once

#include "clearing/ClearingLayerSettings.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// Message texts of the menu and the dialogs.
constexpr u16 kMsgClearSetTitle = 28640;
constexpr u16 kMsgClearSetMilling = 28641;
constexpr u16 kMsgClearSetFeeds = 28642;
constexpr u16 kMsgClearSetDepth = 28643;
constexpr u16 kMsgClearSetToolLoad = 4206;
constexpr u16 kMsgClearSetConventional = 28653;
constexpr u16 kMsgClearSetRapid = 28654;
constexpr u16 kMsgClearSetCircleLinks = 28655;
constexpr u16 kMsgClearSetLoadControl = 28656;
constexpr u16 kMsgClearSetCriterionFirst = 28657;  // criteria 1..6
constexpr u16 kMsgClearSetNoPendulum = 28663;
constexpr u16 kMsgClearSetCriteria = 28664;
constexpr u16 kMsgClearSetResult = 28665;
constexpr u16 kMsgClearSetCornerFinish = 28666;
constexpr u16 kMsgClearSetHatchAngle = 28667;
constexpr u16 kMsgClearSetDirection = 1481;
constexpr u16 kMsgClearSetRounding = 1482;
constexpr u16 kMsgClearSetOverlap = 2898;
constexpr u16 kMsgClearSetClimb = 1472;
constexpr u16 kMsgClearSetConventionalDir = 1473;
constexpr u16 kMsgClearSetRampAngle = 1881;
constexpr u16 kMsgClearSetPassOrder = 1075;
constexpr u16 kMsgClearSetDivision = 2596;
constexpr u16 kMsgClearSetEqualPasses = 2597;
constexpr u16 kMsgClearSetFixedPasses = 2598;
constexpr u16 kMsgClearSetUpper = 4207;
constexpr u16 kMsgClearSetLower = 4208;
constexpr u16 kMsgClearSetAbove = 4209;
constexpr u16 kMsgClearSetBelow = 4210;
constexpr u16 kMsgClearSetOrder1 = 4211;
constexpr u16 kMsgClearSetOrder2 = 4212;
// Menu states: the chosen entries highlighted.
constexpr i16 kClearSetStateChosen = 49;
constexpr i16 kClearSetStatePlain = 1;
inline const char* const kClearSetPrefix = "Umek ";

// The dialogs on the entry of a layer; true after OK, when the entry holds
// the fields and record 80 was written. Cancel leaves both as they were.
bool ClearingMillingDialog(i32 layer, TClearingLayerSettings& entry);
bool ClearingFeedsDialog(i32 layer, TClearingLayerSettings& entry);
bool ClearingLayeringDialog(i32 layer, TClearingLayerSettings& entry);
// Repeats itself while the second angle is not below the first, and after
// results 9 and 10.
bool ClearingToolLoadDialog(i32 layer, TClearingLayerSettings& entry);
// The criteria menu: 1..6 set the criterion, 7 toggles the no-pendulum
// bit; again until it returns 0, then record 80 is written.
void ClearingCriteriaMenu(i32 layer, TClearingLayerSettings& entry);
// The menu of the criteria for an entry (states: chosen 49, others 1).
void BuildClearingCriteriaMenu(const TClearingLayerSettings& entry, TMenuList& menu);
// The command's main menu.
void BuildClearingSettingsMenu(TMenuList& menu);
void ClearingSettingsCommand();

}  // namespace quor
