// The property lines of drill points and pockets: a plain hole ("BOHRUN",
// the radius as a fixed-width token), a spiral-milled hole ("SPIRBO": radius,
// second value and variant 2 or 4 as number tokens), a countersunk hole
// ("SENKUN": first value, countersink radius, half angle in degrees and
// radius, fixed-width) and a pocket ("TASCHE" and a blank, no values). Export
// preparation and the track display read them back from a contour's link.
#pragma once

#include <array>
#include <string>

#include "platform/Pascal.h"

namespace quor {

// The value texts of the four records (what follows the code and its blank).
std::string DrillValue(f32 radius);
std::string SpiralDrillValue(f32 radius, f32 second, i32 variant);
std::string CountersinkValue(f32 first, f32 countersinkRadius, f32 halfAngle, f32 radius);

struct TDrillProperty {
    // ptTasche, ptBohrun, ptSpirbo or ptSenkun; 0 when z links no block or
    // the block holds none of the four records.
    i16 kind = 0;
    // In stored order: BOHRUN the radius; SPIRBO radius, second value and
    // variant; SENKUN all four; the rest 0.
    std::array<f32, 4> values{};
};
// The record of the block that a start record's z links.
TDrillProperty ReadDrillProperty(f32 z);

// The drill defaults: the first 20 bytes of parameter record 35 (the rest
// belongs to the drilling cycles' parameter dialog). The last values
// entered, as the next drill command's starting values.
constexpr int kDrillDefaultsRecord = 35;
struct TDrillDefaults {
    f32 countersinkFirst = 0.0f;      // bytes 0-3, the counterbore depth
    f32 countersinkRadius = 0.0f;     // bytes 4-7
    f32 countersinkHalfAngle = 0.0f;  // bytes 8-11, degrees
    f32 drillDiameter = 0.0f;         // bytes 12-15, twice the stored radius
    f32 spiralSecond = 0.0f;          // bytes 16-19, the depth per turn
};
TDrillDefaults ReadDrillDefaults();
// Writes the five fields; the rest of the record is kept.
void WriteDrillDefaults(const TDrillDefaults& d);

// A countersink must be wider than its hole: when the countersink radius is
// not above the drill radius, the drill radius becomes the countersink
// radius - 0.01, or, when the drill radius is 0.01 or less, the countersink
// radius becomes the drill radius + 0.01. True when a value was corrected.
bool CorrectCountersink(f32& countersinkRadius, f32& radius);

}  // namespace quor
