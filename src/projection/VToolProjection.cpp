/*
 * Lays record contours onto cylinder bodies for a V-shaped cutter. Settings and tool become a
 * TVToolPass, whose case, radius and limit fix the depth formula; ProjectWithVTool then streams
 * the input in blocks through a TVToolState, which keeps the previous point and depth and writes
 * the subdivided result. A saddle runs this core twice, the second time over a scratch file where
 * the first pass's depths serve as the points' own. TBodyRunState is shared by the passes, so one
 * that failed keeps the next from starting.
 */
#include "projection/VToolProjection.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "projection/ProjectionServices.h"
#include "projection/RadiusBody.h"

namespace quor {

namespace {

constexpr i32 kVToolBlock = 1000;
constexpr i32 kVToolBuffer = 5000;
constexpr f64 kSmallest = 0.0001;
constexpr f64 kVToolDegToRad = 3.14159265358979323846 / 180.0;
constexpr f64 kTroughAllowance = 0.35;  // of the tool depth, added to a trough's radius
constexpr f64 kSecondPassAngle = 0.1;
constexpr i16 kFirstColour = 12, kSecondColour = 13;

f64 AtLeastSmall(f64 v) { return std::fabs(v) < kSmallest ? kSmallest : v; }

bool IsTrough(TVToolCase c) { return c == 1 || c == 3; }
bool AcrossY(TVToolCase c) { return c == 1 || c == 2; }

}  // namespace

// The tangent must not be 0, because W here and the flank lines in VToolDepthInTrough divide by
// it.
TVToolShape MakeVToolShape(f64 angleDegrees, f64 tipWidth, f64 radius, f64 limit) {
    TVToolShape v;
    v.T = std::tan(angleDegrees * kVToolDegToRad);
    v.tip = tipWidth;
    v.W = tipWidth / v.T;
    v.R = radius;
    v.L = limit;
    return v;
}

f64 VToolRidgeDepth(const TVToolShape& v, f64 d) {
    // The test against R keeps the root's argument positive. With R = 20 and L = 5, d = 12 gives
    // 20 - 16 = 4, while d = 16 gives 8 and is cut to 5.
    const f64 z = d * d >= v.R * v.R ? v.R : v.R - std::sqrt(v.R * v.R - d * d);
    return std::min(z, v.L);
}

void VToolDepthInTrough(const TVToolShape& v, f64 u, f64 p, f64 z0, f64& z, f64& uOut) {
    const f64 R = v.R, c = v.L, T = v.T;
    const f64 d = std::fabs(p - u);
    z = z0;
    uOut = u;
    if (d >= R) return;
    if (z0 < 0) {
        // Above the work the flanks rest on nothing: the trough's own depth.
        const f64 s = std::sqrt(R * R - d * d);
        z = (s > c ? s - c : 0.0) + z0;
        return;
    }
    // k is the cutter's reach to either side at depth z0. e and f are the trough's depths at that
    // reach away from the axis and towards it; beyond R the root counts as 0, which leaves -c.
    const f64 k = z0 * T + v.tip;
    const f64 e = std::fabs(d + k) < R ? std::sqrt(R * R - (d + k) * (d + k)) - c : -c;
    const f64 f = std::fabs(d - k) < R ? std::sqrt(R * R - (d - k) * (d - k)) - c : -c;
    // The sum is done at p - d whichever side u lies on. A line of slope -1 / T through (g1, f)
    // and one of slope 1 / T through (g2, e) cross at a.
    const f64 g1 = AtLeastSmall(p - d + k), g2 = AtLeastSmall(p - d - k);
    const f64 H1 = f + g1 / T;
    const f64 a = AtLeastSmall(((H1 - e) + g2 / T) * T / 2);
    // With T = 1, tip = 0, R = 10, L = 6, p = 20, u = 14 and z0 = 1: f = 2.66, e = 1.14, a = 14.76
    // and tipZ = 2.90. For u = 26 the place is mirrored to 25.24.
    const f64 tipZ = H1 - a / T - v.W;
    if (tipZ < z0) return;
    z = tipZ;
    uOut = u <= p ? a : p + std::fabs(p - a);
}

// ---- The core --------------------------------------------------------------------

namespace {

// px, py and pz are the end of the previous record in input coordinates, before any move across
// the axis; lastZ is the depth last written.
struct TVToolState {
    const TVToolPass& pass;
    TVToolShape shape;
    const TBodyRunHooks& hooks;
    TProjectedOutput& out;
    f64 step = 0.1;
    bool newContour = true;
    f64 px = 0, py = 0, pz = 0;
    f64 lastZ = 0;
    bool held = false;
    TVectorRecord heldRecord{};
    f32 maxZ = 0;
    bool failed = false;

