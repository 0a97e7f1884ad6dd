// The projection of a V-shaped cutter onto cylinder bodies: in a trough
// both flanks of the cutter rest on the curved walls, so the tip goes to
// where the two flank lines meet and the point moves across the axis to
// that place; on a raised segment the segment's depth is added as by the
// plain core, with this core's own subdivision. One routine for the four
// cases (trough or segment, axis X or Y) and an entry for each body.
#pragma once

#include <string>

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSettings.h"

namespace quor {

// 1 trough, axis X; 2 raised segment, axis X; 3 trough, axis Y; 4 raised
// segment, axis Y.
using TVToolCase = i16;

// The saddle's fields: axis positions of cylinder A (parallel to X) and B
// (parallel to Y), their height parameters and radii.
constexpr i32 kSaddleAxisAAt = 2643, kSaddleAxisBAt = 2647, kSaddleHeightAAt = 2651, kSaddleHeightBAt = 2655,
              kSaddleRadiusAAt = 2659, kSaddleRadiusBAt = 2663;

struct TVToolShape {
    f64 T = 1;     // tan of the flank angle
    f64 tip = 0;   // tip width
    f64 W = 0;     // tip / T
    f64 R = 0;     // radius
    f64 L = 0;     // limit: R - h in a trough, abs(h) on a segment
};
TVToolShape MakeVToolShape(f64 angleDegrees, f64 tipWidth, f64 radius, f64 limit);

// The segment depth at a distance d from the axis: R beyond it, else
// R - sqrt(R^2 - d^2), at most L.
f64 VToolRidgeDepth(const TVToolShape& v, f64 d);
// The cutter resting on both trough walls at u (axis at p, the point's own
// depth z0): the tip depth and its place across the axis. A point beyond R
// or one whose tip would lie above its own depth keeps both; a point above
// the work (z0 < 0, the lifts of the Z offset) gets the trough's plain
// depth added.
void VToolDepthInTrough(const TVToolShape& v, f64 u, f64 p, f64 z0, f64& z, f64& uOut);

struct TVToolPass {
    TVToolCase vcase = 1;
    i16 colour = 13;
    f64 angle = 0;       // flank angle in degrees
    f32 startDepth = 0;  // z of kind-10 records
    f64 tipWidth = 0;
    f64 L = 0, P1 = 0, P2 = 0, R = 0;
};
// The core: input appended to output. False when a point would not be a
// finite number (the run stops) or a file would not open.
bool ProjectWithVTool(const std::string& input, const std::string& output, const TVToolPass& pass,
                      const TProjectionSettings& s, const TBodyRunHooks& hooks, TBodyRunState& run);

// The radius body's pass for the tool.
TVToolPass RadiusVToolPass(const TProjectionSettings& s, const TToolRecord& tool);
bool ProjectRadiusWithVTool(const std::string& input, const std::string& output, const TProjectionSettings& s,
                            const TToolRecord& tool, const TBodyRunHooks& hooks, TBodyRunState& run);
// The saddle: the larger cylinder's pass into VekAR3.TMP (which starts as
// a copy of the output), then the other cylinder's pass from it onto the
// output with a 0.1 degree flank and start depth 0.
bool ProjectSaddleWithVTool(const std::string& input, const std::string& output, const TProjectionSettings& s,
                            const TToolRecord& tool, const TBodyRunHooks& hooks, TBodyRunState& run);
// 1 radius, 2 saddle.
bool ProjectWithVToolByBody(i16 body, const std::string& input, const std::string& output,
                            const TProjectionSettings& s, const TToolRecord& tool, const TBodyRunHooks& hooks,
                            TBodyRunState& run);

}  // namespace quor
