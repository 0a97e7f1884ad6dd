// The engraved line tool (command 1743): its settings menu (profile, the
// depth dialog, the input mode, the combine mode), then the input of the
// line by positions, freehand strokes or spline nodes with the depth of
// each point stepped by F3/F4 or the wheel, the object stored and swept.
#pragma once

#include "platform/Pascal.h"
#include "relief_forms/EngravedLineRecord.h"

namespace quor {

// Settings-menu entries.
enum : i16 {
    kLingraEntryProfile = 1,
    kLingraEntryDepths = 2,
    kLingraEntryInputMode = 3,
    kLingraEntryMode = 4,
    kLingraEntryInput = 5,
};
constexpr i16 kMsgLingraProfile = 1951, kMsgLingraDepths = 2102, kMsgLingraZMax = 2111, kMsgLingraZCurrent = 2112,
              kMsgLingraZStep = 2113, kMsgLingraInputMode = 816, kMsgLingraFirstPoint = 11,
              kMsgLingraNextPoint = 32, kMsgLingraLineInput = 17700, kMsgLingraPosition = 17701,
              kMsgLingraFreehand = 17702, kMsgLingraSpline = 17703, kMsgLingraTitle = 17709,
              kMsgLingraLogic = 17710, kMsgLingraZCur = 17711, kMsgLingraZStepShort = 17712;

// Command 1743: the settings menu, then (unless left with Esc) the input.
void ReliefToolEngravedLine();
// The interactive input of the line, the store and the sweep.
void EngravedLineInput();
// The dialog of ZMax, ZCurrent and ZStep (title 2102); true on OK.
bool EngravedLineZDialog(TEngravedLineParams& p);
// The next input mode: 1, 2, 3, then 1 again.
u8 NextLineInputMode(u8 mode);

}  // namespace quor