    f64 Axis() const { return AcrossY(pass.vcase) ? pass.P1 : pass.P2; }
    // The point on the body: its depth and, in a trough, its new place.
    void OnBody(f64 x, f64 y, f64 z0, f64& ox, f64& oy, f64& oz) const {
        ox = x;
        oy = y;
        const f64 u = AcrossY(pass.vcase) ? y : x;
        if (IsTrough(pass.vcase)) {
            f64 uOut = u;
            VToolDepthInTrough(shape, u, Axis(), z0, oz, uOut);
            (AcrossY(pass.vcase) ? oy : ox) = uOut;
        } else {
            oz = VToolRidgeDepth(shape, std::fabs(u - Axis())) + z0;
        }
    }
    void Write(u8 kind, f64 x, f64 y, f64 z) {
        if (!out.PutProjectedRecord(kind, f32(x), f32(y), f32(z))) {
            failed = true;
            return;
        }
        if (hooks.draw) hooks.draw(kind, f32(x), f32(y));
        if (kind != 11 && f32(z) > maxZ) maxZ = f32(z);
    }
    void Point(const TVectorRecord& r) {
        const f64 ownZ = r.kind == 10 ? f64(pass.startDepth) : f64(r.value);
        // A contour opens only when its first point arrives, as that point's depth sets the plunge
        // at the start. pz takes the same depth, so the first stretch is level before the body's
        // depth is added.
        if (newContour) {
            if (hooks.draw) hooks.draw(11, f32(px), f32(py));
            f64 sx = 0, sy = 0, sz = 0;
            OnBody(px, py, ownZ, sx, sy, sz);
            Write(11, sx, sy, 0);
            Write(12, sx, sy, sz);
            lastZ = f32(sz);
            pz = ownZ;
            newContour = false;
        }
        const f64 dx = r.x - px, dy = r.y - py, dz = ownZ - pz;
        const f64 D = AcrossY(pass.vcase) ? dy : dx;
        if (std::fabs(D) > step) {
            // Only the distance across the axis is cut, as the body's depth is constant along it.
            // D = 1 at step 0.3 gives 4 pieces of 0.25.
            const i64 n = i64(std::trunc(std::fabs(D) / step)) + 1;
            for (i64 i = 1; i <= n && !failed; ++i) {
                const f64 t = f64(i) / f64(n);
                f64 x = 0, y = 0, z = 0;
                OnBody(px + dx * t, py + dy * t, pz + dz * t, x, y, z);
                // Points as deep as the last one written are only held. When the depth changes,
                // the latest held point goes out first, so that the level run ends where it did:
                // after a 2, depths 2, 2, 3 write the second 2 and the 3. The end point is written
                // in either case.
                if (i == n || f32(z) != f32(lastZ)) {
                    if (held && f32(z) != f32(lastZ))
                        Write(heldRecord.kind, heldRecord.x, heldRecord.y, heldRecord.value);
                    held = false;
                    Write(12, x, y, z);
                    lastZ = f32(z);
                } else {
                    held = true;
                    heldRecord = MakeRecord(12, f32(x), f32(y), f32(z));
                }
            }
        } else {
            f64 x = 0, y = 0, z = 0;
            OnBody(r.x, r.y, ownZ, x, y, z);
            Write(12, x, y, z);
            lastZ = f32(z);
        }
        pz = ownZ;
    }
    void Record(const TVectorRecord& r) {
        switch (r.kind) {
        case 10:
        case 12:
            // Point sets pz itself, for kind 10 from startDepth, so this returns before r.value
            // can overwrite it.
            Point(r);
            px = r.x;
            py = r.y;
            return;
        case 11: newContour = true; break;
        default: out.Put(r); break;
        }
        px = r.x;
        py = r.y;
        pz = r.value;
    }
};

}  // namespace

bool ProjectWithVTool(const std::string& input, const std::string& output, const TVToolPass& pass,
                      const TProjectionSettings& s, const TBodyRunHooks& hooks, TBodyRunState& run) {
    if (run.aborted || run.nonFinite) return false;
    TRecordBlocks blocks(input, kVToolBlock);
    if (!blocks.IsOpen()) return false;
    TProjectedOutput out(output, kVToolBuffer);
    if (!out.IsOpen()) return false;
    if (hooks.colour) hooks.colour(pass.colour);
    TVToolState st{pass, MakeVToolShape(pass.angle, pass.tipWidth, pass.R, pass.L), hooks, out};
    // Cases 1 and 2 take the X step although they cut across y.
    st.step = AcrossY(pass.vcase) ? s.stepX : s.stepY;
    std::vector<TVectorRecord> block;
    while (!st.failed && blocks.Next(block)) {
        for (const TVectorRecord& r : block) {
            st.Record(r);
            ++run.recordsIn;
            if (st.failed) break;
        }
        if (i32(block.size()) < kVToolBlock) break;
    }
    // Also reached after a failure: what was written until then is flushed and counted.
    out.Flush();
    run.recordsOut += out.Written();
    if (st.failed) run.nonFinite = true;
    run.zMax = std::max(run.zMax, st.maxZ);
    return !run.nonFinite;
}

namespace {

// One cylinder of a V-tool pass: the case from the axis and the sign of h.
void CylinderPass(TVToolPass& p, bool axisX, f64 h, f64 radius, f64 toolDepth) {
    const bool trough = h > 0;
    p.vcase = axisX ? (trough ? 1 : 2) : (trough ? 3 : 4);
    // The allowance widens the arc but R - L stays h, the depth at the axis: radius 20, tool depth
    // 2 and h = 5 give R = 20.7 and L = 15.7. An h of 0 counts as raised and adds no depth.
    if (trough) {
        p.R = radius + kTroughAllowance * toolDepth;
        p.L = p.R - h;
    } else {
        p.R = radius;
        p.L = std::fabs(h);
    }
}

}  // namespace

TVToolPass RadiusVToolPass(const TProjectionSettings& s, const TToolRecord& tool) {
    TVToolPass p;
    const f32 depth = tool.FEt, angle = tool.FWi, tip = tool.FrS;
    CylinderPass(p, ProjectionFieldByte(s, kRadiusAxisAt) == 1, ProjectionFieldF32(s, kRadiusHeightAt),
                 ProjectionFieldF32(s, kRadiusRadiusAt), depth);
    p.P1 = p.P2 = ProjectionFieldF32(s, kRadiusAxisPosAt);
    p.colour = kSecondColour;
    p.angle = angle;
    p.startDepth = depth;
    p.tipWidth = tip;
    return p;
}

bool ProjectRadiusWithVTool(const std::string& input, const std::string& output, const TProjectionSettings& s,
                            const TToolRecord& tool, const TBodyRunHooks& hooks, TBodyRunState& run) {
    return ProjectWithVTool(input, output, RadiusVToolPass(s, tool), s, hooks, run);
}

bool ProjectSaddleWithVTool(const std::string& input, const std::string& output, const TProjectionSettings& s,
                            const TToolRecord& tool, const TBodyRunHooks& hooks, TBodyRunState& run) {
    const f32 depth = tool.FEt, angle = tool.FWi, tip = tool.FrS;
    const f64 RA = ProjectionFieldF32(s, kSaddleRadiusAAt), RB = ProjectionFieldF32(s, kSaddleRadiusBAt);
    TVToolPass a, b;
    CylinderPass(a, true, ProjectionFieldF32(s, kSaddleHeightAAt), RA, depth);
    CylinderPass(b, false, ProjectionFieldF32(s, kSaddleHeightBAt), RB, depth);
    for (TVToolPass* p : {&a, &b}) {
        p->P1 = ProjectionFieldF32(s, kSaddleAxisAAt);
        p->P2 = ProjectionFieldF32(s, kSaddleAxisBAt);
        p->tipWidth = tip;
    }
    // The cylinder with the smaller radius goes first, B when they are equal: RA = 50 and RB = 30
    // run B, then A.
    TVToolPass& first = RA >= RB ? b : a;
    TVToolPass& second = RA >= RB ? a : b;
    first.colour = RA >= RB ? kSecondColour : kFirstColour;
    first.angle = angle;
    first.startDepth = depth;
    second.colour = kSecondColour;
    // Such steep flanks hardly move a point across the axis. The first pass's points arrive as
    // kind 12 with their depth in the value, so the tool's start depth is not applied to them
    // again.
    second.angle = kSecondPassAngle;
    second.startDepth = 0;
    if (!CopyRecordFile(output, kDepthOffsetScratch)) return false;
    if (!ProjectWithVTool(input, kDepthOffsetScratch, first, s, hooks, run)) return false;
    return ProjectWithVTool(kDepthOffsetScratch, output, second, s, hooks, run);
}

bool ProjectWithVToolByBody(i16 body, const std::string& input, const std::string& output,
                            const TProjectionSettings& s, const TToolRecord& tool, const TBodyRunHooks& hooks,
                            TBodyRunState& run) {
    switch (body) {
    case 1: return ProjectRadiusWithVTool(input, output, s, tool, hooks, run);
    case 2: return ProjectSaddleWithVTool(input, output, s, tool, hooks, run);
    default: return false;
    }
}

}  // namespace quor
