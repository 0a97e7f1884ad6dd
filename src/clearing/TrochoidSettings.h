// Parameter record 35 as the trochoidal milling reads and writes it: the
// loop settings behind the drill and path-end fields that other cycles
// keep in the same record (those bytes are carried through unchanged).
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

constexpr int kTrochoidExtraRecord = 35;

#pragma pack(push, 1)
struct TCycleExtraSettings {
    u8 otherCycles0[36];    // 0..35: drill and path-end settings
    u8 loopDirection;       // 36: 1 climb (loops counter-clockwise), 2 conventional
    u8 otherCycles37[30];   // 37..66
    f32 finishOffset;       // 67: finishing offset s, percent of the tool value w
    f32 loopRadiusFactor;   // 71: loop radius R = k x w
    f32 horizontalPitch;    // 75: advance per loop, percent of w
    f32 verticalPitch;      // 79: descent per helix turn, percent of w
    char startHelix;        // 83: 'J' start helix
    char contourPass;       // 84: 'J' contour pass
    char cornerFinishing;   // 85: 'J' corner finishing
    i16 loopForm;           // 86: 1..4
};
#pragma pack(pop)

static_assert(sizeof(TCycleExtraSettings) == 88);
static_assert(offsetof(TCycleExtraSettings, loopDirection) == 36);
static_assert(offsetof(TCycleExtraSettings, finishOffset) == 67);
static_assert(offsetof(TCycleExtraSettings, loopRadiusFactor) == 71);
static_assert(offsetof(TCycleExtraSettings, horizontalPitch) == 75);
static_assert(offsetof(TCycleExtraSettings, verticalPitch) == 79);
static_assert(offsetof(TCycleExtraSettings, startHelix) == 83);
static_assert(offsetof(TCycleExtraSettings, contourPass) == 84);
static_assert(offsetof(TCycleExtraSettings, cornerFinishing) == 85);
static_assert(offsetof(TCycleExtraSettings, loopForm) == 86);
static_assert(std::is_trivially_copyable_v<TCycleExtraSettings>);

}  // namespace quor
