// The spiral pattern's side menu: the profile, the centre point, the
// spiral's parameters (a dialog), the end circles and the base height; the
// object stored as RSCHNE (op -963) on a two-record centre contour,
// re-applied on rebuilds. Item 11 of the pattern menu.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "relief_tools/SpiralPattern.h"

namespace quor {

TSpiralPatternParams SpiralParamsOf(const TReliefToolValues& v);
void SpiralValuesOf(const TSpiralPatternParams& p, TReliefToolValues& v);
// Before a preview or the apply: a profile chosen (else text 29405 and
// false).
bool CheckSpiralProfileChosen(const TSpiralPatternParams& p);
// The end circles' caption: 'E' text 3472, 'J' 3473, 'K' 3474, else 101.
std::string SpiralCirclesCaption(TSpiralCircles circles);
// The seven numbers of the spiral (R0, R1, P, start angle, angle step, Z0,
// Z1) in a dialog; cancel keeps them.
void SpiralParameterDialog(TReliefToolValues& v);

const TReliefToolDescriptor& SpiralTool();
// SpiralPatternTool: 1 a new spiral, 0 a re-edit of the selection's.
void SpiralPatternTool(u8 flag);
void ReapplySpiralPattern(i32 n);

constexpr i16 kMsgSpiralCircles = 29406;

}  // namespace quor
