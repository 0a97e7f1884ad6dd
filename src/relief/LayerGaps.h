// Post-processing of an open relief layer before it is merged: closing
// short gaps of unset points by linear interpolation along rows, columns
// or between two row neighbours, and smoothing with a window of seven rows.
// Tools that sample their surface line by line leave such holes and steps.
// A gap is opened only by the exact unset value -32767; every value below
// -32766 counts as unset inside a gap. All four do nothing while CamError
// is above 0 (a cancelled fill).
#pragma once

#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

// Runs of unset points between two set values, at most maximumGap - 1 long
// (so the set ends lie at most maximumGap apart), get the values of the
// line between them. Unset points before the first and after the last set
// value stay.
void FillRowGaps(TReliefRaster& raster, i32 maximumGap);
void FillColumnGaps(TReliefRaster& raster, i32 maximumGap);
// Single unset points between a set upper and lower neighbour get their
// mean; rows are worked in ascending order in place.
void FillPointGaps(TReliefRaster& raster);
// Smooths rows 3 .. rows - 4 in place: diagonal and pair averages at
// distances up to the radius (1 to 4), each read from the unsmoothed layer
// and taken only where every value it reads is set.
void SmoothLayer(TReliefRaster& raster, i32 radius);

// The run-filling rule over one line of values at a stride, for the
// row and column fills of both the layers and the 16-bit rasters.
void FillLineGaps(i16* line, i32 count, std::ptrdiff_t stride, i32 maximumGap);

}  // namespace quor
