/*
 * Computes the depth of a body made of two crossed arc sections, A varying with y and B with x, as
 * the sum of both. PrepareSaddleBody has to run first, as it fills the constants from the
 * settings; the core built from them then carries the depth function into the shared body
 * projection.
 */
#include "projection/SaddleBody.h"

#include <algorithm>
#include <cmath>

namespace quor {

f64 SaddleArcDepth(f64 h, f64 radius, f64 d) {
    // For h = 2 and radius 10 the trough is 2 deep on its axis and ends at d = 6, where s = c = 8.
    // With h = -2 the segment starts at 0 on the axis and reaches its cap of 2 at d = 6.
    const f64 r2 = radius * radius, d2 = d * d;
    if (h > 0) {
        if (d2 >= r2) return 0.0;
        const f64 s = std::sqrt(r2 - d2), c = radius - h;
        return s > c ? s - c : 0.0;
    }
    const f64 z = d2 >= r2 ? radius : radius - std::sqrt(r2 - d2);
    return std::min(z, std::fabs(h));
}

f64 SaddleBodyDepth(const TSaddleBody& b, f64 x, f64 y) {
    return SaddleArcDepth(b.hA, b.RA, y - b.PA) + SaddleArcDepth(b.hB, b.RB, x - b.PB);
}

void PrepareSaddleBody(const TProjectionSettings& s, bool correct, f64 xMin, f64 xMax, f64 yMin, f64 yMax,
                       TSaddleBody& b) {
    b = TSaddleBody{};
    b.PA = ProjectionFieldF32(s, kSaddleAxisAAt);
    b.PB = ProjectionFieldF32(s, kSaddleAxisBAt);
    b.hA = ProjectionFieldF32(s, kSaddleHeightAAt);
    b.hB = ProjectionFieldF32(s, kSaddleHeightBAt);
    b.RA = ProjectionFieldF32(s, kSaddleRadiusAAt);
    b.RB = ProjectionFieldF32(s, kSaddleRadiusBAt);
    if (correct) {
        const f64 r = s.cornerRadius;
        b.RA = b.hA > 0 ? b.RA - r : b.RA + r;
        b.RB = b.hB > 0 ? b.RB - r : b.RB + r;
    }
    // The negated test also catches a radius that is no number, before the range below is worked
    // out from it.
    for (f64* radius : {&b.RA, &b.RB})
        if (!(*radius >= 0)) {
            *radius = 0;
            b.radiusCut = true;
        }
    const auto A = [&b](f64 d) { return SaddleArcDepth(b.hA, b.RA, d); };
    const auto B = [&b](f64 d) { return SaddleArcDepth(b.hB, b.RB, d); };
    const f64 qA = std::clamp(b.PA, std::min(yMin, yMax), std::max(yMin, yMax));
    const f64 qB = std::clamp(b.PB, std::min(xMin, xMax), std::max(xMin, xMax));
    const f64 U = std::max({std::fabs(A(0) + B(xMin - qB)), std::fabs(A(0) + B(0)), std::fabs(A(0) + B(xMax - qB))});
    const f64 V = std::max({std::fabs(A(yMin - qA) + B(0)), std::fabs(A(0) + B(0)), std::fabs(A(yMax - qA) + B(0))});
    const bool same = (b.hA > 0 && b.hB > 0) || (b.hA < 0 && b.hB < 0);
    // Troughs of 2 and 3 with their axes inside the layout give U = V = 5 and a range of 10; with
    // opposite signs the larger of the two is taken.
    b.range = same ? U + V : std::max(U, V);
}

TBodyCore SaddleBodyCore(const TProjectionSettings& s, const TSaddleBody& b) {
    TBodyCore core;
    // b is captured by value, so the core stays valid after the caller's body is gone.
    core.depth = [b](f64 x, f64 y) { return SaddleBodyDepth(b, x, y); };
    core.step = (s.stepX + s.stepY) / 2;
    core.bodyCode = kSaddleBodyCode;
    core.block = kSaddleCoreBlock;
    return core;
}

bool ProjectOntoSaddleBody(const std::string& input, const std::string& output, f32 startDepth,
                           const TProjectionSettings& s, const TSaddleBody& b, const TBodyRunHooks& hooks,
                           TBodyRunState& run) {
    return ProjectOntoBody(input, output, startDepth, SaddleBodyCore(s, b), hooks, run);
}

const char* SaddleBodyPicture(const TProjectionSettings& s) {
    const f32 hA = ProjectionFieldF32(s, kSaddleHeightAAt), hB = ProjectionFieldF32(s, kSaddleHeightBAt);
    if (hB < 0) return hA <= 0 ? "ProjBSattelEE" : "ProjBSattelEV";
    return hA <= 0 ? "ProjBSattelVE" : "ProjBSattelVV";
}

}  // namespace quor
