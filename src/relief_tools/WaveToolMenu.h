// The wave tool's side menu: the profile, the heights and transitions at
// the start, in the middle and at the end, the middle zone's length and the
// base height; the object stored as RWEAS1 (op -961), re-applied on
// rebuilds.
#pragma once

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "relief_tools/WaveTool.h"

namespace quor {

TWaveParams WaveParamsOf(const TReliefToolValues& v);
void WaveValuesOf(const TWaveParams& p, TReliefToolValues& v);

const TReliefToolDescriptor& WaveTool();
// ReliefToolWave: 1 a new object from the selection, 0 a re-edit.
void ReliefToolWave(u8 flag);
void ReapplyWaveObject(i32 n);
// Command 1818 of the relief workspace.
void WaveCommand();

}  // namespace quor
