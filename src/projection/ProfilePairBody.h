// The two-profile body: a profile across x (the body profile file) and one
// across y (the second profile file), their depths below the common top
// combined at every point: OR the deeper, AND the shallower, ADD the sum.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr i32 kProfilePairCombinationAt = 2710;  // byte: TProfileCombination
enum TProfileCombination : u8 { kProfilesOr = 0, kProfilesAnd = 1, kProfilesAdd = 2 };
constexpr f32 kProfilePairBodyCode = 30;
constexpr i32 kProfilePairCoreBlock = 300;

struct TProfilePairBody {
    std::vector<f64> xpx, xpy;  // the x profile: world x, height
    std::vector<f64> ypx, ypy;  // the y profile: world y, height
    f64 T = 0;                  // the common top
    u8 combination = kProfilesOr;
    f64 xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // the run bounds
};

// Both profiles (offset at the corner radius for a run of the graphic
// source, correct), the common top and the bounds: the layout grown by half
// the step (step Y when the polyline body's direction is X, else step X).
// False when either profile is not usable.
bool LoadProfilePair(const TProjectionSettings& s, bool correct, f64 xMin, f64 xMax, f64 yMin, f64 yMax,
                     TProfilePairBody& b);
// The combined depth without the bounds (the preview's) and with them.
f64 ProfilePairCombined(const TProfilePairBody& b, f64 x, f64 y);
f64 ProfilePairBodyDepth(const TProfilePairBody& b, f64 x, f64 y);
TBodyCore ProfilePairCore(const TProjectionSettings& s, const TProfilePairBody& b);
bool ProjectOntoProfilePairBody(const std::string& input, const std::string& output, f32 startDepth,
                                const TProjectionSettings& s, const TProfilePairBody& b, const TBodyRunHooks& hooks,
                                TBodyRunState& run);
const char* ProfilePairPicture(const TProjectionSettings& s);

}  // namespace quor
