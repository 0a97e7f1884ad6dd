// The polyline profile body: a body of constant section along X or Y whose
// section is a free polyline from the body profile file (x the place
// across the body, y the height; larger is higher). Depth below the
// profile's top; the layout grown by half a step bounds it.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr i32 kPolylineDirectionAt = 2709;  // byte 1: the section the same for every x
constexpr f32 kPolylineBodyCode = 29;
constexpr i32 kPolylineCoreBlock = 300;
constexpr i16 kMsgPolylineNoProfile = 1679;

struct TPolylineBody {
    bool directionX = true;
    std::vector<f64> px, py;  // the profile
    f64 T = 0;                // its top
    f64 xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // the run bounds
};

// The profile from the body profile file, for a run of the graphic source
// (correct) its offset at the corner radius (the path of the corner's
// centre), the top and the bounds (the layout grown by half the step
// across the body). False without a usable profile (missing, fewer than
// two points, not numbers, x falling back).
bool LoadPolylineProfile(const TProjectionSettings& s, bool correct, f64 xMin, f64 xMax, f64 yMin, f64 yMax,
                         TPolylineBody& b);
// The checked points of a profile file, for a run of the graphic source
// (r > 0) its offset at the corner radius r; false without a usable
// profile.
bool LoadProfilePoints(const std::string& file, f32 r, std::vector<f64>& px, std::vector<f64>& py);
// top less the profile's height at v; 0 beyond the last point or without
// a profile.
f64 ProfileDepthBelow(const std::vector<f64>& px, const std::vector<f64>& py, f64 top, f64 v);
// T less the profile's height at v; 0 beyond the last point.
f64 PolylineProfileDepth(const TPolylineBody& b, f64 v);
// 0 outside the bounds; the profile across y (direction X) or across x.
f64 PolylineBodyDepth(const TPolylineBody& b, f64 x, f64 y);
TBodyCore PolylineBodyCore(const TProjectionSettings& s, const TPolylineBody& b);
bool ProjectOntoPolylineBody(const std::string& input, const std::string& output, f32 startDepth,
                             const TProjectionSettings& s, const TPolylineBody& b, const TBodyRunHooks& hooks,
                             TBodyRunState& run);
const char* PolylineBodyPicture(const TProjectionSettings& s);
// Menu entry 2: "   X" or "   Y".
const char* PolylineAxisLetterText(const TProjectionSettings& s);

}  // namespace quor
