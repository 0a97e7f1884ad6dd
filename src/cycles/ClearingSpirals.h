// Rectangular clearing spirals over the work area (entries 5 and 6 of the
// clearing-pattern menu):
// - the rounded spiral: laps of a rectangle inset by an allowance, with
//   circular corners of a radius, shrinking by the stepover per lap; 'S'
//   and 'R' counter-clockwise, 'T' and 'U' clockwise, 'R' and 'T' then
//   reversed so that they run from the inside out. Appended to a file.
// - the proportional spiral: sides that grow in proportion to the
//   rectangle so that all four reach it together, corners rounded by
//   quadratic Bezier curves; 'T' (also 'G') from the centre outward, 'U'
//   (also 'C') from outside inward. It replaces the file's contents.
// Both are a move (11) and line-to records (10), z 0.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Records per block write.
constexpr i32 kSpiralBlock = 1000;
// Steps below this (and steps or sizes that are no numbers) are refused:
// the laps would never end.
constexpr f64 kSpiralLeastStep = 0.001;

// The rounded spiral in its own order (R and T reversed); empty when
// refused: an unknown letter, a step below kSpiralLeastStep, a radius or
// allowance that is no number. It opens with a move.
std::vector<TVectorRecord> RoundedRectSpiralRecords(const TExtent2D& limits, char mode, f64 radius,
                                                    f64 allowance, f64 step);
// The proportional spiral; empty when refused: an unknown letter, a bad
// step, or a work area of no size.
std::vector<TVectorRecord> SmoothSpiralRecords(const TExtent2D& limits, char mode, f64 step);

// The writers: false (nothing written) when refused or a write failed.
// colour above 0 draws the records in it.
bool ClearingSpiralRounded(const std::string& file, i16 colour, const TExtent2D& limits, char mode, f64 radius,
                           f64 allowance, f64 step);
bool ClearingSpiralSmooth(const std::string& file, i16 colour, const TExtent2D& limits, char mode, f64 step);

}  // namespace quor
