// The library of the 57 point-pattern forms that the pattern tools stamp at
// a point, scaled by a size s: forms 1 to 5 are shaped surfaces with built-in
// profiles (1 a ball, 2 a mirrored disc, 3 and 4 three and five petals, 5 a
// cushion), forms 6 to 23 closed outlines filled with the user's profile by
// the profile gradient (polygons, stars, a circle and a ring), forms 24 to
// 57 stroke figures along which the user's profile is swept. Outlines and
// strokes are built in memory: no form touches the tool's contour files.
// All heights go into the caller's open layer, the larger value winning.
#pragma once

#include <span>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i32 kPatternFormCount = 57;
constexpr i32 kFirstOutlineForm = 6, kFirstStrokeForm = 24;
// Forms smaller than this place nothing.
constexpr f32 kPatternFormMinSize = 0.01f;

// The closed outline k (0..18) about the centre with the half sizes hx and
// hy: 0 the rectangle, 1..8 regular polygons of 3..10 corners (the first at
// (hx, 0)), 9..16 stars of 3..10 points (outer corners on 1, inner on 1/3),
// 17 the circle, 18 the ring (the circle and one of 2/3 inside it). Move
// records start each figure. Empty for another k, a half size below 0.01 or
// values that are not numbers.
std::vector<TVectorRecord> PatternFormOutline(i32 k, f32 xc, f32 yc, f32 hx, f32 hy);
// The strokes of stroke figure t (1..34, form 23 + t) about the centre at
// size s; a dot is a move and a draw at one point. Empty for another t.
std::vector<TVectorRecord> PatternFormStrokes(i32 t, f32 xc, f32 yc, f32 s);
// The kite of a petal (tip at distance s above the point) turned about the
// point by the angle, and the 17-point cushion of form 5.
std::vector<TVectorRecord> PetalOutline(f32 xc, f32 yc, f32 s, f64 angle);
std::vector<TVectorRecord> CushionOutline(f32 xc, f32 yc, f32 s);
// The built-in profile of forms 3 to 5: the straight slope of 60 degrees,
// 5 s high and 4 s long.
void PetalProfile(f32 s, TProfileCurve& curve);

// The mirror surface of form 2: the closed outline filled with the mirror
// computation of the profile (rows and columns, no asymmetry, no tilt) into
// the open layer at the base height; the mirror tool's MirrorSurfaceFormFill.
using TMirrorFormFill = void (*)(std::vector<TVectorRecord>& outline, const TProfileCurve& profile,
                                 TReliefRaster& layer, i32& rowIndex, f32 base);
extern TMirrorFormFill MirrorFormFill;

// Fills the inside of closed outlines in memory with the profile at the
// distance from the outline plus the base, the larger value winning.
void FillFormOutline(std::vector<TVectorRecord> outline, TReliefRaster& layer, i32& rowIndex,
                     const TProfileCurve& profile, f32 base);
// Sweeps the profile along strokes in memory (round caps, the base added,
// the larger value winning).
void SweepFormStrokes(std::vector<TVectorRecord> strokes, TReliefRaster& layer, i32& rowIndex,
                      const TProfileCurve& profile, f32 base);

// Form 1..57 at the point with size s into the open layer; forms 6 to 57
// take the user's profile (resampled with scales 1: it does not grow with
// the size). Nothing for another form number, a size below 0.01 or values
// that are not numbers. Esc sets CamError 1.
void PlacePatternForm(i32 form, f32 x, f32 y, f32 s, f32 base, TReliefRaster& layer, i32& rowIndex,
                      const TProfileCurve& profile);

// The entries the relief tools of the pattern menus use:
// solid form n (1..5) with two radii: form 1 the cap with Q = rx, R = ry
// and h = 0.001 - ry; forms 2..5 at size rx.
void PlaceSolidForm(i32 n, f32 x, f32 y, f32 rx, f32 ry, f32 base, TReliefRaster& layer, i32& rowIndex);
// Closed outline n (1..18) at size 1 turned by the angle (radians) and
// scaled by the scale about the point, filled with the profile gradient of
// the profile points.
void PlaceGradientForm(i32 n, f32 x, f32 y, f64 angle, f32 scale, std::span<const TProfilePoint> profile,
                       TReliefRaster& layer, i32& rowIndex, f32 base);
// Stroke figure n (1..34; 35 and 36 are no figures) at size 1 turned and
// scaled the same way, the profile swept along it.
void PlaceOutlineForm(i32 n, f32 x, f32 y, f64 angle, f32 scale, std::span<const TProfilePoint> profile,
                      TReliefRaster& layer, i32& rowIndex, f32 base);

}  // namespace quor
