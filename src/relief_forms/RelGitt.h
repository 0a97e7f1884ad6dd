// The lattice tool ("GITTER", op -984, pattern menu item 1): a woven
// lattice inside closed contours. Its strands (PatternLines.h) are swept
// with the profile as their cross-section, raised by the strand height
// where they lie high and by the base height, and clipped to the
// contours.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"
#include "relief_tools/ReliefToolPatternMenu.h"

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

// The dialog of the pattern values; result 3 cancelled (the values stay),
// 2 taken.
void LatticeDialog(f32& pitch, f32& angle, f32& strandHeight, f32& width, u8& smoothing, u8& result);
// Fills the open layer: the strands over the contours' extent, the profile
// swept along them, cells outside the contours unset. A profile that is
// gone is reported and sets CamError 1; a failed write of the strands
// CamError 50.
void FillLatticeLayer(TReliefRaster& layer, i32& rowIndex, u8 smoothing, const std::string& profile, u8 ends,
                      f32 zb, f32 width, f32 strandHeight, f32 angle, f32 pitch);
// The compute routine: the layer filled as above and closed with the mode.
void ComputeLattice(u8 smoothing, const std::string& profile, u8 ends, u8 progress, TCombineMode mode, f32 zb,
                    f32 width, f32 strandHeight, f32 angle, f32 pitch);

const TReliefToolDescriptor& LatticeTool();
void ReliefToolLattice(u8 flag);
void ReapplyLatticeObject(i32 n);

// What the lattice and the wall share in their side menus: the end style's
// caption and icon, the base height's caption and input, the refusal
// without a profile (text 16301).
std::string PatternEndsShown(const TReliefToolValues& v, i32 ends);
const char* PatternEndsIcon(const TReliefToolValues& v, i32 ends);
std::string PatternBaseShown(const TReliefToolValues& v, i32 base);
void PatternInputBase(TReliefToolValues& v, i32 base);
bool PatternProfileChosen(const TReliefToolValues& v);
void PatternChooseProfile(TReliefToolValues& v, i32 entry);
// Before object n of the tool is computed anew: false when its profile
// file is gone, which is reported (ReportMissingFile with the stored
// name); true when nothing is to be computed or the file is there.
bool PatternProfileStillThere(const TReliefToolDescriptor& tool, i32 n);
// The first n characters of a text, trimmed.
std::string PatternCaption(i16 text, std::size_t n);

}  // namespace quor
