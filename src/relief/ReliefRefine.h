// Making a relief finer or smoother: doubling the grid resolution of a
// relief file (every step halved, the new points interpolated), smoothing a
// relief raster with a fixed 5 x 5 or 7 x 7 weight kernel, and refining (the
// doubling, then the smoothing). The relief milling refines its envelope
// relief, the filter menu smooths and refines, the scale menu doubles.
// docs/relief-milling-kernels.md holds the readings.
#pragma once

#include <string_view>

#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

// Sources wider than this cannot be doubled.
constexpr i32 kDoubleMaxColumns = 16384;
// The scratch file of refining.
constexpr const char* kRefineScratchFile = "SRELAR1.BAK";

// Writes the target with twice the rows and columns and half the steps.
// Source point (k, i) (file order) lands at target (2k + 1, 2i + 1); the
// target's x0 is the source's less the new step, so every source point keeps
// its place; y0 stays. The rows between are interpolated; a point next to an
// unset one stays unset (the between rows take a set diagonal pair then).
// ReliefIoState: 0 done; 1 Esc, more than 16384 columns or more than 32767
// rows; 2 damaged source; 1102 missing; guarded I/O codes. The target is
// replaced only by a whole result: otherwise it stays as it was.
void DoubleReliefResolution(std::string_view source, std::string_view target);

// Smooths the raster with the 5 x 5 kernel (kernel 5, and any value but 7)
// or the 7 x 7 kernel (7). The first and last 2 (3) rows and columns stay.
// Unset points stay unset; a set point averages its set neighbours (the
// weights of the unset ones left out of the sum and the divisor). A raster
// with fewer than kernel + 1 rows or fewer than kernel columns is left as
// it is. zmin, zmax and the mm range follow the set heights. Esc sets
// ReliefIoState 1 (rows not reached stay as they were).
void SmoothRaster(TReliefRaster& raster, u8 kernel);
// LoadReliefRecord, SmoothRaster, the raster written to the target (file
// order). Nothing is written after a failure or Esc.
void SmoothReliefFile(std::string_view source, std::string_view target, u8 kernel);
// SmoothReliefFile, but no point ends below its height before: a smoothed
// tool envelope that never lets the tool reach below the envelope itself
// (the plain smoothing lowers crests and the tops of steep walls).
void SmoothReliefFileAbove(std::string_view source, std::string_view target, u8 kernel);
// DoubleReliefResolution into "SRELAR1.BAK", SmoothReliefFile from it to
// the target, the scratch deleted. Source and target may be the same file.
// A doubling that did not finish (Esc, refusal) ends the refine with the
// target unchanged.
void RefineReliefFile(std::string_view source, std::string_view target, u8 kernel);

}  // namespace quor
