// The cylinder contour tool (command 1729, item 13 of the special-forms
// menu, the re-edit of "KOZYLI" objects): a profile, a base height and an
// axis line drawn or taken from a drawn segment, the combine mode, the
// preview and the apply, run by the common pattern of the relief tools.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_forms/CylinderContourForm.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

// Side-menu entries of the tool.
enum : i16 {
    kCylinderEntryProfile = 1,
    kCylinderEntryBase = 2,
    kCylinderEntryDrawAxis = 3,
    kCylinderEntryTakeAxis = 4,
    kCylinderEntryMode = 5,
    kCylinderEntryPreview = 6,
    kCylinderEntryApply = 7,
};
// Texts of the tool. 12601 is the profile tools' "choose a profile first".
constexpr i16 kMsgCylinderTitle = 698, kMsgCylinderProfile = 1951, kMsgCylinderBase = 1969, kMsgCylinderAxis = 699,
              kMsgCylinderTakeAxis = 701, kMsgCylinderNoProfile = 12601, kMsgCylinderUnusable = 58,
              kMsgCylinderAbort = 29, kMsgCylinderFirstPoint = 11, kMsgCylinderSecondPoint = 12,
              kMsgCylinderPickPoint = 32;

// The values in the pattern's form: the numbers below, the profile name as
// texts[0].
enum : std::size_t { kKzBase = 0, kKzX1, kKzY1, kKzX2, kKzY2, kKzLineSet, kKzNumbers };
void CylinderContourDefaults(TReliefToolValues& v);
void ReadKOZYLIObject(i32 n, TReliefToolValues& v);
bool WriteKOZYLIObject(const std::string& selection, const TReliefToolValues& v);
TCylinderAxis CylinderAxisOf(const TReliefToolValues& v);
// The question at the apply of an axis of length 0 (text 58, 699, 29): yes
// leaves the menu as Esc does, no returns to it.
i16 ConfirmCylinderAxis(const TReliefToolValues& v);

const TReliefToolDescriptor& CylinderContourDescriptor();
// flag 1: a new object from the selection (help tip 1729); 0: the re-edit.
void ReliefToolCylinderContour(u8 flag);
// Command 1729 and the special-forms item.
void CylinderContourCommand();

}  // namespace quor
