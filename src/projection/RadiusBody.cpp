/*
 * Computes depths on a cylinder lying along the X or Y axis and projects paths onto it; a positive
 * height makes a trough, any other a ridge. PrepareRadiusBody must fill TRadiusBody first, since
 * the depth functions rely on its derived values. RadiusBodyCore hands the depth function and step
 * to the general projection. Separately, unrolling reads a graphic record by record, shortens
 * distances across the axis from arc to chord, and replaces the graphic source with the result.
 */
#include "projection/RadiusBody.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "platform/FileReplace.h"
#include "projection/ProjectionServices.h"

namespace quor {

namespace {

constexpr i32 kCoreBlock = 1000;
constexpr i32 kWrapReadBlock = 5000;
constexpr i32 kWrapBuffer = 500;
// Points closer than this in x, y and z alike count as one and are written once.
constexpr f64 kWrapSame = 0.005;
constexpr f64 kWrapQuarterTurn = 1.5707963267948966;

}  // namespace

bool PrepareRadiusBody(const TProjectionSettings& s, bool correct, TRadiusBody& b) {
    b.axisPos = ProjectionFieldF32(s, kRadiusAxisPosAt);
    b.h = ProjectionFieldF32(s, kRadiusHeightAt);
    b.radius = ProjectionFieldF32(s, kRadiusRadiusAt);
    b.axisX = ProjectionFieldByte(s, kRadiusAxisAt) == 1;
    b.H = std::fabs(b.h);
    b.Rp = b.radius;
    if (correct) {
        const f64 r = s.cornerRadius;
        // The corner radius shrinks a trough and widens a ridge: with radius 10 and corner radius
        // 2, Rp is 8 for the trough and 12 for the ridge.
        b.Rp = b.h > 0 ? b.radius - r : b.radius + r;
    }
    bool usable = true;
    // A corner radius larger than the trough's radius would make Rp negative, and its square would
    // then look like a real radius.
    if (b.Rp < 0) b.Rp = 0;
    // A trough without a radius would give depth 0 everywhere but a spike
    // of h on the axis line itself.
    if (b.h > 0 && b.Rp <= 0) usable = false;
    b.Rp2 = b.Rp * b.Rp;
    b.c = b.Rp - b.h;
    return usable;
}

// Depth at distance d from the axis, 0 outside the trough. With Rp 10 and h 4, c is 6: d 0 gives
// 10 - 6 = 4, and d 8 gives 6 - 6 = 0. The range test also keeps the root's argument from going
// negative.
f64 CylinderTroughDepth(const TRadiusBody& b, f64 d) {
    if (d * d > b.Rp2) return 0.0;
    const f64 s = std::sqrt(b.Rp2 - d * d);
    return s > b.c ? s - b.c : 0.0;
}

// Depth grows from 0 on the axis and stops at H. With Rp 10 and H 4, d 6 gives 10 - 8 = 2, while d
// 9 gives about 5.64 and is cut to 4.
f64 CylinderRidgeDepth(const TRadiusBody& b, f64 d) {
    f64 z = d * d > b.Rp2 ? b.Rp : b.Rp - std::sqrt(b.Rp2 - d * d);
    return std::min(z, b.H);
}

f64 RadiusBodyDepth(const TRadiusBody& b, f64 x, f64 y) {
    const f64 d = b.axisX ? y - b.axisPos : x - b.axisPos;
    return b.h > 0 ? CylinderTroughDepth(b, d) : CylinderRidgeDepth(b, d);
}

f64 RadiusBandHalfWidth(f64 radius, f64 h) {
    // Capping the height at the radius keeps the band from narrowing again: radius 10 with h 4
    // gives a half width of 8, and any h from 10 up gives 10.
    const f64 H = std::min(std::fabs(h), std::fabs(radius));
    return std::sqrt(std::max(0.0, radius * radius - (radius - H) * (radius - H)));
}

TBodyCore RadiusBodyCore(const TProjectionSettings& s, const TRadiusBody& b) {
    TBodyCore core;
    // Captures the body by value, so the core stays valid after the caller's b is gone.
    core.depth = [b](f64 x, f64 y) { return RadiusBodyDepth(b, x, y); };
    // Depth changes only across the axis, so the step of that direction counts: Y for an axis
    // along X.
    core.step = b.axisX ? s.stepY : s.stepX;
    core.bodyCode = kRadiusBodyCode;
    core.block = kCoreBlock;
    return core;
}

bool ProjectOntoRadiusBody(const std::string& input, const std::string& output, f32 startDepth,
                           const TProjectionSettings& s, const TRadiusBody& b, const TBodyRunHooks& hooks,
                           TBodyRunState& run) {
    return ProjectOntoBody(input, output, startDepth, RadiusBodyCore(s, b), hooks, run);
}

// ---- Unrolling -------------------------------------------------------------------

namespace {

// Carries the unrolling from record to record. previous and the last point are kept in unwrapped
// coordinates, so each segment is divided on the flat drawing and only the written points are
// wrapped.
struct TWrapState {
    bool axisX;
    f64 c0, radius, step;
    void (*draw)(u8, f32, f32);
    TProjectedOutput& out;
    TVectorRecord previous = MakeRecord(11, 0, 0, 0);  // the previous drawing record
    bool anyWritten = false;
    f64 lastX = 0, lastY = 0, lastZ = 0;
    f32 depth156 = 0;
    bool failed = false;

