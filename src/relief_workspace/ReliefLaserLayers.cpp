/*
 * Keeps the laser layer settings within their limits, moves them to and from the parameter store,
 * and does the arithmetic of spot width and layer depths. Reading always ends in
 * ClampLaserSettings, so callers get usable values even from a damaged record. Nothing here draws
 * or holds state.
 */
#include "relief_workspace/ReliefLaserLayers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/settings/ParamStore.h"

namespace quor {

namespace {

// std::clamp would let a NaN through; infinities take the default as well.
f32 RllWithin(f32 v, f32 lo, f32 hi, f32 fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }
char RllLetter(char c, char fallback) { return c == 'J' || c == 'N' ? c : fallback; }

}  // namespace

void ClampLaserSettings(TLaserLayerSettings& s) {
    const TLaserLayerSettings d;
    s.joined = RllLetter(s.joined, d.joined);
    s.outline = RllLetter(s.outline, d.outline);
    s.oneWay = s.oneWay != 0 ? 1 : 0;
    s.spacing = RllWithin(s.spacing, kLaserSpacingMin, kLaserSpacingMax, d.spacing);
    s.overlap = RllWithin(s.overlap, 0, kLaserOverlapMax, d.overlap);
    s.thickness = RllWithin(s.thickness, kLaserThicknessMin, kLaserThicknessMax, d.thickness);
    s.directionSet = u8(std::clamp<i32>(s.directionSet, 1, kLaserSets));
    s.order = s.order != 0 ? 1 : 0;
}

TLaserLayerSettings ReadLaserSettings() {
    TLaserLayerSettings s;
    const i32 size = std::min<i32>(i32(sizeof s), ParamRecordSize(kLaserRecord));
    // A record shorter than the 20 bytes is not read at all, and the defaults stay.
    if (size >= i32(sizeof s)) ReadParamRecord(kLaserRecord, &s, i32(sizeof s));
    ClampLaserSettings(s);
    return s;
}

void WriteLaserSettings(const TLaserLayerSettings& s) { WriteParamRecord(kLaserRecord, &s, i32(sizeof s)); }

// An overlap of at most 99 keeps the divisor at 0.01 or more.
f32 LaserSpotWidth(f32 spacing, f32 overlap) { return spacing / (1.0f - overlap / 100.0f); }
f32 LaserSpacingOfSpot(f32 spot, f32 overlap) { return (1.0f - overlap / 100.0f) * spot; }

std::vector<f32> LaserLayerDepths(f32 range, f32 thickness, i16 order) {
    std::vector<f32> depths;
    if (!(thickness > 0) || !(range > 0)) return depths;
    // Counted, not summed: a sum of thicknesses drifts past the last layer.
    const i64 n = i64(std::floor(f64(range) / f64(thickness) + 1e-6));
    for (i64 i = 1; i <= n; ++i) {
        // Range 1 and thickness 0.3 give 0.3, 0.6, 0.9, or 0.7, 0.4, 0.1 from the bottom.
        const f64 d = order == 0 ? f64(i) * thickness : f64(range) - f64(i) * thickness;
        depths.push_back(f32(std::max(d, 0.0)));
    }
    return depths;
}

void CoupleLaserRows(TLaserLayerSettings& s, const TLaserLayerSettings& before) {
    if (s.joined == 'J' && before.joined != 'J') s.oneWay = 0;
    else if (s.oneWay == 1 && before.oneWay != 1) s.joined = 'N';
}

}  // namespace quor
