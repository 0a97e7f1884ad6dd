// The poly radius: a round bar laid along one straight line S-E. At every
// point along the line the bar's radius comes from a profile polyline
// (position along the line in x, radius in y); across the line its section
// is a half circle of that radius, with a rounded cap at E. The bar can be
// scaled to a target height afterwards. Objects are "POLYRA" lines (op
// -972); parameter record 53 keeps the values last applied.
//
// This file computes; PolyRadiusFormMenu.h is the tool.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kPolyRadiusCommand = 1807;
constexpr i16 kPolyRadiusRecord = 53;
// Profile points read, the smallest line, the target height that scales.
constexpr i32 kPolyRadiusProfileMax = 2000;
constexpr f64 kPolyRadiusMinLine = 0.001, kPolyRadiusMinTarget = 0.009;
// Tries of a scan line (moved up by dy / 20 each) and its corner margin.
constexpr i32 kPolyRadiusScanTries = 6;
constexpr f64 kPolyRadiusCornerMargin = 0.0001;
// Texts: an invalid line or profile (58, a line break, "RelVAZ " and the
// tool's name: 2395 holds another text, the menu's 12406 names the tool).
constexpr i16 kMsgPolyRadiusInvalid = 58, kMsgPolyRadiusVaz = 19505, kMsgPolyRadiusName = 12406;

#pragma pack(push, 1)
// Parameter record 53: the last applied poly radius.
struct TPolyRadiusParams {
    f32 baseHeight;
    ShortString<255> profile;
    TCombineMode mode;
};
#pragma pack(pop)
static_assert(sizeof(TPolyRadiusParams) == 261);
static_assert(offsetof(TPolyRadiusParams, baseHeight) == 0);
static_assert(offsetof(TPolyRadiusParams, profile) == 4);
static_assert(offsetof(TPolyRadiusParams, mode) == 260);

// The values of one poly radius.
struct TPolyRadius {
    std::string profile;
    f32 targetHeight = 0;
    f32 baseHeight = 0;
    TCombineMode mode = 0;
};
// Record 53 (a base height that is not a number reads as 0; the target
// height starts at 0).
TPolyRadius LoadPolyRadiusParams();
void StorePolyRadiusParams(const TPolyRadius& p);

// The profile's points (x along the line, radius; negative radii raised to
// 0) and Rmax, the largest radius (0 without points).
struct TPolyRadiusProfile {
    std::vector<f64> x, r;
    f64 rmax = 0;
};
// The draw and point records of the profile file, at most 2000, points
// that are not finite numbers skipped.
TPolyRadiusProfile ReadPolyRadiusProfile(const std::string& name);
// The radius at s along the line: the first point k >= 1 with x_k >= s
// interpolated from point k - 1; 0 beyond the last point or for a single
// point.
f64 PolyRadiusAt(const TPolyRadiusProfile& p, f64 s);
// The bar's height at (x, y) for the line S-E: from the foot on the
// segment, or from E when the foot lies off it; at most Rmax.
f64 PolyRadiusHeight(const TPolyRadiusProfile& p, const TVectorRecord& s, const TVectorRecord& e, f64 x, f64 y);

// S and E of a selection: exactly one line of one or two records whose
// first two points differ by 0.001 mm or more.
bool PolyRadiusLine(const std::vector<TVectorRecord>& records, TVectorRecord& s, TVectorRecord& e);

// The bar into the open layer: the rectangle around S-E of half-width Rmax
// scanned, each cell of it the height (plus the base under the bar) where
// higher; then scaled to the target height when it exceeds 0.009 mm.
void PolyRadiusLayer(const TPolyRadiusProfile& p, const TVectorRecord& s, const TVectorRecord& e, f32 targetHeight,
                     f32 baseHeight, TReliefRaster& layer, i32& rowIndex);
// From VekAR1.TMP and the profile file: false (the information of text 58,
// "RelVAZ " and the tool's name shown, nothing merged) for an invalid line
// or a profile without points.
bool PolyRadiusFromSelection(const std::string& profile, f32 targetHeight, f32 baseHeight, TReliefRaster& layer,
                             i32& rowIndex);
// The whole computation with the merge; flag: progress shown (unused, the
// bar is one rectangle).
void ComputePolyRadius(const std::string& profile, TCombineMode mode, u8 flag, f32 targetHeight, f32 baseHeight);

}  // namespace quor
