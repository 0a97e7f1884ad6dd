// The line and cylinder relief tool (command 1724): a side menu in which
// the user chooses the profile, the ends, the sweep type, the base height
// and the combine mode of a profile sweep along the selected contours,
// previews it on a cleared relief and applies it as a stored STRECK object.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief/ProfileSweep.h"

namespace quor {

constexpr i16 kProfileSweepCommand = 1724;
constexpr i16 kMsgSweepFlatEnds = 446, kMsgSweepReedit = 787, kMsgSweepFilesMissing = 1679,
              kMsgSweepRoundEnds = 1727, kMsgSweepApply = 1950, kMsgSweepProfile = 1951, kMsgSweepTitle = 1958,
              kMsgSweepEnds = 1959, kMsgSweepBase = 1969, kMsgSweepNoProfile = 2693, kMsgSweepPreview = 3297,
              kMsgSweepType1 = 3328, kMsgSweepType2 = 3330, kMsgSweepType0 = 3481, kMsgSweepType = 3482,
              kMsgSweepInactive = 4244, kMsgSweepMode = 4249;
// The entries of the side menu.
constexpr i16 kSweepEntryProfile = 1, kSweepEntryEnds = 2, kSweepEntryType = 3, kSweepEntryBase = 4,
              kSweepEntryMode = 5, kSweepEntryPreview = 6, kSweepEntryApply = 7;

// The caption of a sweep type (0, 1, 2).
std::string SweepTypeCaption(i16 type);
// 1: a new object on the current selection; 0: the selected object again.
void ProfileSweepTool(u8 isNew);
// Command 1724.
void ProfileSweepCommand();

}  // namespace quor
