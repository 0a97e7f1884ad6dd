// Code 796 ("Turning path"): the selected contour as a lathe profile. Asks
// the tool, whether to move the profile to the turning axis, the machining
// kind and the step; builds the path block in VekAR2.TMP and offers to
// write it at once as an NC program for the lathe controller (dialect 100).
#pragma once

#include "platform/Pascal.h"

namespace quor {

constexpr u16 kMsgLatheTool = 2155, kMsgLathePosition = 3917, kMsgLatheKind = 2896, kMsgLatheStep = 3918,
              kMsgLatheTitle = 3919, kMsgLatheSettings = 757, kMsgLatheToAxis = 337, kMsgLatheKeep = 336,
              kMsgLatheKindFinish = 531, kMsgLatheKindHatch = 529, kMsgLatheKindLayers = 3927,
              kMsgLatheAskNc1 = 3925, kMsgLatheAskNc2 = 3926;
// The controller dialect of the lathe program and the tool check's mask.
constexpr i16 kLatheDialect = 100;
constexpr u8 kLatheToolCheck = 31;

void LatheProfileJob();

}  // namespace quor
