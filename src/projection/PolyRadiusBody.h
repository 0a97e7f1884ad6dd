// The polyradius body: a cylinder-like trough or raised body whose radius
// along its axis follows a radius profile (the body profile file, x the
// place along the axis, y the radius there); the section at every place is
// a circle of that radius. The profile's loading and checks, the radius at
// a place, the depth and the core's description.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSettings.h"

namespace quor {

// The body's fields in the settings record (the axis position and axis
// byte are the radius body's).
constexpr i32 kPolyRadiusAxisPosAt = 2629;  // f32 y of an X axis, x of a Y axis
constexpr i32 kPolyRadiusAxisAt = 2641;     // byte 1: axis parallel to X, else Y
constexpr i32 kPolyRadiusSignAt = 2642;     // byte 1: trough, 0: raised body
constexpr f32 kPolyRadiusBodyCode = 24;
constexpr i32 kPolyRadiusCoreBlock = 300;
constexpr i32 kPolyRadiusMaxPoints = 5000;
constexpr const char* kPolyRadiusProfileFile = "ProjAr08.TMP";

struct TPolyRadiusBody {
    bool axisX = true;
    bool trough = true;
    f64 axisPos = 0;
    std::vector<f64> px, py;  // the profile: place along the axis, radius
    f64 H = 0;                // the largest radius; 0 without a profile
};

// The body's constants with the profile read from the profile file; for a
// run of the graphic source (correct) the profile is first offset by the
// corner radius (inward for a trough), unless it has fewer than three
// points. Negative radii become 0. False without a usable profile: then
// the radius is 0 everywhere and H is 0.
bool LoadRadiusProfile(const TProjectionSettings& s, bool correct, TPolyRadiusBody& b,
                       const std::string& file = kPolyRadiusProfileFile);
// The radius at the place t along the axis: linear between the profile's
// points, 0 beyond the last one, the first segment's line (at 0.0001 past
// its start) before the first one; 0 without a profile.
f64 ProfileRadiusAt(const TPolyRadiusBody& b, f64 t);
f64 PolyRadiusBodyDepth(const TPolyRadiusBody& b, f64 x, f64 y);
// The core's description: the depth, the step across the axis (step Y for
// an X axis), body code 24, blocks of 300.
TBodyCore PolyRadiusCore(const TProjectionSettings& s, const TPolyRadiusBody& b);
bool ProjectOntoPolyRadius(const std::string& input, const std::string& output, f32 startDepth,
                           const TProjectionSettings& s, const TPolyRadiusBody& b, const TBodyRunHooks& hooks,
                           TBodyRunState& run);
// ProjBPolyRXE/XV/YE/YV by the axis and the sign.
const char* PolyRadiusPicture(const TProjectionSettings& s);

}  // namespace quor
