// Hammer blows ("HAMMER", op -962): the area of closed contours (or the
// view around them) covered row by row with elliptic blows whose radii vary
// at random; each blow's height is the geometric mean of a built-in
// gradient profile across its row and across its column, blows keep the
// higher value where they overlap, and the layer is clipped to the region
// and merged into the working relief. The tool with its side menu is
// HammerBlowsMenu.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

constexpr i16 kHammerOp = -962;
constexpr i16 kHammerCommand = 1814;
// The least X and Y distance (the steppers' step): a smaller one would
// never advance the rows or the blows of a row.
constexpr f32 kHammerMinDistance = 0.01f;
constexpr i16 kMsgHammerDistance = 29608;

// The values of a new tool run.
THammerProps HammerDefaults();

// A stored line's values made safe to build with: radii, variations,
// distances, blow height and plateau within the steppers' 0..100 (a value
// that is not a number takes the default), the base height finite, the
// seed within 0..100. Distances below 0.01 stay for the build to refuse.
void ClampHammerValues(THammerProps& p);
// The profile of every blow: the gradient type's built-in curve scaled by
// the blow height in z and in x, with the plateau.
void HammerProfile(const THammerProps& p, TProfileCurve& curve);
// P(t): the end height for t >= 1, else sample trunc(length t / step)
// kept within the samples.
f32 HammerProfileAt(const TProfileCurve& curve, f64 t);

// One blow: the closed ellipse (a move and the records of a full turn) in
// the open layer, heights round((sqrt(m u) + base) / dz) where higher.
// Blows with a radius below half a grid step place nothing.
void PlaceHammerBlow(const TVectorRecord* ellipse, i32 count, const TExtent2D& extent, TReliefRaster& layer,
                     const TProfileCurve& curve, f32 baseHeight);
// The blows over the region of the contours of VekAR1.TMP into the open
// layer, clipped to it. CamError 1 when nothing may be merged: fewer than
// two contour records, Esc, or a distance below 0.01 mm (text
// kMsgHammerDistance).
void HammerBlowsIntoLayer(const THammerProps& p, TReliefRaster& layer, i32& rowIndex);
// The whole build: one tool layer, the blows, merged with the mode
// (ROSICH.TMR receives the layer).
void GenerateHammerBlows(const THammerProps& p);

}  // namespace quor
