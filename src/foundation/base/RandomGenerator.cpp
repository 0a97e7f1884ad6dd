#include "foundation/base/RandomGenerator.h"

#include "platform/Backend.h"

namespace quor {

u32 RandomState = 0;

namespace {

bool RgSeedFixed = false;
u32 RgFixedSeed = 0;

}  // namespace

void InitRandomGenerator() { SeedRandomFromClock(); }

void SeedRandomFromClock() { RandomState = RgSeedFixed ? RgFixedSeed : ClockTicks(); }

void FixRandomSeed(u32 seed) {
    RgSeedFixed = true;
    RgFixedSeed = seed;
}

void ReleaseRandomSeed() { RgSeedFixed = false; }

void SetRandomSeed(u32 seed) { RandomState = seed; }

f64 NextRandomUnit() {
    RandomState = RandomState * 134775813u + 1u;
    return f64(RandomState) / 4294967296.0;
}

}  // namespace quor
