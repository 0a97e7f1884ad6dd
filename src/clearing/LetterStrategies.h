// Clearing a rectangle by strategy letter: the flat passes (move-to and
// line-to records, z 0) that the relief clearing drivers drape over a relief
// and cut into Z levels, and that the dental module uses for its blanks.
//
//   H       zig-zag lines along X from the top down
//   I, h    one-way lines along X (left to right) from the top down
//   V       zig-zag lines along Y from the left
//   W, v    one-way lines along Y (bottom to top) from the left
//   R       rectangular laps, inward ('A') or outward from a central one;
//           inward, a line along the middle of a last lap more than 2 s
//           wide and high
//   S       one-way line pairs, from the top and bottom edges inward ('A')
//           or from the middle outward (then a pair on the edges where the
//           last one stopped more than s short of them)
//   K       elliptic spiral inscribed in the rectangle
//   L       spiral on an ellipse 1.415 times larger, clipped to the
//           rectangle (the stretches outside become lifts)
//   M, O    rays from the centre in zig-zag order (O: to the boundary)
//   N, P    one-way rays from the centre (P: to the boundary)
#pragma once

#include <string_view>

#include "platform/Pascal.h"

namespace quor {

// The one-letter code of a relief or dental clearing strategy.
using TStrategyLetter = char;

// ReliefIoState of a letter a driver has no strategy for (nothing is
// written or appended).
constexpr i16 kReliefIoUnknownStrategy = 1120;
// ReliefIoState of a hatch that failed (CamError then holds the hatch
// error + 20; nothing is appended for the stage), and of a clearing inside
// the contours that a routine stopped (CamError holds its error: the
// offset passes of D, E, F, the spiral of U, u, the sort of the groups;
// nothing is appended for the stage).
constexpr i16 kReliefIoHatchFailed = 1121;
constexpr i16 kReliefIoContourClearingFailed = 1122;

// Records of the output buffer.
constexpr i32 kLetterBufferRecords = 2000;
// Angle steps (radians) at or below this choose the constant-chord spiral.
constexpr f64 kConstantChordAngleStep = 0.0018326;

// Creates (rewrites) the output file and writes the passes of the letter
// over the rectangle (X1, Y1) - (X2, Y2) with the step-over (mm); the angle
// step (radians) is used by K and L. The direction letter 'A' makes the
// laps and spirals (R, S, K, L) work from the outside inward. A letter not
// listed, a step-over that is not a positive number or a corner that is
// none leave the file empty. File errors set ReliefIoState.
void ClearRectangleByLetter(TStrategyLetter letter, char direction, std::string_view outputName, f64 x1, f64 y1,
                            f64 x2, f64 y2, f64 stepOver, f64 angleStep);

// Where the ray from the centre through (px, py) leaves the rectangle: the
// first of its sides (right, top, left, bottom) whose crossing lies on the
// side and ahead of the centre. False (out unchanged) when none does.
bool ClipRayToRectangle(f64 cx, f64 cy, f64 px, f64 py, f64 x1, f64 y1, f64 x2, f64 y2, f64& outX, f64& outY);

// Scale of the ellipse through the corners of a box with the box's
// proportions (square root of 2).
constexpr f64 kBoxCornerEllipseScale = 1.4142135623730951;

// The spiral of K (inward for direction 'A', outward otherwise; constant
// chords for angle steps at or below kConstantChordAngleStep) on the ellipse
// through the box's corners, centred in the box, with no snap of the centre
// and no clipping. Creates (rewrites) the output file; values that are no
// numbers or a step-over of 0 or below leave it empty.
void BoxCornerEllipseSpiral(char direction, std::string_view outputName, f64 x1, f64 y1, f64 x2, f64 y2,
                            f64 stepOver, f64 angleStep);

}  // namespace quor
