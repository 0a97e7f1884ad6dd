// The polyring: a body of revolution about a vertical axis through a centre
// point of the work area. Its depth depends only on the distance from the
// centre and follows the body profile file (x the distance from the centre,
// not decreasing; y the height, larger is higher): a ring, a dome, a
// frustum, a torus. Also the roll that lays a flat drawing onto the profile
// so that distances along the curved surface are kept.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr i32 kRingCentreXAt = 2711;     // f32
constexpr i32 kRingCentreYAt = 2715;     // f32
constexpr i32 kRingRollRadiusAt = 2719;  // f32 reference radius of the roll
constexpr f32 kPolyringBodyCode = 32;
constexpr i32 kPolyringCoreBlock = 500;
// A subdivided point within this of the last written depth is held back.
constexpr f32 kPolyringMergeDepth = 0.001f;
constexpr i16 kMsgRingNoProfile = 1679, kMsgRingRollTitle = 2176, kMsgRingRollWrongSource = 2181;
// "Reference radius" (2388 holds another text).
constexpr i16 kMsgRingRollRadius = 18900;

struct TPolyringBody {
    f64 cx = 0, cy = 0;
    std::vector<f64> px, py;  // the profile
    f64 T = 0;                // its top
    f64 xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // the run bounds
};

// The profile from the body profile file (for a run of the graphic source,
// correct, its offset at the corner radius), the centre, the top and the
// bounds (the layout grown by a quarter of step X + step Y). False without
// a usable profile.
bool LoadRingProfile(const TProjectionSettings& s, bool correct, f64 xMin, f64 xMax, f64 yMin, f64 yMax,
                     TPolyringBody& b);
// T less the profile's height at the distance from the centre; 0 beyond
// the last profile point.
f64 RingProfileDepth(const TPolyringBody& b, f64 x, f64 y);
// 0 outside the bounds, else RingProfileDepth.
f64 PolyringBodyDepth(const TPolyringBody& b, f64 x, f64 y);
TBodyCore PolyringCore(const TProjectionSettings& s, const TPolyringBody& b);
bool ProjectOntoPolyring(const std::string& input, const std::string& output, f32 startDepth,
                         const TProjectionSettings& s, const TPolyringBody& b, const TBodyRunHooks& hooks,
                         TBodyRunState& run);

// The distance along the profile from its first point that a flat distance
// r becomes: the x run of the profile over that arc length (the whole
// profile's x run when the profile is shorter than r).
f64 RolledRadius(const std::vector<f64>& px, const std::vector<f64>& py, f64 r);
// The roll of a record file's records about the centre: kind 11 at value
// 0, kinds 10 and 12 subdivided at step (kind 10 joins a kind-12 run at
// the current depth), a point moved radially from r to RolledRadius(r);
// kind 156 sets the current depth; others pass as they are. A rolled point
// closer than 0.005 to the last written record is left out. draw (may be
// null) sees each written point.
std::vector<TVectorRecord> RollRecordsOntoRing(const std::vector<TVectorRecord>& in, f64 cx, f64 cy,
                                               const std::vector<f64>& px, const std::vector<f64>& py, f64 step,
                                               void (*draw)(const TVectorRecord&) = nullptr);

}  // namespace quor
