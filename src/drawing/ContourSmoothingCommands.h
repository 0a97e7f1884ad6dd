// Commands that smooth or replace contours of the current layer or the
// selection: path smoothing (644), replacing picked contours by a
// rectangle, circle or ellipse (633-635) or by drill points (622), and
// rounding all corners of the selected closed contours (623).
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The smoothing length from record 23 asked in the input line (0.001..10,
// three decimals); stored back unless Esc ended the input.
bool AskSmoothingLength(f32& length);
// Command 644.
void SmoothPathCommand();

// Shape codes of ReplaceByShapeCommand.
constexpr u8 kShapeRectangle = 10, kShapeCircle = 11, kShapeEllipse = 12;
// Turn senses: 'P' counter-clockwise, 'N' clockwise, 'A' abandoned.
char AskTurnSense();
void ReplaceByShapeCommand(u8 shape);
void ReplaceByDrillPointsCommand();
// Command 623: the radius and the angle limit asked, then every selection
// the user makes rounded until he selects nothing.
void RoundAllCornersCommand();

}  // namespace quor
