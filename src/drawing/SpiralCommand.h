// The spiral command (852): an Archimedean spiral round the centre of the
// layout limits, asked in a small window with an estimate of its points and
// size, written into the current layer after a check of the free disk space.
#pragma once

#include "drawing/SpiralSettings.h"

namespace quor {

// Message texts of the window.
constexpr u16 kMsgSpiralWindowTitle = 215, kMsgSpiralPoints = 213, kMsgSpiralSize = 214, kMsgSpiralDiskFull = 59;

// The radius limit: half the smaller side of the layout limits.
f32 SpiralRadiusLimit();
// The settings from record 5 with the centre of the layout limits and the
// radii kept within 0..limit.
TSpiralSettings LoadSpiralSettings();
void StoreSpiralSettings(const TSpiralSettings& s);

// The window; false when cancelled.
bool SpiralDialog(TSpiralSettings& s);
// Command 852.
void SpiralCommand();

}  // namespace quor
