/*
 * Loads, limits and stores the photo cut's settings and turns them into an angle and a line
 * spacing for each grey level. Loading clamps what it has read, while storing writes the fields
 * exactly as they stand. The level tables depend only on the settings passed in.
 */
#include "pictures/raster_photo/PhotoCutRecord.h"

#include <algorithm>
#include <cmath>

#include "foundation/settings/ParamDefaults.h"

namespace quor {

namespace {

f32 PhotoReal(f32 v, f32 minimum, f32 maximum, f32 fallback) {
    // std::clamp hands a NaN back unchanged, since both of its comparisons fail, so this test has
    // to come first.
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, minimum, maximum);
}

char PhotoYesNo(char c) { return c == 'J' ? 'J' : 'N'; }

}  // namespace

void ClampPhotoCutParams(TPhotoCutParams& p) {
    p.LevelCount = std::clamp<i16>(p.LevelCount, 1, kPhotoLevelsMax);
    // The density factor 25 / (value + 25) must never divide by zero.
    p.DensityValue = PhotoReal(p.DensityValue, kPhotoFactorMin, kPhotoFactorMax, 0.0f);
    p.SpacingValue = PhotoReal(p.SpacingValue, kPhotoFactorMin, kPhotoFactorMax, 20.0f);
    p.AngleMode = std::clamp<i16>(p.AngleMode, kPhotoAngleMin, kPhotoAngleMax);
    p.EndGapPercent = PhotoReal(p.EndGapPercent, 0.0f, 100.0f, 10.0f);
    p.DirectionCount = std::clamp<i16>(p.DirectionCount, 1, kPhotoDirectionsMax);
    p.JoinLines = PhotoYesNo(p.JoinLines);
    p.AddOutlines = PhotoYesNo(p.AddOutlines);
}

void LoadPhotoCutParams(TPhotoCutParams& params) {
    // With no block in memory a temporary one is filled with defaults, read and freed. Setting the
    // pointer back to null lets the next call take this path again.
    if (ParamBlock == nullptr) {
        NewParamBlock();
        DefaultAllParams();
        ReadParamRecord(kPhotoCutRecord, &params, kPhotoCutBytes);
        delete[] ParamBlock;
        ParamBlock = nullptr;
    } else {
        ReadParamRecord(kPhotoCutRecord, &params, kPhotoCutBytes);
    }
    ClampPhotoCutParams(params);
}

void StorePhotoCutParams(const TPhotoCutParams& params) {
    WriteParamRecord(kPhotoCutRecord, &params, kPhotoCutBytes);
}

void FillPhotoLevelTables(const TPhotoCutParams& p, TPhotoLevelTables& t) {
    for (int i = 0; i <= kPhotoLevelsMax; ++i) {
        t.AnglePerLevel[i] = 0.0f;
        t.SpacingPerLevel[i] = 0.1f;
    }
    const i32 n = std::clamp<i32>(p.LevelCount, 1, kPhotoLevelsMax);
    const f32 tip = p.PhotoTool.FrS;
    const f32 density = 25.0f / (p.DensityValue + 25.0f);
    const f32 factor = p.SpacingValue / 20.0f + 2.0f;
    for (i32 i = 1; i <= n; ++i) {
        // With DensityValue 0, SpacingValue 20, a tip of 0.1 and four levels, level 1 gets 1 * 4 /
        // 1 * 0.1 * 3 = 1.2 and level 4 gets 0.3.
        t.SpacingPerLevel[i] = density * f32(n) / f32(i) * tip * factor;
        const f32 share = f32(i) / f32(n);
        // For four levels, falling gives 135, 90, 45, 0 degrees and alternating gives 45, 90, 135,
        // 0.
        if (p.AngleMode == kPhotoAngleFalling)
            t.AnglePerLevel[i] = (1.0f - share) * 180.0f;
        else if (p.AngleMode == kPhotoAngleAlternating)
            t.AnglePerLevel[i] = i % 2 == 1 ? 180.0f * share : (1.0f - share) * 180.0f;
        else
            t.AnglePerLevel[i] = f32(p.AngleMode);
    }
}

std::string PhotoLevelFileName(i16 i) {
    const int k = std::clamp<int>(i, 0, 99);
    return std::string("FotoSch") + char('0' + k / 10) + char('0' + k % 10) + ".TMP";
}

}  // namespace quor
