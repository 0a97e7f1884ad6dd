// The cord tool's side menu on the common pattern: the cross profile (its
// panel above the menu), the bead share, gap and angle by steppers, the
// base height; pattern menu item 7 and the rebuild entry of op -969. The
// cord itself is TwistedCordForm.h.
#pragma once

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

// Side-menu entries: 1 profile, 2 share, 3 gap, 4 angle, 5 base height,
// 6 mode, 7 preview, 8 apply.
constexpr i16 kCordEntryProfile = 1, kCordEntryShare = 2, kCordEntryGap = 3, kCordEntryAngle = 4,
              kCordEntryBase = 5, kCordEntryMode = 6, kCordEntryPreview = 7, kCordEntryApply = 8;
// Texts: the title and the bead values.
constexpr i16 kMsgCordTitle = 2573, kMsgCordShare = 2574, kMsgCordGap = 2575, kMsgCordAngle = 2576;
// Numbers of the values: share, gap, angle, base height; texts[0] the
// cross profile.
constexpr std::size_t kCordShare = 0, kCordGap = 1, kCordAngle = 2, kCordBase = 3, kCordNumbers = 4;

const TReliefToolDescriptor& CordTool();
void ReliefToolCord(u8 flag);
void ReapplyCordObject(i32 n);

}  // namespace quor
