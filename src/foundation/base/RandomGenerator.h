// The program's one pseudo-random generator: 32-bit linear congruential,
// state := state x 134775813 + 1 (mod 2^32), each value state / 2^32 in
// [0, 1). It is seeded from the clock service at start (virtual in
// headless runs); a command that needs a repeatable sequence sets its own
// seed, and a fixed seed makes every seeding from the clock take it.
#pragma once

#include "platform/Pascal.h"

namespace quor {

extern u32 RandomState;

// Seeds from the clock (the module's init routine does this).
void InitRandomGenerator();
void SeedRandomFromClock();
void SetRandomSeed(u32 seed);
// While fixed, SeedRandomFromClock seeds with this value instead of the
// clock; ReleaseRandomSeed goes back to the clock.
void FixRandomSeed(u32 seed);
void ReleaseRandomSeed();
// The next value in [0, 1).
f64 NextRandomUnit();

}  // namespace quor
