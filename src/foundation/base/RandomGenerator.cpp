#include "foundation/base/RandomGenerator.h"

#include <chrono>

namespace quor {

u32 RandomState = 0;

void InitRandomGenerator() { SeedRandomFromClock(); }

void SeedRandomFromClock() {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    RandomState = u32(u64(ticks) ^ (u64(ticks) >> 32));
}

void SetRandomSeed(u32 seed) { RandomState = seed; }

f64 NextRandomUnit() {
    RandomState = RandomState * 134775813u + 1u;
    return f64(RandomState) / 4294967296.0;
}

}  // namespace quor
