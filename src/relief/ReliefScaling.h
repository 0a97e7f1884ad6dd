// The working relief's size and height steps changed through its header
// alone (the grid stays), and its heights requantised into a number of
// steps. The size dialog, the picture import and the rhinestone layouts use
// them.
#pragma once

#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// 'S' percentages of the present steps, 'M' the extent in millimetres.
using TScaleMode = char;
constexpr TScaleMode kScaleByPercent = 'S', kScaleToMillimetres = 'M';

// Mode 'M': dx := x / (columns - 1), dy := y / (rows - 1) (a single column
// or row keeps its step), dz := z / (zmax - zmin) when the raw range is at
// least 1, else z: the relief is then exactly z high. Mode 'S': each step
// times value / 100. The millimetre range fields follow dz. False when there
// is no working relief.
bool ScaleReliefHeader(TScaleMode mode, f32 x, f32 y, f32 z);
// The same steps set in a header in memory.
void ScaledReliefHeader(TReliefHeader& h, TScaleMode mode, f32 x, f32 y, f32 z);
// The relief's height becomes size mm: dz as in mode 'M'.
bool SetReliefHeightRange(f32 size);
// Every set height v becomes zmin + Round((v - zmin) / (zmax - zmin) (n - 1)),
// zmax becomes zmin + n - 1 (dz stays); a flat relief keeps zmin everywhere;
// unset points stay unset. The old relief stays as "RELAR0.BAK". False when
// the working relief is not a whole relief file (it is then left alone).
bool QuantiseReliefHeights(i32 n);

// The layouts' names: an undo level, then the header scaled; the
// quantisation.
bool ScaleWorkRelief(TScaleMode mode, f32 x, f32 y, f32 z);
inline bool QuantizeWorkRelief(i32 n) { return QuantiseReliefHeights(n); }

}  // namespace quor
