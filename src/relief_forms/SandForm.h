// The sand pattern tool ("SAND__", op -979, pattern menu item 5): random
// grains inside closed contours. With density n on average one cell in n
// gets a grain of a random height between the base height and the base
// plus the scatter height; the other cells stay unset, so the merge leaves
// the relief there as it is. The generator is the program's one
// (foundation/base/RandomGenerator), seeded from the clock service once a
// computation; a fixed seed makes a run repeatable. The tool itself is
// SandFormMenu.h.
#pragma once

#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

// Numbers of the values: base height, scatter height, density.
constexpr i32 kSandBase = 0, kSandScatter = 1, kSandDensity = 2;
// Side-menu entries: 1 scatter, 2 density, 3 base, 4 mode, 5 preview, 6
// apply.
constexpr i16 kSandEntryScatter = 1, kSandEntryDensity = 2, kSandEntryBase = 3, kSandEntryMode = 4,
              kSandEntryPreview = 5, kSandEntryApply = 6;
constexpr i16 kSandHint = 1823;

// The density a stored real stands for: rounded (ties to even) and kept
// within 1..20; a value that is not a number is the default 3.
i32 SandDensity(f32 stored);
// Writes the grains into the open layer, inside the closed contours of
// VekAR1.TMP (the span walk): the generator seeded once, then for each
// cell, when the density is 1 or a draw of 0..density-1 gives 0, a height
// of base + r scatter (r a draw in [0, 1)) replacing the cell.
void FillSandLayer(TReliefRaster& layer, i32& rowIndex, i32 density, f32 base, f32 scatter);
// The compute routine: a layer filled as above and closed with the mode.
void ComputeSand(i32 density, TCombineMode mode, f32 base, f32 scatter);

}  // namespace quor
