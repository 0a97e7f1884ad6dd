// Record layouts of the milling cycles the path builder reads: the shared
// cycle record (parameter record 32), one layer's pocket entry (record 80,
// one entry per layer) and the stamp-layer pass table (record 43).
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TCamCycleParams {
    i16 toolSlot;          // 0
    f32 allowance;         // 2: added to the tool's width at depth
    i16 machiningKind;     // 6: 1 2D, 2 2D+3D, 3 3D
    i16 orientation;       // 8
    i16 sideCode;          // 10: 2 = correction to the other side
    i16 areaClearing;      // 12: 1 lines linked, 2 lines in the boundary, 3 rings
    i16 value14;
    f32 lineAngle;         // 16: degrees
    f32 overlap;           // 20: percent
    f32 roundingAngle;     // 24: degrees
    i16 targetLayer;       // 28
    u8 rest30[59];         // 30..88: fields of other cycles
    f32 fixedOffset;       // 89: above 0 replaces the tool-based offset
    u8 rest93[26];         // 93..118
};

struct TLayerCamSettings {
    i16 value0;
    i16 targetLayer;       // 2: -1 none
    f32 allowance;         // 4
    i16 machiningKind;     // 8
    i16 orientation;       // 10
    i16 sideCode;          // 12
    f32 roundingAngle;     // 14
    i16 areaClearing;      // 18
    f32 overlap;           // 20
    f32 lineAngle;         // 24
    char depthPasses;      // 28: 'J' split into depth passes
    f32 mirrorDepth;       // 29
    f32 passDepth;         // 33
    f32 rampAngle;         // 37
    char passOrder;        // 41
    i16 passDivision;      // 42
    u8 rest44[31];         // 44..74: fields of other cycles
};

struct TStampPassSettings {
    i16 passCount[11];
    char division[11];
    f32 rampAngle[11];
    f32 mirrorDepth;
};
#pragma pack(pop)

constexpr int kLayerCamEntries = 51;

static_assert(sizeof(TCamCycleParams) == 119);
static_assert(offsetof(TCamCycleParams, allowance) == 2);
static_assert(offsetof(TCamCycleParams, areaClearing) == 12);
static_assert(offsetof(TCamCycleParams, lineAngle) == 16);
static_assert(offsetof(TCamCycleParams, targetLayer) == 28);
static_assert(offsetof(TCamCycleParams, fixedOffset) == 89);
static_assert(sizeof(TLayerCamSettings) == 75);
static_assert(offsetof(TLayerCamSettings, lineAngle) == 24);
static_assert(offsetof(TLayerCamSettings, depthPasses) == 28);
static_assert(offsetof(TLayerCamSettings, passOrder) == 41);
static_assert(offsetof(TLayerCamSettings, passDivision) == 42);
static_assert(sizeof(TStampPassSettings) == 81);
static_assert(offsetof(TStampPassSettings, division) == 22);
static_assert(offsetof(TStampPassSettings, rampAngle) == 33);
static_assert(offsetof(TStampPassSettings, mirrorDepth) == 77);
static_assert(std::is_trivially_copyable_v<TCamCycleParams>);
static_assert(std::is_trivially_copyable_v<TLayerCamSettings>);

}  // namespace quor
