// Closed laps over a rectangle for the relief clearing drivers (and relief
// milling directly): flat move-to / line-to records (z 0).
//
//   k   concentric circles about the centre, clipped to the rectangle
//   t   concentric rectangles
//   T   rectangular spiral with quarter-circle corners
//   C   rectangular spiral keeping the rectangle's proportions, corners
//       rounded with quadratic curves
//
// Direction 'A' works from the outside inward, any other letter from the
// inside outward. A step-over that is not a positive number or a corner
// that is not a number leaves the file empty; the number of laps is capped
// at (larger side / step-over + 2) so nothing can loop without end.
#pragma once

#include <string_view>

#include "clearing/LetterStrategies.h"
#include "platform/Pascal.h"

namespace quor {

// Work file the circles are clipped through.
constexpr const char* kLapsClipFile = "VekAR2.TMP";

// Letter k or t into a newly created output file. File errors set
// ReliefIoState.
void ConcentricLaps(TStrategyLetter letter, char direction, std::string_view outputName, f64 x1, f64 y1, f64 x2,
                    f64 y2, f64 stepOver);

// Letter C or T into the emptied output file; rounding is T's wanted corner
// radius (mm).
void RoundedSpiral(TStrategyLetter letter, char direction, std::string_view outputName, f64 x1, f64 y1, f64 x2,
                   f64 y2, f64 stepOver, f64 rounding);

}  // namespace quor
