/*
 * Turns chamfer and round-over sizes into tool depths and lateral offsets, and checks them against
 * the tool. The refusal functions return a message number, or 0 when the tool fits.
 */
#include "cycles/EdgeTreatments.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/MathConstants.h"

namespace quor {

namespace {

constexpr f32 kMinFlankDegrees = 5.0f;
constexpr f32 kMinCornerRadius = 0.1f;
constexpr f32 kMinPassOffset = 0.01f;

}  // namespace

TEdgeCut ChamferCut(f32 flankDegrees, f32 size, f32 extra, bool byWidth) {
    const f64 t = std::tan(f64(flankDegrees) * kDegToRad);
    TEdgeCut c;
    c.depth = f32(byWidth ? f64(size) / t + f64(extra) : f64(size) + f64(extra));
    c.offset = f32(t * f64(extra));
    c.side = 1;
    return c;
}

i16 ChamferRefusal(const TToolRecord& tool, f32 depth) {
    // The negated comparison also refuses a NaN. ChamferCut runs before this check, so a flank of
    // 0 can arrive with an infinite depth and is stopped here.
    if (!(tool.FWi >= kMinFlankDegrees)) return kMsgFlankTooSmall;
    if (!(depth <= tool.FEt)) return kMsgCutTooDeep;
    return 0;
}

std::vector<TEdgeCut> RoundOverPasses(f32 radius, f32 cornerRadius, i32 passes) {
    std::vector<TEdgeCut> out;
    // With radius 2, corner radius 1 and 4 passes the step is 15 degrees. Pass 1 gives sin(15) x 3
    // - 2 = -1.22, so side 2; pass 4 gives 0.60, so side 1.
    const f64 step = 90.0 / f64(passes + 2);
    const f64 r = f64(radius) + f64(cornerRadius);
    for (i32 k = 1; k <= passes; ++k) {
        const f64 a = f64(k) * step * kDegToRad;
        TEdgeCut c;
        f64 o = std::sin(a) * r - f64(radius);
        c.side = o >= 0.0 ? 1 : 2;
        o = std::fabs(o);
        c.offset = std::max(f32(o), kMinPassOffset);
        c.depth = f32((1.0 - std::cos(a)) * r);
        out.push_back(c);
    }
    return out;
}

i16 RoundOverRefusal(const TToolRecord& tool, f32 radius, i32 passes) {
    if (!(tool.FrK >= kMinCornerRadius)) return kMsgNoCornerRadius;
    if (tool.FWi > 0.0f) return kMsgFlankOnRoundOver;
    // This is the angle of the last pass in RoundOverPasses, so the two formulas have to change
    // together.
    const f64 deepest = f64(passes) * 90.0 / f64(passes + 2) * kDegToRad;
    if ((1.0 - std::cos(deepest)) * (f64(radius) + f64(tool.FrK)) > f64(tool.FEt)) return kMsgCutTooDeep;
    return 0;
}

void MillEdgePass(TCamCycleParams& work, TToolRecord& tool) {
    work.storeWithTool = 'J';
    MillOrientedBlock(work, tool);
}

}  // namespace quor
