// The settings of the photo cut: parameter record 70, 160 bytes, read and
// written whole. The defaults are written by the parameter store's own
// defaults; LoadPhotoCutParams holds every field within the limits of the
// photo cut's dialog, so a damaged record never reaches the slicing.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr TParamRecord kPhotoCutRecord = 70;
constexpr i32 kPhotoCutBytes = 160;

#pragma pack(push, 1)
struct TPhotoCutParams {
    i16 LevelCount;        // grey levels N, 1..32
    f32 DensityValue;      // spacing factor 25 / (value + 25), -20..100
    f32 SpacingValue;      // spacing factor value / 20 + 2, -20..100
    i16 AngleMode;         // -2 falling, -1 alternating, 0..180 fixed (degrees)
    f32 EndGapPercent;     // gap at both ends of a line, per cent of the spacing
    i16 DirectionCount;    // hatch directions per level, 1..6
    char JoinLines;        // 'J': the lines of a direction form a meander
    char AddOutlines;      // 'J': the level contours join the path
    TToolRecord PhotoTool; // the tool of the path
};
#pragma pack(pop)

static_assert(sizeof(TPhotoCutParams) == kPhotoCutBytes);
static_assert(std::is_trivially_copyable_v<TPhotoCutParams>);
static_assert(offsetof(TPhotoCutParams, LevelCount) == 0);
static_assert(offsetof(TPhotoCutParams, DensityValue) == 2);
static_assert(offsetof(TPhotoCutParams, SpacingValue) == 6);
static_assert(offsetof(TPhotoCutParams, AngleMode) == 10);
static_assert(offsetof(TPhotoCutParams, EndGapPercent) == 12);
static_assert(offsetof(TPhotoCutParams, DirectionCount) == 16);
static_assert(offsetof(TPhotoCutParams, JoinLines) == 18);
static_assert(offsetof(TPhotoCutParams, AddOutlines) == 19);
static_assert(offsetof(TPhotoCutParams, PhotoTool) == 20);

// The dialog's limits.
constexpr i16 kPhotoLevelsMax = 32, kPhotoDirectionsMax = 6;
constexpr f32 kPhotoFactorMin = -20.0f, kPhotoFactorMax = 100.0f;
constexpr i16 kPhotoAngleMin = -2, kPhotoAngleMax = 180;
constexpr i16 kPhotoAngleFalling = -2, kPhotoAngleAlternating = -1;

// Record 70 as stored, each field held within its dialog limits (a real
// that is no number takes the default); yes/no fields other than 'J' read
// as 'N'. Without a parameter block: the defaults.
void LoadPhotoCutParams(TPhotoCutParams& params);
void ClampPhotoCutParams(TPhotoCutParams& params);
void StorePhotoCutParams(const TPhotoCutParams& params);

// The per-level tables, 1-based: entry i for level i (1..N); entries above
// N hold 0 degrees and 0.1 mm.
struct TPhotoLevelTables {
    f32 AnglePerLevel[kPhotoLevelsMax + 1];    // degrees
    f32 SpacingPerLevel[kPhotoLevelsMax + 1];  // mm
};
void FillPhotoLevelTables(const TPhotoCutParams& params, TPhotoLevelTables& tables);

// "FotoSch" + i in two digits + ".TMP".
std::string PhotoLevelFileName(i16 i);

}  // namespace quor
