// Two small height helpers of the relief tools: scaling an open tool layer
// to a given highest point, and the built-in height profiles of the
// gradient types (no profile file needed).
#pragma once

#include "platform/Pascal.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefToolKit.h"

namespace quor {

struct TReliefRaster;

// Multiplies every set height of the layer (in mm) by h / M, M the highest
// set height; nothing when the layer has no set point or M is 0. A negative
// M flips the signs. Heights are written back through the row access in mm,
// which keeps them within -32766..32767: a result beyond the 16 bits never
// wraps into a pit or into "unset".
void ScaleLayerToHeight(TReliefRaster& layer, f32 height);

// The point list (x, z in 0..1) of a gradient type: 0 step, 1 linear, 2
// radius, 4 parabola, 5 cubic; 3, 6 and every other value linear.
i32 BuiltInProfilePoints(TGradientType type, TProfilePoint* points);
// Fills the 2000 samples of the gradient type's profile, a flat part of
// plateau (x from 1 to 1 + plateau) appended when plateau > 0, resampled
// with the scales; returns the length, the step and the end height.
void BuiltInProfileCurve(i16 type, f32* samples, f32& length, f32 zScale, f32 xScale, f32& endHeight, f32& step,
                         f32 plateau);

}  // namespace quor
