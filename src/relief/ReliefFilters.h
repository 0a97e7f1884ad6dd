// Three correction filters for 16-bit reliefs: the spike filter replaces
// points that stand out from all their neighbour pairs by the mean of their
// eight neighbours, the median filter replaces points by medians of three
// along the rows and columns, and the ball filter limits the curvature of
// the surface to that of a ball. The filter menu runs them from
// "RELAR0.BAK" into the working relief.
//
// Unset points stay unset, and a point whose test involves an unset
// neighbour is left as it is. The first and last rows and columns are
// edges: the spike and ball filters write them unchanged, the median
// filter takes medians along the edge. A source too small to filter (or a
// ball value that is not a positive number) is written to the target
// unchanged; a damaged source gives ReliefIoState 2 (1102 missing) and no
// target. The target is replaced only by a whole result.
#pragma once

#include <string_view>

#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

// Rows the filters need: the spike filter more than 4, the median filter
// 5, the ball filter more than 2.
constexpr i32 kSpikeFilterMinRows = 5, kMedianFilterMinRows = 5, kBallFilterMinRows = 3;

// changed := the points replaced. tolerance in mm.
void SpikeFilterFile(std::string_view source, std::string_view target, i32& changed, f32 tolerance);
// LoadReliefRecord, MedianFilterRaster, the raster written to the target.
void MedianFilterFile(std::string_view source, std::string_view target, i32& changed);
// Filters the raster in place (fewer than 5 rows: unchanged); every result
// comes from unfiltered values.
void MedianFilterRaster(TReliefRaster& raster, i32& changed, bool progress);
// Ball radius v squared (mm).
void BallFilterFile(std::string_view source, std::string_view target, f32 v);

}  // namespace quor
