/*
 * Builds a band along one contour, with its height running over a constant middle zone, and stamps
 * it into a relief layer. GenerateWave opens and closes the layer around WaveIntoLayer, which
 * limits the parameters, loads the cross-section, has BuildWavePath turn the selection into a
 * height path and stamps that path. Build failures travel through the shared ReliefIoState, which
 * is checked before stamping.
 */
#include "relief_tools/WaveTool.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/base/CamState.h"
#include "foundation/geometry/CurveFlattening.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/WeaveTool.h"

namespace quor {

namespace {

// The finite test comes first because std::clamp would hand a NaN through; an infinity also takes
// the fallback, not the nearer limit.
f32 WavClamp(f32 x, f32 lo, f32 hi, f32 fallback) { return std::clamp(std::isfinite(x) ? x : fallback, lo, hi); }

}  // namespace

TWaveParams WaveDefaults() {
    TWaveParams p;
    p.middleLength = 5;
    p.startTransition = 0.5f;
    p.startHeight = 1;
    p.middlePosition = 0.5f;
    p.middleHeight = 2;
    p.endTransition = 0.5f;
    p.endHeight = 1;
    p.baseHeight = 0;
    p.mode = 1;
    return p;
}

void SanitizeWaveParams(TWaveParams& p) {
    const TWaveParams d = WaveDefaults();
    p.middleLength = WavClamp(p.middleLength, 0, 1000, d.middleLength);
    p.startTransition = WavClamp(p.startTransition, 0, 1, d.startTransition);
    p.startHeight = WavClamp(p.startHeight, 0, 10, d.startHeight);
    p.middlePosition = WavClamp(p.middlePosition, 0, 1, d.middlePosition);
    p.middleHeight = WavClamp(p.middleHeight, 0, 10, d.middleHeight);
    p.endTransition = WavClamp(p.endTransition, 0, 1, d.endTransition);
    p.endHeight = WavClamp(p.endHeight, 0, 10, d.endHeight);
    p.baseHeight = WavClamp(p.baseHeight, -100000, 100000, 0);
}

void ReadRWEAS1Object(i32 n, TWaveParams& p) {
    ReadRweas1Props(n, p);
    SanitizeWaveParams(p);
}

bool WriteRWEAS1Object(const std::string& file, const TWaveParams& p) { return WriteRweas1Props(file, p); }

void WaveTransitionCurve(f32 length, f32 fraction, f32 from, f32 to, i32 steps, TProfileCurve& curve) {
    const i32 n = std::clamp(steps, 10, 50);
    // Both inner control points sit here, at 10 for length 40 and fraction 0.25, so a fraction
    // strictly between 0 and 1 makes the curve start and end level.
    const f32 c = length * fraction;
    const TVectorRecord p0 = MakeRecord(10, 0, from), p1 = MakeRecord(10, c, from), p2 = MakeRecord(10, c, to),
                        p3 = MakeRecord(10, length, to);
    TVectorRecord part[kCurveRecordsMax];
    i16 got = 0;
    CubicBezierToRecordsB(p0, p1, p2, p3, n, part, got);
    std::vector<TProfilePoint> points;
    points.push_back(TProfilePoint{10, 0, from});
    for (i32 k = 0; k < got; ++k) points.push_back(TProfilePoint{10, part[k].x, part[k].y});
    ResampleProfile(points.data(), i32(points.size()), curve, 1.0f, 1.0f);
    // The resampling raises a low end height to its least: the curve's last
    // sample is the transition's end.
    curve.samples[kProfileSampleCount - 1] = to;
}

void BuildWavePath(std::vector<TVectorRecord>& input, i32 count, std::vector<TVectorRecord>& output, i32 steps,
                   const TWaveParams& p, f32 bandHeight, i32& outCount) {
    const i32 n = std::clamp(steps, 10, 50);
    outCount = 0;
    output.clear();
    if (!StartBandPath(input, count)) return;
    f32 T = 0;
    bool several = false;
    AccumulatePathLength(input.data(), count, T, several);
    if (several) {
        ReliefIoState = kWeaveSeveral;
        return;
    }
    const TVectorRecord first = input[0];
    output.push_back(MakeRecord(27, first.x, first.y, 0.0f));
    const f32 B = bandHeight;
    // With T = 100, position 0.5 and length 5, the centre is at 50 and the flat zone runs from
    // 47.5 to 52.5.
    const f32 Mc = T * p.middlePosition, M0 = Mc - p.middleLength / 2, M1 = Mc + p.middleLength / 2;
    // The negated comparisons also turn away NaN, which a plain less-than test would let pass.
    if (!(M0 >= 0.01f) || !(T - M1 >= 0.01f)) {
        ReliefIoState = kWeaveSeveral;
        output.clear();
        return;
    }
    // Factors become offsets from the band's own height: with B = 3, a factor of 1 gives 0, 2
    // gives 3 and 0 gives -3.
    const f32 dA = (p.startHeight - 1) * B, dM = (p.middleHeight - 1) * B, dE = (p.endHeight - 1) * B;
    output.push_back(MakeRecord(12, first.x, first.y, dA));
    auto curve = std::make_unique<TProfileCurve>();
    WaveTransitionCurve(M0, p.startTransition, dA, dM, n, *curve);
    TBandWalker walk(input, count, output, T);
    walk.Ramp(0, M0, *curve, false, 1.0f, M0 / f32(n));
    walk.CopyTo(M1, dM);
    // This refills the one curve buffer, so the first ramp has to be walked before it. Starting
    // from dM joins the ramp to the flat zone without a step.
    WaveTransitionCurve(T - M1, p.endTransition, dM, dE, n, *curve);
    walk.Ramp(M1, T, *curve, false, 1.0f, (T - M1) / f32(n));
    if (walk.full()) {
        ReliefIoState = kWeaveTooLarge;
        output.clear();
        return;
    }
    // The leading record went out with height 0 and now takes the value of the first path record.
    output[0].value = output[1].value;
    outCount = i32(output.size());
}

void WaveIntoLayer(const TWaveParams& given, i32 steps, u8, TReliefRaster& layer, i32&) {
    TWaveParams p = given;
    SanitizeWaveParams(p);
    auto curve = std::make_unique<TProfileCurve>();
    if (!LoadBandProfile(p.name, *curve)) return;
    std::vector<TVectorRecord> input, output;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(input, extent, count);
    i32 outCount = 0;
    // Sample 0 of the profile serves as the band height, the unit of the height factors.
    BuildWavePath(input, count, output, steps, p, curve->samples[0], outCount);
    if (ReliefIoState == kWeaveTooLarge) ReportBandTooLarge();
    if (ReliefIoState != 0 || outCount < 1) return;
    StampBandPath(output, outCount, *curve, p.baseHeight, layer);
}

void GenerateWave(const TWaveParams& p, i32 steps, u8 stampFlag) {
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) WaveIntoLayer(p, steps, stampFlag, layer, rowIndex);
    // The layer is closed even when CamError kept the wave from being built.
    CloseLayer(layer, 0, p.mode);
}

}  // namespace quor
