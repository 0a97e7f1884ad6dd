// The lattice tool ("GITTER", op -984, pattern menu item 1): a woven
// lattice inside closed contours. Its strands (PatternLines.h) are swept
// with the profile as their cross-section, raised by the strand height
// where they lie high and by the base height, and clipped to the
// contours. The tool itself is LatticeFormMenu.h.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

// Numbers of the values: pitch, angle, strand height, width, smoothing,
// base height, end style (1 round); the profile name is text 0.
constexpr i32 kLatticePitch = 0, kLatticeAngle = 1, kLatticeStrandHeight = 2, kLatticeWidth = 3,
              kLatticeSmoothing = 4, kLatticeBase = 5, kLatticeEnds = 6;
// Side-menu entries: 1 the dialog, 2 profile, 3 ends, 4 base, 5 mode, 6
// preview, 7 apply.
constexpr i16 kLatticeEntryDialog = 1, kLatticeEntryProfile = 2, kLatticeEntryEnds = 3, kLatticeEntryBase = 4,
              kLatticeEntryMode = 5, kLatticeEntryPreview = 6, kLatticeEntryApply = 7;
constexpr i16 kLatticeHint = 1825;
constexpr const char* kLatticeStandardProfile = "#Rad003.000";

// Fills the open layer: the strands over the contours' extent, the profile
// swept along them, cells outside the contours unset. A profile that is
// gone is reported and sets CamError 1; a failed write of the strands
// CamError 50.
void FillLatticeLayer(TReliefRaster& layer, i32& rowIndex, u8 smoothing, const std::string& profile, u8 ends,
                      f32 zb, f32 width, f32 strandHeight, f32 angle, f32 pitch);
// The compute routine: the layer filled as above and closed with the mode.
void ComputeLattice(u8 smoothing, const std::string& profile, u8 ends, u8 progress, TCombineMode mode, f32 zb,
                    f32 width, f32 strandHeight, f32 angle, f32 pitch);

}  // namespace quor
