// The inclined plane body module (command 9933 of the projection
// workspace): a plane through three points with their depths, or from a
// direction and an inclination; its numbered markers, its sections along
// the work area's edges in the side panels, the shaded preview and the
// projection through the body frame (no subdivision, the start depth of
// the graphic source corrected for the slope, body code 21).
#pragma once

#include "platform/Pascal.h"
#include "projection/BodyFrameCommands.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr i16 kMsgInclinedDepthPrompt = 241, kMsgInclinedAnglesTitle = 1078, kMsgInclinedDirection = 1079,
              kMsgInclinedInclination = 1080;
constexpr f32 kInclinedDirectionLimit = 359.999f, kInclinedInclinationLimit = 79.999f;

TBodyModule InclinedPlaneFrame();
// 8718/8719: the plane computed first; not defined: message 302 and
// nothing runs. Points above the surface afterwards: message 380.
void ProjectInclinedPlaneSources(TProjectionSettings& s, u8 mode);
void ShadeInclinedPlane(TProjectionSettings& s);
void InclinedPlaneModule(TProjectionSettings& s);

}  // namespace quor
