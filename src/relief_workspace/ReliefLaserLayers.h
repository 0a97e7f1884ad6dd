// Laser layers of the working relief: parameter record 60, the direction
// sets, the layer depths and the spot arithmetic. The command with its
// dialogs and the layer loop is ReliefLaserCommands.
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kLaserRecord = 60;
#pragma pack(push, 1)
struct TLaserLayerSettings {
    char joined = 'N';        // 'J': hatch lines joined into paths
    f32 spacing = 0.05f;      // mm
    u8 oneWay = 1;            // 1 every line the same way, 0 alternating
    char outline = 'N';       // 'J': every layer's outline added
    u8 directionSet = 3;      // 1..6
    f32 overlap = 30;         // per cent
    f32 thickness = 0.01f;    // mm
    i16 order = 0;            // 0 from the top down, 1 from the bottom up
    u8 spare = 1;
    u8 spare2 = 0;
};
#pragma pack(pop)
static_assert(sizeof(TLaserLayerSettings) == 20);
static_assert(offsetof(TLaserLayerSettings, spacing) == 1);
static_assert(offsetof(TLaserLayerSettings, directionSet) == 7);
static_assert(offsetof(TLaserLayerSettings, thickness) == 12);
static_assert(offsetof(TLaserLayerSettings, order) == 16);
static_assert(std::is_trivially_copyable_v<TLaserLayerSettings>);

constexpr f32 kLaserSpacingMin = 0.01f, kLaserSpacingMax = 99.999f;
constexpr f32 kLaserThicknessMin = 0.001f, kLaserThicknessMax = 99.999f;
constexpr f32 kLaserOverlapMax = 99;
constexpr f32 kLaserSpotMin = 0.001f, kLaserSpotMax = 1.0f;
constexpr i32 kLaserSets = 6;
// Free disk space a layer needs (MB).
constexpr i64 kLaserDiskMegabytes = 500;

// Every value within the dialog's limits (a record from the store may hold
// anything): letters J/N, spacing, overlap, thickness, set 1..6, order 0/1;
// a value that is no number takes its default.
void ClampLaserSettings(TLaserLayerSettings& s);
TLaserLayerSettings ReadLaserSettings();
void WriteLaserSettings(const TLaserLayerSettings& s);

// The spot width of a spacing and an overlap, and the spacing of a spot.
f32 LaserSpotWidth(f32 spacing, f32 overlap);
f32 LaserSpacingOfSpot(f32 spot, f32 overlap);
// The layer depths below the top for a height range: i t for i = 1..n
// (order 0) or range - i t (order 1), n the layers that fit.
std::vector<f32> LaserLayerDepths(f32 range, f32 thickness, i16 order);
// The coupling of the dialog's rows: joined set to 'J' makes the lines
// alternate; one-way chosen makes joined 'N'.
void CoupleLaserRows(TLaserLayerSettings& s, const TLaserLayerSettings& before);

}  // namespace quor
