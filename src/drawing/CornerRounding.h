// Rounding every corner of the closed contours of a file by a radius: each
// contour is corrected outward by r, inward by 2r and outward by r again
// (cutter-radius correction), which rounds the convex and the concave
// corners alike. Results go to the end of the current layer file.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// A contour buffer holds at most this many records; a longer contour is not
// rounded.
constexpr i32 kRoundContourMax = 32766;
// Parameter places: the radius (record 0, byte 124) and the corner angle
// limit handed to the correction (record 32, byte 24).
constexpr i32 kRoundRadiusAt = 124;
constexpr i32 kRoundAngleAt = 24;

// Rounds the closed contours of the file with the second value v (the
// correction's rounding angle) and the radius r. Every contour that is not
// rounded (too short, too long, open, or refused by a correction step)
// goes to the current layer unchanged; the result is their number. An open
// contour shows message 1641, sets CamError to 1 and ends the rounding: it
// and the contours after it go back unchanged.
i32 RoundContourCorners(const std::string& file, f32 v, f32 r);

}  // namespace quor
