// The grey gradation curve: one value g (-0.5 .. +0.5, record 27's
// Gradation) bends the tone scale of a picture. The curve is a cubic Bezier
// from (0, 0) to (1, 1), flattened into 20 pieces and resampled to the 2000
// samples of a TProfileCurve (length 1, end height 1); positive g steepens
// the middle tones, negative g flattens them, every curve passes through
// (0.5, 0.5). The dither cut grades each cell's darkness with it, the line
// cut and the hatch engraving the depths of their 3D paths
// (GradeFileDepths).
#pragma once

#include <string_view>

#include "platform/Pascal.h"
#include "relief/HeightProfiles.h"

namespace quor {

constexpr f32 kGradationMin = -0.5f, kGradationMax = 0.5f;
// |g| below this leaves a file's depths as they are.
constexpr f32 kGradationNoEffect = 0.02f;
constexpr i32 kGradationLastSample = kProfileSampleCount - 1;  // 1999

// The curve of g; g is held within -0.5 .. +0.5 (beyond it the control
// points leave the unit square and the curve is no function of x), a g that
// is not a number counts as 0.
void BuildGradationCurve(TProfileCurve& curve, f32 g);
// The sample index of a value u in 0..1: round(1999 u) (half to even) held
// within 0..1999; a u that is not a number gives 0.
i32 GradationIndex(f64 u);
// value := sample[GradationIndex(value / scale)] * scale.
void ApplyGradation(f32& value, const TProfileCurve& curve, f32 scale);
// Grades the value (z) of every kind-12 record of a 13-byte vector file with
// the curve of g and the scale, and writes the file back. Nothing is read or
// written when |g| < 0.02 (or g is no number), when the scale is not
// positive (a flat relief's depth range), or when the file cannot be read
// whole (a failed read never empties it).
void GradeFileDepths(std::string_view fileName, f32 g, f32 scale);

}  // namespace quor