    // Treats the distance from the axis as an arc and returns the chord position. With radius 10
    // and c0 0, 5 is an angle of 0.5 and becomes about 4.79. Past a quarter turn the angle is
    // held, so 20 becomes 10.
    f64 Wrap(f64 v) const {
        const f64 a = (v - c0) / radius;
        if (a == 0) return c0;
        const f64 s = radius * std::sin(std::min(std::fabs(a), kWrapQuarterTurn));
        return a > 0 ? c0 + s : c0 - s;
    }
    void WriteWrapped(u8 kind, f64 x, f64 y, f64 z) {
        const f64 wx = axisX ? x : Wrap(x);
        const f64 wy = axisX ? Wrap(y) : y;
        if (!out.PutProjectedRecord(kind, f32(wx), f32(wy), f32(z))) {
            failed = true;
            return;
        }
        if (draw) draw(kind, f32(wx), f32(wy));
        anyWritten = true;
        lastX = x;
        lastY = y;
        lastZ = z;
    }
    void Segment(const TVectorRecord& r) {
        const f64 dx = f64(r.x) - previous.x, dy = f64(r.y) - previous.y, dz = f64(r.value) - previous.value;
        if (dx == 0 && dy == 0) return;
        // Always one piece more than the whole steps, so no piece exceeds the step: length 1 with
        // step 0.3 gives 4 pieces of 0.25. Division is needed because the wrap bends slanted
        // lines.
        const i64 n = i64(std::trunc(std::max(std::fabs(dx), std::fabs(dy)) / step)) + 1;
        for (i64 i = 1; i <= n && !failed; ++i) {
            const f64 t = f64(i) / f64(n);
            const f64 x = previous.x + dx * t, y = previous.y + dy * t, z = previous.value + dz * t;
            if (anyWritten && std::fabs(x - lastX) < kWrapSame && std::fabs(y - lastY) < kWrapSame &&
                std::fabs(z - lastZ) < kWrapSame)
                continue;
            WriteWrapped(r.kind, x, y, z);
        }
    }
    void Record(const TVectorRecord& in) {
        TVectorRecord r = in;
        switch (r.kind) {
        case 11:
            r.value = 0;
            WriteWrapped(11, r.x, r.y, 0);
            previous = r;
            return;
        case 10:
            // A kind 10 record after a kind 12 becomes kind 12 itself, at the depth from the last
            // 156 record. It is kept as previous in that form, so a run of kind 10 records
            // continues the same way.
            if (previous.kind == 12) {
                r.kind = 12;
                r.value = depth156;
            } else {
                r.value = 0;
            }
            Segment(r);
            previous = r;
            return;
        case 12:
            Segment(r);
            previous = r;
            return;
        case 156: depth156 = r.y; break;
        default: break;
        }
        out.Put(r);
    }
};

}  // namespace

bool WrapFileAroundAxis(const std::string& input, const std::string& output, bool axisX, f64 c0, f64 radius,
                        f64 step, void (*draw)(u8 kind, f32 x, f32 y)) {
    // Written as negations so that NaN is refused too. This and the input check come before the
    // output is emptied, so a refused call leaves an existing output alone.
    if (!(radius > 0) || !(step > 0)) return false;
    TRecordBlocks blocks(input, kWrapReadBlock);
    if (!blocks.IsOpen()) return false;
    CreateEmptyFile(output);
    TProjectedOutput out(output, kWrapBuffer);
    if (!out.IsOpen()) return false;
    TWrapState st{axisX, c0, radius, step, draw, out};
    std::vector<TVectorRecord> block;
    while (!st.failed && blocks.Next(block))
        for (const TVectorRecord& r : block) {
            st.Record(r);
            if (st.failed) break;
        }
    // Flushed before CamError is read, so an error from the last buffer counts as well. CamError
    // must be 0 on entry, or a good run would report failure.
    out.Flush();
    return !st.failed && CamError == 0;
}

TUnrollResult UnrollForCylinder(const TProjectionSettings& s, void (*draw)(u8 kind, f32 x, f32 y)) {
    if (s.source != kSourceGraphic) return TUnrollResult::NotGraphic;
    const f64 radius = ProjectionFieldF32(s, kRadiusRadiusAt);
    // A fresh record has no radius: the wrap divides by it.
    if (!(radius > 0) || !std::isfinite(radius)) return TUnrollResult::NoRadius;
    const f32 stepX = s.stepX, stepY = s.stepY;
    // Segments can run in any direction, so the finer of the two steps serves for both.
    const f64 step = std::min(stepX, stepY);
    const f64 c0 = ProjectionFieldF32(s, kRadiusAxisPosAt);
    const bool axisX = ProjectionFieldByte(s, kRadiusAxisAt) == 1;
    // The result is judged by CamError: a mark left by the input that chose
    // the command (the view cursor takes N as its "no") is not ours.
    CamError = 0;
    if (!WrapFileAroundAxis(kGraphicSourceFile, kProjectionExportFile, axisX, c0, radius, step, draw))
        return TUnrollResult::Failed;
    // The copy goes beside the source and takes its place when whole: a
    // copy that fails leaves the source as it was.
    const bool copied = CopyRecordFile(kProjectionExportFile, sys::BesideName(kGraphicSourceFile));
    return PlaceBeside(kGraphicSourceFile, copied) ? TUnrollResult::Done : TUnrollResult::Failed;
}

}  // namespace quor
