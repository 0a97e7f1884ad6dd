/*
 * Gives the depth under a plan point of a body with one free polyline as its section.
 * LoadPolylineProfile reads the points, takes their highest value as the top T and sets the
 * bounds; it must succeed before the depth functions have anything to work on. PolylineBodyDepth
 * checks the bounds and passes the coordinate across the body to ProfileDepthBelow, and
 * PolylineBodyCore packs this for ProjectOntoBody.
 */
#include "projection/PolylineBody.h"

#include <algorithm>
#include <cmath>

#include "projection/BodyProfiles.h"
#include "relief/ProfilePaths.h"
#include "relief/ReliefToolKit.h"

namespace quor {

// A radius of 0 or less reads the points as they stand; both routes end in the same check of the
// points.
bool LoadProfilePoints(const std::string& file, f32 r, std::vector<f64>& px, std::vector<f64>& py) {
    std::vector<TVectorRecord> records;
    if (r > 0) LoadFlankToolPath(file, records, r);
    else ReadRecordFile(file, records);
    return ProfilePointsFromRecords(records, px, py);
}

// With a top of 12 and a height of 9 at v the depth is 3. Past the last point the result is 0,
// level with the top.
f64 ProfileDepthBelow(const std::vector<f64>& px, const std::vector<f64>& py, f64 top, f64 v) {
    if (px.size() < 2) return 0.0;
    bool beyond = false;
    const f64 h = ProfileHeightAt(px, py, v, beyond);
    return beyond ? 0.0 : top - h;
}

bool LoadPolylineProfile(const TProjectionSettings& s, bool correct, f64 xMin, f64 xMax, f64 yMin, f64 yMax,
                         TPolylineBody& b) {
    b.directionX = ProjectionFieldByte(s, kPolylineDirectionAt) == 1;
    b.T = 0;
    if (!LoadProfilePoints(kProjectionResultFile, correct ? f32(s.cornerRadius) : 0.0f, b.px, b.py)) return false;
    // Taken from the points after any offset, so depths are measured from the top of the corrected
    // profile.
    b.T = *std::max_element(b.py.begin(), b.py.end());
    // Half the step is added on all four sides: a step of 2 and a layout from 0 to 100 give -1 to
    // 101. The min and max accept limits given in either order.
    const f64 half = (b.directionX ? s.stepY : s.stepX) / 2.0;
    b.xMin = std::min(xMin, xMax) - half;
    b.xMax = std::max(xMin, xMax) + half;
    b.yMin = std::min(yMin, yMax) - half;
    b.yMax = std::max(yMin, yMax) + half;
    return true;
}

// Has no bounds check, unlike PolylineBodyDepth.
f64 PolylineProfileDepth(const TPolylineBody& b, f64 v) { return ProfileDepthBelow(b.px, b.py, b.T, v); }

f64 PolylineBodyDepth(const TPolylineBody& b, f64 x, f64 y) {
    if (x < b.xMin || x > b.xMax || y < b.yMin || y > b.yMax) return 0.0;
    return PolylineProfileDepth(b, b.directionX ? y : x);
}

TBodyCore PolylineBodyCore(const TProjectionSettings& s, const TPolylineBody& b) {
    TBodyCore core;
    // Captured by value, so the core does not depend on the caller's body staying alive.
    core.depth = [b](f64 x, f64 y) { return PolylineBodyDepth(b, x, y); };
    core.step = b.directionX ? s.stepY : s.stepX;
    core.bodyCode = kPolylineBodyCode;
    core.block = kPolylineCoreBlock;
    return core;
}

bool ProjectOntoPolylineBody(const std::string& input, const std::string& output, f32 startDepth,
                             const TProjectionSettings& s, const TPolylineBody& b, const TBodyRunHooks& hooks,
                             TBodyRunState& run) {
    return ProjectOntoBody(input, output, startDepth, PolylineBodyCore(s, b), hooks, run);
}

const char* PolylineBodyPicture(const TProjectionSettings& s) {
    return ProjectionFieldByte(s, kPolylineDirectionAt) == 1 ? "ProjBPLinX" : "ProjBPLinY";
}

const char* PolylineAxisLetterText(const TProjectionSettings& s) {
    return ProjectionFieldByte(s, kPolylineDirectionAt) == 1 ? "   X" : "   Y";
}

}  // namespace quor
