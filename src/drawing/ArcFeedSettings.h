// The table of the arc fitter's feed mode (parameter record 42): the feed
// that tight curves are slowed down to, by radius.
#pragma once

#include <cstddef>

#include "platform/Pascal.h"

namespace quor {

constexpr int kArcFeedSteps = 14;

#pragma pack(push, 1)
struct TArcFeedSettings {
    f32 maxFeed;                   // also the feed taken when a path's own feed exceeds it
    f32 radius[kArcFeedSteps];     // thresholds R0..R13 (mm, ascending)
    f32 percent[kArcFeedSteps];    // feed percentages P0..P13
    u8 feedRecords;                // non-zero: feed records are written
};
#pragma pack(pop)
static_assert(sizeof(TArcFeedSettings) == 117);
static_assert(offsetof(TArcFeedSettings, radius) == 4);
static_assert(offsetof(TArcFeedSettings, percent) == 60);
static_assert(offsetof(TArcFeedSettings, feedRecords) == 116);

constexpr int kArcFeedRecord = 42;

}  // namespace quor
