/*
 * Loads, limits and stores the projection settings, and finds the table entry and menu set of a
 * body command. A read clears the struct, fills it from the store and limits only the steps, the
 * source and the Z offset with its switch; other fields come through as stored. Storing checks
 * nothing, so callers limit changed values first.
 */
#include "projection/ProjectionSettings.h"

#include <cmath>
#include <cstring>

#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"

namespace quor {

namespace {

constexpr int kLastSourceLayer = 15;

// A step of the subdivision: the stored value within its range, the
// default where the store holds no number.
f32 ProjStepInRange(f32 v) {
    // Tested first because NaN fails both comparisons below and would pass through unchanged;
    // infinities get the default too.
    if (!std::isfinite(v)) return kProjStepDefault;
    return v < kProjStepMin ? kProjStepMin : v > kProjStepMax ? kProjStepMax : v;
}

}  // namespace

const TProjectionBody* ProjectionBodyOf(TCommandCode code) {
    for (const TProjectionBody& b : kProjectionBodies)
        if (b.code == code) return &b;
    return nullptr;
}

i16 ProjectionBodyMenuSet(TCommandCode code) { return i16(100 + (code - 9900)); }

void BringProjectionSettingsIntoRange(TProjectionSettings& s) {
    s.stepX = ProjStepInRange(s.stepX);
    s.stepY = ProjStepInRange(s.stepY);
    if (s.source != kSourceGraphic && s.source != kSourceCorrected) s.source = kSourceCorrected;
    f32 z = s.zOffset;
    if (!std::isfinite(z)) z = 0.0f;
    s.zOffset = z < 0.0f ? 0.0f : z > kProjZOffsetMax ? kProjZOffsetMax : z;
    s.zOffsetOn = s.zOffsetOn != 0 ? 1 : 0;
}

void ReadProjectionSettings(TProjectionSettings& s) {
    // Where the read fills nothing, a step stays 0 and is raised to 0.001, not set to the default
    // 0.1.
    std::memset(&s, 0, sizeof s);
    ReadParamRecord(kProjectionRecord, &s, kProjectionRecordBytes);
    BringProjectionSettingsIntoRange(s);
}

void StoreProjectionSettings(const TProjectionSettings& s) {
    WriteParamRecord(kProjectionRecord, &s, kProjectionRecordBytes);
}

// Changes the caller's copy only; the stored record keeps its values until the next store.
void ClearProjectionRunState(TProjectionSettings& s) {
    s.zOffsetApplied = 0;
    s.multiAxis = 0;
    s.probeX = 0.0f;
    s.probeY = 0.0f;
}

void CreateMissingWLayerFiles() {
    for (int n = 0; n <= kLastSourceLayer; ++n) CreateFileIfMissing(WLayerTmpName(n));
}

u8 ProjectionRedrawMode(const TProjectionSettings& s) {
    const bool corrected = s.source == kSourceCorrected;
    if (s.multiAxis != 0) return corrected ? 15 : 16;
    return corrected ? 10 : 11;
}

}  // namespace quor
