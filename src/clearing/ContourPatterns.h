// Clearing inside the selected contours by pattern, one group (an outer
// contour with the contours inside it) at a time: a pattern is laid over
// the group's box, clipped to the group's area and appended to the pass
// file.
//
//   G   zig-zag lines along X, pieces joined where the gap is short
//   Q   rectangular laps on the box (inward for 'A')
//   U   spiral following the group's leftmost contour, counter-clockwise
//   u   the same spiral, clockwise
//   q   elliptic spiral through the box's corners
#pragma once

#include <string>

#include "clearing/LetterStrategies.h"
#include "platform/Pascal.h"

namespace quor {

// Work files: the contours, then the sorted groups; the orientation; one
// group's pattern; the split pattern.
constexpr const char* kGroupContourFile = "VekAR6.TMP";
constexpr const char* kGroupOrientFile = "VekAR7.TMP";
constexpr const char* kGroupPatternFile = "VekAR9.TMP";
constexpr const char* kGroupSplitFile = "VekAR10.TMP";

// Contour files of more records than this are refused (ReliefIoState 1101).
constexpr i32 kGroupContourFileMax = 200000;
// Contour points farther from the origin than this (mm) are refused.
constexpr f64 kGroupCoordinateLimit = 1.0e6;
// A group box more step-overs wide or high than this is refused.
constexpr f64 kGroupPatternLineLimit = 200000.0;

// ReliefIoState of a contour file of more than kGroupContourFileMax
// records. Refused with kReliefIoRefused (2): too few records (at most 3),
// a point that is not a number or lies beyond kGroupCoordinateLimit, a
// step-over that is not a positive number, a group too large for the
// step-over.
constexpr i16 kReliefIoGroupFileTooLong = 1101;

bool IsContourPatternLetter(TStrategyLetter letter);

// Clears every group of the contour file with the letter's pattern into the
// output file (rewritten). ReliefIoState is set to 0 first. The join
// distance (G) becomes at least 1.05 s; angleStep is q's spiral angle step
// (radians). Returns the number of groups cleared.
//
// Any failure leaves the output empty and returns 0: ReliefIoState says why
// (kReliefIoRefused, kReliefIoGroupFileTooLong, a file error, 1 for
// Esc, kReliefIoUnknownStrategy for a letter not listed above), or CamError
// does when a routine called for a group failed (the spiral of U/u, the sort); the groups
// cleared before it are not kept, so a stage never holds part of a layout.
i32 ClearContourGroups(const std::string& contourName, TStrategyLetter letter, char direction,
                       const std::string& outputName, f64 joinDistance, f64 angleStep, f64 stepOver);

}  // namespace quor
