/*
 * Computes the depth of a lying cone at a point. PrepareConeBody turns the settings and layout
 * limits into a TConeBody, and ConeBodyDepth moves a point into axis coordinates and picks the
 * trough or raised formula. The depth functions divide by the axis length, so they need a body for
 * which PrepareConeBody returned true.
 */
#include "projection/ConeBody.h"

#include <algorithm>
#include <cmath>

#include "projection/ProjectionServices.h"

namespace quor {

bool PrepareConeBody(const TProjectionSettings& s, bool correct, f64 xMin, f64 xMax, f64 yMin, f64 yMax,
                     TConeBody& b) {
    b = TConeBody{};
    b.axisX = ProjectionFieldByte(s, kConeAxisAt) == 1;
    b.P = ProjectionFieldF32(s, kConeAxisPosAt);
    const f64 h1 = ProjectionFieldF32(s, kConeHeight1At), h2 = ProjectionFieldF32(s, kConeHeight2At);
    f64 R1 = ProjectionFieldF32(s, kConeRadius1At), R2 = ProjectionFieldF32(s, kConeRadius2At);
    if (correct) {
        const f64 r = s.cornerRadius;
        R1 = h1 > 0 ? R1 - r : R1 + r;
        R2 = h2 > 0 ? R2 - r : R2 + r;
    }
    // The negated test also catches a value that is not a number. A radius of 2 less a corner
    // radius of 3 becomes 0 and sets radiusCut.
    for (f64* radius : {&R1, &R2})
        if (!(*radius >= 0)) {
            *radius = 0;
            b.radiusCut = true;
        }
    b.R1 = R1;
    b.dR = R2 - R1;
    b.start = b.axisX ? std::min(xMin, xMax) : std::min(yMin, yMax);
    b.L = b.axisX ? std::fabs(xMax - xMin) : std::fabs(yMax - yMin);
    b.h1 = h1;
    b.dh = h2 - h1;
    b.M = std::max(std::fabs(h1), std::fabs(h2));
    return std::isfinite(b.L) && b.L >= kConeMinAxisLength;
}

// The circle's centre lies R - h above the surface. With R = 10 and h = 4 the depth is 4 at b = 0,
// 2 at b = 6 and 0 from b = 8 outwards.
f64 ConeTroughDepth(const TConeBody& c, f64 a, f64 b) {
    const f64 t = a / c.L, R = c.R1 + c.dR * t;
    const f64 lift = R - (c.h1 + c.dh * t);
    if (b * b >= R * R) return 0.0;
    const f64 s = std::sqrt(R * R - b * b);
    return s > lift ? s - lift : 0.0;
}

// The crest is 0 deep at the higher end: h1 = -4 and h2 = -6 put it 2 deep at the first end and 0
// at the second. The flanks fall away from it until M cuts them off at 6.
f64 ConeRaisedDepth(const TConeBody& c, f64 a, f64 b) {
    const f64 t = a / c.L, R = c.R1 + c.dR * t;
    const f64 crest = c.dh >= 0 ? c.dh * t : std::fabs(c.dh) * (c.L - a) / c.L;
    const f64 z = b * b < R * R ? crest + R - std::sqrt(R * R - b * b) : crest + R;
    return std::min(z, c.M);
}

// The sign of h1 decides for the whole length, which relies on both heights having the same sign,
// as SetConeEndHeight keeps them.
f64 ConeBodyDepth(const TConeBody& c, f64 x, f64 y) {
    const f64 a = (c.axisX ? x : y) - c.start, b = (c.axisX ? y : x) - c.P;
    return c.h1 > 0 ? ConeTroughDepth(c, a, b) : ConeRaisedDepth(c, a, b);
}

f32 SetConeStartDepth(const TProjectionSettings& s, const TConeBody& c, bool& tooDeep) {
    tooDeep = false;
    if (!(c.h1 < 0) || !(c.L >= kConeMinAxisLength)) return s.depth;
    const f32 lift = SlopeRadiusCorrection(s, f32(std::fabs(c.dh / c.L)));
    tooDeep = lift > s.value46;
    return s.depth - lift;
}

void SetConeEndHeight(TProjectionSettings& s, bool first, f32 value) {
    const i32 own = first ? kConeHeight1At : kConeHeight2At, other = first ? kConeHeight2At : kConeHeight1At;
    SetProjectionFieldF32(s, own, value);
    const f32 magnitude = std::fabs(ProjectionFieldF32(s, other));
    // Zero counts as raised, so it makes the other height negative or zero.
    SetProjectionFieldF32(s, other, value > 0 ? magnitude : -magnitude);
}

TBodyCore ConeBodyCore(const TProjectionSettings& s, const TConeBody& c) {
    TBodyCore core;
    // The body is captured by value, so the core stays valid after the caller's TConeBody is gone.
    core.depth = [c](f64 x, f64 y) { return ConeBodyDepth(c, x, y); };
    core.step = c.axisX ? s.stepY : s.stepX;
    core.bodyCode = kConeBodyCode;
    core.block = kConeCoreBlock;
    return core;
}

bool ProjectOntoConeBody(const std::string& input, const std::string& output, f32 startDepth,
                         const TProjectionSettings& s, const TConeBody& c, const TBodyRunHooks& hooks,
                         TBodyRunState& run) {
    return ProjectOntoBody(input, output, startDepth, ConeBodyCore(s, c), hooks, run);
}

const char* ConeBodyPicture(const TProjectionSettings& s) {
    const bool axisX = ProjectionFieldByte(s, kConeAxisAt) == 1;
    const bool trough = ProjectionFieldF32(s, kConeHeight1At) > 0;
    if (axisX) return trough ? "ProjBKegXV" : "ProjBKegXE";
    return trough ? "ProjBKegYV" : "ProjBKegYE";
}

}  // namespace quor
