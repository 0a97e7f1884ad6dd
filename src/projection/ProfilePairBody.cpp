/*
 * Turns two height profiles, one along x and one along y, into a single depth function for the
 * body projection. LoadProfilePair fills the body and must succeed before the depth functions are
 * used. ProfilePairCombined joins the two depths, ProfilePairBodyDepth limits the result to the
 * run bounds, and ProfilePairCore packs that with the step and the body code for ProjectOntoBody.
 */
#include "projection/ProfilePairBody.h"

#include <algorithm>

#include "projection/PolylineBody.h"
#include "relief/ProfilePaths.h"

namespace quor {

bool LoadProfilePair(const TProjectionSettings& s, bool correct, f64 xMin, f64 xMax, f64 yMin, f64 yMax,
                     TProfilePairBody& b) {
    const u8 combination = ProjectionFieldByte(s, kProfilePairCombinationAt);
    // A stored byte above 2 is read as OR.
    b.combination = combination <= kProfilesAdd ? combination : u8(kProfilesOr);
    b.T = 0;
    const f32 r = correct ? f32(s.cornerRadius) : 0.0f;
    if (!LoadProfilePoints(kProjectionResultFile, r, b.xpx, b.xpy) ||
        !LoadProfilePoints(kProjectionSecondFile, r, b.ypx, b.ypy)) {
        // The second load can fail after the first has filled its lists, so the x lists of both
        // are emptied.
        b.xpx.clear();
        b.ypx.clear();
        return false;
    }
    // The higher top serves both profiles: with tops 10 and 8, T is 10 and the top of the lower
    // profile already lies 2 deep.
    b.T = std::max(*std::max_element(b.xpy.begin(), b.xpy.end()), *std::max_element(b.ypy.begin(), b.ypy.end()));
    const bool directionX = ProjectionFieldByte(s, kPolylineDirectionAt) == 1;
    const f64 half = (directionX ? s.stepY : s.stepX) / 2.0;
    // min and max put the limits in order, so swapped ones still give a valid range.
    b.xMin = std::min(xMin, xMax) - half;
    b.xMax = std::max(xMin, xMax) + half;
    b.yMin = std::min(yMin, yMax) - half;
    b.yMax = std::max(yMin, yMax) + half;
    return true;
}

// For depths 3 and 5, AND gives 3, ADD gives 8 and OR gives 5.
f64 ProfilePairCombined(const TProfilePairBody& b, f64 x, f64 y) {
    const f64 u = ProfileDepthBelow(b.xpx, b.xpy, b.T, x), w = ProfileDepthBelow(b.ypx, b.ypy, b.T, y);
    switch (b.combination) {
    case kProfilesAnd: return std::min(u, w);
    case kProfilesAdd: return u + w;
    default: return std::max(u, w);
    }
}

f64 ProfilePairBodyDepth(const TProfilePairBody& b, f64 x, f64 y) {
    if (x < b.xMin || x > b.xMax || y < b.yMin || y > b.yMax) return 0.0;
    return ProfilePairCombined(b, x, y);
}

TBodyCore ProfilePairCore(const TProjectionSettings& s, const TProfilePairBody& b) {
    TBodyCore core;
    // The body is captured by value, so the core stays usable after the caller's local body is
    // gone.
    core.depth = [b](f64 x, f64 y) { return ProfilePairBodyDepth(b, x, y); };
    core.step = ProjectionFieldByte(s, kPolylineDirectionAt) == 1 ? s.stepY : s.stepX;
    core.bodyCode = kProfilePairBodyCode;
    core.block = kProfilePairCoreBlock;
    return core;
}

bool ProjectOntoProfilePairBody(const std::string& input, const std::string& output, f32 startDepth,
                                const TProjectionSettings& s, const TProfilePairBody& b, const TBodyRunHooks& hooks,
                                TBodyRunState& run) {
    return ProjectOntoBody(input, output, startDepth, ProfilePairCore(s, b), hooks, run);
}

const char* ProfilePairPicture(const TProjectionSettings& s) {
    switch (ProjectionFieldByte(s, kProfilePairCombinationAt)) {
    case kProfilesAnd: return "ProjBPLinXYAND";
    case kProfilesAdd: return "ProjBPLinXYADD";
    default: return "ProjBPLinXYOR";
    }
}

}  // namespace quor
