// Parameter record 37: the crossing marks the view shows until they are
// cleared.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

constexpr i32 kMaxCrossingMarks = 500;
constexpr i16 kCrossingMarksRecord = 37;

#pragma pack(push, 1)
struct TCrossingMarks {
    i16 count;  // 0-500
    f32 x[kMaxCrossingMarks];
    f32 y[kMaxCrossingMarks];
};
#pragma pack(pop)
static_assert(sizeof(TCrossingMarks) == 4002);
static_assert(offsetof(TCrossingMarks, y) == 2002);
static_assert(std::is_trivially_copyable_v<TCrossingMarks>);

}  // namespace quor
