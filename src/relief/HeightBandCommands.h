// The flooding command (1789): the level asked in mm or in percent of the
// working relief's height range (or picked in the view), then the valleys
// filled up to it with one undo level (the kernel is HeightBands.h).
#pragma once

#include "platform/Pascal.h"

namespace quor {

// Texts of the flooding command.
constexpr i16 kMsgFloodTitle = 3951, kMsgFloodBox = 3952, kMsgFloodLevel = 3953, kMsgLevelCaption = 1736;
constexpr i16 kMsgReliefUnusable = 42;

// The level of a flooding: in percent of the working relief's height range
// (5..100) or in mm above its lowest point, where a pick in the view takes
// a height of the relief. The level returned is in mm without z0. False
// when cancelled.
bool AskFloodLevel(bool percent, f32& level);
// Asks the level, then with one undo level floods the working relief,
// rescans its range and redraws it.
void ReliefFlood(bool percent);
// Command 1789: the choice between a level in mm and in percent.
void ReliefFloodCommand();
constexpr u16 kReliefFloodCommand = 1789;

}  // namespace quor
