// Parameter record 28, the settings of the engraved line: its profile, ends,
// input mode and combine mode, the depth given to the next point with its
// limits and step, and the linear depth ramp that the freehand strokes and
// the 3D line share. Beside it the depth rules of the point input: the
// depth keys, the wheel, the depth gauge's bar.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kEngravedLineRecord = 28;
constexpr i32 kEngravedLineRecordSize = 287;
constexpr const char* kEngravedLineDefaultProfile = "#Rad003.000";

// Input modes.
constexpr u8 kLineInputPosition = 1, kLineInputFreehand = 2, kLineInputSpline = 3;

#pragma pack(push, 1)
struct TEngravedLineParams {
    u8 ProfileFile[256];  // string[255]: length byte, then the name
    u8 CombineMode;
    u8 EndShape;          // 1 round, 0 flat
    u8 InputMode;         // 1 position, 2 freehand, 3 spline
    f32 ZCurrent;         // mm, the depth of the next point
    f32 ZMax;
    f32 ZMin;
    f32 ZStep;
    f32 ZScale;           // (ZMax - ZMin) / 256, kept up to date by the dialog
    f32 RampStartZ;
    f32 RampEndZ;
};
#pragma pack(pop)

static_assert(sizeof(TEngravedLineParams) == kEngravedLineRecordSize);
static_assert(offsetof(TEngravedLineParams, CombineMode) == 256);
static_assert(offsetof(TEngravedLineParams, EndShape) == 257);
static_assert(offsetof(TEngravedLineParams, InputMode) == 258);
static_assert(offsetof(TEngravedLineParams, ZCurrent) == 259);
static_assert(offsetof(TEngravedLineParams, ZMax) == 263);
static_assert(offsetof(TEngravedLineParams, ZMin) == 267);
static_assert(offsetof(TEngravedLineParams, ZStep) == 271);
static_assert(offsetof(TEngravedLineParams, ZScale) == 275);
static_assert(offsetof(TEngravedLineParams, RampStartZ) == 279);
static_assert(offsetof(TEngravedLineParams, RampEndZ) == 283);

// The record's defaults ("#Rad003.000", SUB, round, spline, 0.2 in 0..10
// by 0.1, the ramp 1 to 1).
TEngravedLineParams DefaultEngravedLineParams();
// Valid: every number finite, ZCurrent >= 0, ZMin <= ZMax <= 100, ZStep >=
// 0.01, an input mode 1..3 and a profile name no longer than 255.
bool EngravedLineParamsValid(const TEngravedLineParams& p);
// The record as stored (no check).
TEngravedLineParams ReadEngravedLineParams();
void WriteEngravedLineParams(const TEngravedLineParams& p);
// The stored record, replaced by the defaults (and written back) when it is
// not valid.
TEngravedLineParams ReadValidEngravedLineParams();

std::string EngravedLineProfile(const TEngravedLineParams& p);
void SetEngravedLineProfile(TEngravedLineParams& p, const std::string& name);

// F3 (up) and F4: ZCurrent one step up, at most ZMax, or down, at least ZMin.
void StepEngravedLineDepth(TEngravedLineParams& p, bool up);
// ZCurrent kept within ZMin..ZMax (after a wheel notch).
void ClampEngravedLineDepth(TEngravedLineParams& p);
// The red part of the depth gauge's bar in pixels: round(ZCurrent / ZMax x
// 14) kept within 0..14 (0 for a ZMax that is not positive).
i32 EngravedLineGaugeBar(const TEngravedLineParams& p);
// The limits of the dialog's ZMax field: ZMin + ZStep .. 100.
void EngravedLineZMaxRange(const TEngravedLineParams& p, f32& low, f32& high);

}  // namespace quor
