// Z-level slicing: a sampled relief path (depths growing downward) is cut
// into depth levels so that the tool takes at most one level step at a
// time. Level k keeps what reaches into its band, clamps what lies deeper
// to the band's floor and leaves out what lies above the band; each level is
// appended to the stage's output file, optionally with ramps: where a piece
// starts below the band's top the tool descends along the path at an angle
// instead of plunging.
//
// The level work file is VekAR3.TMP. Failures are left in ReliefIoState;
// Esc (confirmed) sets it to 1 and cuts the current level short.
#pragma once

#include <span>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The level work file.
constexpr const char* kLevelWorkFile = "VekAR3.TMP";
// Records per block of the level clipper and of the ramp builder.
constexpr i32 kLevelBlockRecords = 2000;
// Levels of the equal-step slicers, and of the fraction slicer.
constexpr i32 kMaxZLevels = 100;
constexpr i32 kMaxFractionLevels = 10;

// With PathZSignMode set both z are negated and swapped; clear, the
// maximum becomes maximum - minimum and the minimum 0.
void AdjustExtentForZSign(TExtent3D& extent);

// Appends the levels of the input path to the output file (created when
// missing): count levels (1..100) of equal steps over the extent's z range
// (its minimum taken as at most 0), ramps at the angle in degrees (below 5
// taken as 5, above 88 none). With firstDepthFlag the first level starts
// firstDepth + 0.0002 below the range's top (0.0002 for a first depth
// below 0.00005). Nothing when ReliefIoState is above 0 on entry.
void SliceByZLevels(std::string_view input, std::string_view output, const TExtent3D& extent, i32 levelCount,
                    f32 rampAngle, bool firstDepthFlag, f32 firstDepth);
// The same; with stepwise clear every level keeps the whole path below the
// first level's top.
void SliceByZLevelsEx(std::string_view input, std::string_view output, const TExtent3D& extent, i32 levelCount,
                      f32 rampAngle, bool firstDepthFlag, bool stepwise, f32 firstDepth);
// Levels at the given fractions of the depth range (at most 10, and no
// more than the fractions given); no progress bar.
void SliceByDepthFractions(std::string_view input, std::string_view output, const TExtent3D& extent,
                           std::span<const f32> fractions, i32 levelCount, f32 rampAngle, bool firstDepthFlag,
                           bool stepwise, f32 firstDepth);

// Writes one level (output rewritten): points shallower than the lower
// bound are left out, deeper ones clamped to the upper bound; line-tos are
// points at the extent's maximum z. Exactly collinear points are dropped.
void ClipPathToLevel(std::string_view input, std::string_view output, const TExtent3D& extent, f32 lowerBound,
                     f32 upperBound);
// Appends one level file to the output (created when missing), with a ramp
// of the given length (mm) down to where each piece starts below the
// band's top.
void AddLevelRamps(std::string_view levelFile, std::string_view output, f32 rampLength, f32 upperBound,
                   f32 lowerBound);

}  // namespace quor
