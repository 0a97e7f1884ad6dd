// The hatch engraving as a command: the raster-photo workspace (1790,
// variant 0), the guided sequences (variant 0) and the main-loop raster
// commands (variants 1 and 2) call HatchEngraveCommand.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// Depth is set to 20 (raised to 20 after a run). False without a usable
// working relief (text 42) or when the dialog was not confirmed.
bool HatchEngraveCommand(f32& depth, i16 variant);
// The run on the stored settings: tool check, envelope, pattern, levels or
// clamped values into WLayer0.TMP; relief I/O failures reported at the end.
void HatchEngraveRun(f32& depth, i16 variant);

}  // namespace quor
