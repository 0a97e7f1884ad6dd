// Parameter record 23: the settings of the path optimisation command.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TPathOptimiseSettings {
    f32 resolutionDpi;   // 100-500000
    u8 other1[4];        // belongs to other settings
    f32 minRecordCount;  // contours with fewer records go (rounded)
    f32 minSpeckSize;    // mm
    u8 closeContours;    // 1 closes open contours
    u8 other2[11];
};
#pragma pack(pop)
static_assert(sizeof(TPathOptimiseSettings) == 28);
static_assert(offsetof(TPathOptimiseSettings, minRecordCount) == 8);
static_assert(offsetof(TPathOptimiseSettings, minSpeckSize) == 12);
static_assert(offsetof(TPathOptimiseSettings, closeContours) == 16);
static_assert(std::is_trivially_copyable_v<TPathOptimiseSettings>);

constexpr i16 kPathOptimiseRecord = 23;

}  // namespace quor
