// The lattice tool's side menu and dialog on the common pattern, pattern
// menu item 1 and the rebuild entry of op -984; beside them what the
// lattice and the wall share in their menus. The layer step is LatticeForm.h.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

// The dialog of the pattern values; result 3 cancelled (the values stay),
// 2 taken.
void LatticeDialog(f32& pitch, f32& angle, f32& strandHeight, f32& width, u8& smoothing, u8& result);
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
