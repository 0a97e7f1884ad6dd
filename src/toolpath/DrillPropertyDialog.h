// The dialogs of the drill properties: a plain hole, a spiral-milled hole
// and a countersunk hole, each a picture dialog over the current layer's
// tool. They take the stored values (radii, half angle) and show diameters
// and the full angle; what is entered is stored halved. The result is 8
// when confirmed, 3 when cancelled; the values are edited in place either
// way.
#pragma once

#include "platform/Pascal.h"

namespace quor {

constexpr u8 kDialogConfirmed = 8;
constexpr u8 kDialogCancelled = 3;

u8 DrillDialog(f32& radius);
// variant4: the spiral hole without the closing circle (title 1432), else
// with it (title 1399).
u8 SpiralDrillDialog(bool variant4, f32& radius, f32& second);
// After the dialog a countersink that is not wider than its hole is
// corrected (CorrectCountersink); unless cancelled, message 1558 says so.
u8 CountersinkDialog(f32& first, f32& countersinkRadius, f32& halfAngle, f32& radius);

}  // namespace quor
