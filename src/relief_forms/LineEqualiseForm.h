// The line equalisation: the inside of closed contours rises from 0 at the
// contours to a height zt at a guide line (or point) inside them, linearly,
// parabolically or cubically in the distances to both. Objects are "LINIEA"
// lines (op -991): mode, the guide's two points, zt, the profile type and
// the column step. This file computes; the tool is LineEqualiseFormMenu.h.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

// Profile types and the column step's range.
constexpr i16 kLineEqualLinear = 0, kLineEqualParabolic = 1, kLineEqualCubic = 2;
constexpr u8 kLineEqualStepMax = 5;

// The height at a point with distance h to the contours and g to the
// guide: 0 where both are 0; linear w zt with w = h / (h + g); parabolic
// (1 - w^2) zt with w = g / (h + g); cubic (3 w^2 (1 - w) + w^3) zt with
// w = h / (h + g).
f64 LineEqualHeight(f64 h, f64 g, i16 profileType, f64 zt);
// A stored column step and profile type as the cycles take them: the
// nearest of 1..5 and of 0..2 (1 and 0 for what is no number).
u8 LineEqualStepOf(f64 s);
i16 LineEqualProfileOf(f64 t);

// Object n's stored values: the guide starts as a new object's (both
// points (0, 0), kind 0) so that an object without its line keeps no guide
// of another; a step or profile type read back outside its cycle is taken
// as the nearest one (LineEqualStepOf, LineEqualProfileOf). The guide's
// second point gets kind 10 when it lies apart from the first.
void ReadLineEqualisationObject(i32 n, TCombineMode& mode, TGuidePoints& guide, u8& step, i16& profileType,
                                f32& level);

// Fills the open layer from the contours of VekAR1.TMP: every s-th column
// of each span (and its first two and last two) computed, the larger value
// winning; with s > 1 the gaps of at most s columns interpolated. A step
// outside 1..5 or a profile type outside 0..2 is taken as the nearest one.
void FillLineEqualisationLayer(TReliefRaster& layer, i32& rowIndex, const TGuidePoints& guide, u8 step,
                               i16 profileType, f32 level);
// The same over contour records in memory (move records open contours;
// pen-up draws already moves).
void FillLineEqualisationRecords(std::vector<TVectorRecord> records, TReliefRaster& layer, i32& rowIndex,
                                 const TGuidePoints& guide, u8 step, i16 profileType, f32 level);
// Opens a layer, fills it and closes it with the mode.
void ComputeLineEqualisation(TCombineMode mode, bool progress, const TGuidePoints& guide, u8 step, i16 profileType,
                             f32 level);

}  // namespace quor
