// The two icon menus that start relief tools (the pattern tools, 1736, and
// "Special Forms", 1822) and the settings of the relief tools (1774, with
// the dialog "VAZ-Parameter"). A menu item starts its op's registered tool
// with flag 1 (a new object); an op without a registered tool shows the
// not-available line under the menu's command with the tool's caption.
#pragma once

#include <span>

#include "platform/Pascal.h"
#include "relief/ReliefFileCommands.h"

namespace quor {

// One item of an icon menu: caption text, icon keyword, the op of its tool.
struct TReliefMenuItem {
    i16 caption;
    const char* icon;
    i16 op;
};
std::span<const TReliefMenuItem> ReliefPatternMenuItems();       // 11 items
std::span<const TReliefMenuItem> ReliefSpecialFormsMenuItems();  // 15 items

// Texts.
constexpr i16 kMsgPatternMenuTitle = 2124, kMsgToolSettingsTitle = 2274, kMsgShowLayerContours = 2360,
              kMsgShowContourPool = 1919, kMsgPaletteEntry = 1087, kMsgAutoRebuild = 4239,
              kMsgReliefDefinition = 4240, kMsgHelpTips = 4242, kMsgObjectSettingsEntry = 32129,
              kMsgObjectSettingsTitle = 32130;
// Parameter record 0 as the settings dialog reads it (record 58 is the relief
// settings record, kReliefSettingsRecord).
constexpr i32 kSettingsRecord0Bytes = 165;
constexpr i32 kHelpTipsByte = 117, kReliefDefinitionOffset = 4, kReliefDefinitionSetByte = 8;

// Starts the op's tool as a new object from a menu of the command code.
void StartReliefToolFromMenu(i16 op, i16 command);

void ReliefPatternMenu();       // 1736
void ReliefSpecialFormsMenu();  // 1822
void ReliefToolSettingsMenu();  // 1774
// The dialog "VAZ-Parameter": the automatic rebuild, the relief-definition
// value of record 58 and the help tips.
void ReliefToolSettingsDialog();

}  // namespace quor
