/*
 * Reads and writes the engraved line's settings as one parameter record and moves the depth of the
 * next point within its limits. ReadValidEngravedLineParams joins the raw read, the check and the
 * defaults, so its result has passed the check or is the default record. The depth functions
 * change only the struct they are given, so a caller that wants the new depth kept must write the
 * record itself.
 */
#include "relief_forms/EngravedLineRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/settings/ParamStore.h"

namespace quor {

namespace {

constexpr f32 kElrZMaxLimit = 100.0f, kElrZStepLeast = 0.01f;
constexpr i32 kElrGaugeBar = 14;

}  // namespace

TEngravedLineParams DefaultEngravedLineParams() {
    TEngravedLineParams p{};
    SetEngravedLineProfile(p, kEngravedLineDefaultProfile);
    p.CombineMode = 5;
    p.EndShape = 1;
    p.InputMode = kLineInputSpline;
    p.ZCurrent = 0.2f;
    p.ZMax = 10.0f;
    p.ZMin = 0.0f;
    p.ZStep = 0.1f;
    // (10 - 0) / 256 from the two limits above; a change to either needs a new value here.
    p.ZScale = 0.0390625f;
    p.RampStartZ = 1.0f;
    p.RampEndZ = 1.0f;
    return p;
}

bool EngravedLineParamsValid(const TEngravedLineParams& p) {
    const f32 zCurrent = p.ZCurrent, zMax = p.ZMax, zMin = p.ZMin, zStep = p.ZStep, zScale = p.ZScale,
              rampStart = p.RampStartZ, rampEnd = p.RampEndZ;
    for (const f32 v : {zCurrent, zMax, zMin, zStep, zScale, rampStart, rampEnd})
        if (!std::isfinite(v)) return false;
    const u8 mode = p.InputMode;
    return zCurrent >= 0 && zMax >= zMin && zMax <= kElrZMaxLimit && zStep >= kElrZStepLeast &&
           mode >= kLineInputPosition && mode <= kLineInputSpline;
}

TEngravedLineParams ReadEngravedLineParams() {
    TEngravedLineParams p{};
    ReadParamRecord(kEngravedLineRecord, &p, i32(sizeof p));
    return p;
}

void WriteEngravedLineParams(const TEngravedLineParams& p) {
    WriteParamRecord(kEngravedLineRecord, &p, i32(sizeof p));
}

TEngravedLineParams ReadValidEngravedLineParams() {
    TEngravedLineParams p = ReadEngravedLineParams();
    if (!EngravedLineParamsValid(p)) {
        p = DefaultEngravedLineParams();
        WriteEngravedLineParams(p);
    }
    return p;
}

std::string EngravedLineProfile(const TEngravedLineParams& p) {
    return std::string(reinterpret_cast<const char*>(p.ProfileFile + 1), p.ProfileFile[0]);
}

void SetEngravedLineProfile(TEngravedLineParams& p, const std::string& name) {
    const std::size_t n = std::min<std::size_t>(name.size(), 255);
    // Clearing the whole field first leaves no tail of a longer old name in the stored record.
    std::memset(p.ProfileFile, 0, sizeof p.ProfileFile);
    p.ProfileFile[0] = u8(n);
    std::memcpy(p.ProfileFile + 1, name.data(), n);
}

void StepEngravedLineDepth(TEngravedLineParams& p, bool up) {
    // The packed record puts its floats at odd offsets, so they are copied to locals before
    // std::min and std::max bind references to them.
    const f32 step = p.ZStep, zMax = p.ZMax, zMin = p.ZMin;
    f32 z = p.ZCurrent;
    z = up ? std::min(zMax, z + step) : std::max(zMin, z - step);
    p.ZCurrent = z;
}

void ClampEngravedLineDepth(TEngravedLineParams& p) {
    const f32 zMax = p.ZMax, zMin = p.ZMin, z = p.ZCurrent;
    // std::clamp needs a low bound not above the high one, so with reversed limits ZMin serves as
    // both.
    p.ZCurrent = std::isfinite(z) ? std::clamp(z, zMin, std::max(zMin, zMax)) : zMin;
}

i32 EngravedLineGaugeBar(const TEngravedLineParams& p) {
    const f64 zMax = p.ZMax, z = p.ZCurrent;
    if (!(zMax > 0) || !std::isfinite(z)) return 0;
    // With ZMax 10, a depth of 5 gives 7 pixels and a depth of 0.2 gives 0.28, rounded to 0.
    const f64 bar = std::nearbyint(z / zMax * kElrGaugeBar);
    return i32(std::clamp(bar, 0.0, f64(kElrGaugeBar)));
}

void EngravedLineZMaxRange(const TEngravedLineParams& p, f32& low, f32& high) {
    const f32 zMin = p.ZMin, zStep = p.ZStep;
    low = zMin + zStep;
    high = kElrZMaxLimit;
}

}  // namespace quor
