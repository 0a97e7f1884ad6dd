// The radius body: a cylinder surface whose axis runs parallel to X or to
// Y, either a trough (the inside of a pipe of radius R, h deep) or a raised
// segment (the top of a round bar standing abs(h) above its sides). Its
// depth function, the constants a run prepares, and the unrolling of the
// graphic source so that lengths across the axis become arc lengths.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSettings.h"

namespace quor {

// The body's fields in the settings record.
constexpr i32 kRadiusAxisPosAt = 2629;  // f32 y of an X axis, x of a Y axis
constexpr i32 kRadiusHeightAt = 2633;   // f32 h: > 0 trough h deep, <= 0 raised segment
constexpr i32 kRadiusRadiusAt = 2637;   // f32 R
constexpr i32 kRadiusAxisAt = 2641;     // byte 1: axis parallel to X, else Y
constexpr f32 kRadiusBodyCode = 23;
// "This layout is not possible": a corrected radius of 0 or less.
constexpr i16 kMsgRadiusTooSmall = 27;

struct TRadiusBody {
    f64 axisPos = 0, h = 0, radius = 0;
    bool axisX = true;
    f64 H = 0;            // abs(h)
    f64 Rp = 0, Rp2 = 0;  // the effective radius R' and its square
    f64 c = 0;            // R' - h
};

// The constants of a run or a preview; correct: the radius corrected by the
// record's corner radius (inward for a trough, outward for a segment).
// False when a trough is left without a radius (R' <= 0): nothing may be
// projected onto it.
bool PrepareRadiusBody(const TProjectionSettings& s, bool correct, TRadiusBody& b);
// Depth at a distance d from the axis.
f64 CylinderTroughDepth(const TRadiusBody& b, f64 d);
f64 CylinderRidgeDepth(const TRadiusBody& b, f64 d);
f64 RadiusBodyDepth(const TRadiusBody& b, f64 x, f64 y);
// The half width of the curved band for a radius and height parameter.
f64 RadiusBandHalfWidth(f64 radius, f64 h);
// The core's description of the body: its depth, the step across the axis
// (step Y for an X axis), body code 23, blocks of 1000.
TBodyCore RadiusBodyCore(const TProjectionSettings& s, const TRadiusBody& b);
// The projection core onto the prepared body.
bool ProjectOntoRadiusBody(const std::string& input, const std::string& output, f32 startDepth,
                           const TProjectionSettings& s, const TRadiusBody& b, const TBodyRunHooks& hooks,
                           TBodyRunState& run);

// The unrolling: every coordinate across the axis taken as an arc length
// from the axis, c0 + R sin(min(abs(a), pi/2)) on its side, a = (v - c0) / R;
// segments are cut at step first.
bool WrapFileAroundAxis(const std::string& input, const std::string& output, bool axisX, f64 c0, f64 radius,
                        f64 step, void (*draw)(u8 kind, f32 x, f32 y));
enum class TUnrollResult { Done, NotGraphic, NoRadius, Failed };
// 8797: VekAR2.TMP unrolled through VekAR1.TMP, which then replaces it.
TUnrollResult UnrollForCylinder(const TProjectionSettings& s, void (*draw)(u8 kind, f32 x, f32 y));

}  // namespace quor
