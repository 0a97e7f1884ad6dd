// The settings of the spiral command as parameter record 5 keeps them.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TSpiralSettings {
    f32 centreX;
    f32 centreY;
    f32 startRadius;
    f32 endRadius;
    f32 pitch;       // radius gain per full turn (mm)
    f32 startAngle;  // degrees
    f32 angleStep;   // degrees, negative turns clockwise
    u8 fullCircle;   // 'N' none, any other letter a closing full circle
};
#pragma pack(pop)

static_assert(sizeof(TSpiralSettings) == 29);
static_assert(offsetof(TSpiralSettings, angleStep) == 24);
static_assert(offsetof(TSpiralSettings, fullCircle) == 28);
static_assert(std::is_trivially_copyable_v<TSpiralSettings>);

// Where record 5 holds them.
constexpr i16 kSpiralRecord = 5;
constexpr i32 kSpiralSettingsAt = 58;

}  // namespace quor
