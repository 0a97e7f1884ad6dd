// The radius body module (command 9934 of the projection workspace): the
// cylinder trough or raised segment with its axis along X or Y, its sketch
// over the work area and its cross-section in the side panel, the shaded
// preview, the parameter commands, unrolling and the projection through
// the body frame.
#pragma once

#include "platform/Pascal.h"
#include "projection/BodyFrameCommands.h"
#include "projection/ProjectionSettings.h"

namespace quor {

// The axis position's prompt, the unrolling of a source other than the
// layer's graphic, 13802 the unrolling without a radius, and 30700 an
// unrolling that could not write its result (the drawing stays as it was).
constexpr i16 kMsgRadiusAxisPrompt = 250, kMsgRadiusUnrollGraphicOnly = 2181, kMsgRadiusUnrollNoRadius = 13802,
              kMsgRadiusUnrollFailed = 30700;

// The driver's description of the body.
TBodyModule RadiusBodyFrame();
// The sketch in XOR over the work area: the axis dash-dotted, the band
// edges dotted; with the panel flag the cross-section in its side panel.
void DrawRadiusSketch(bool axisX, bool panel, f32 radius, f32 h, f32 axisPos);
// 8717/8726: the body depth as grey levels over the work area.
void ShadeRadiusBody(TProjectionSettings& s);
// The body picture for the axis and the sign of h.
const char* RadiusBodyPicture(const TProjectionSettings& s);
// The module's root.
void RadiusBodyModule(TProjectionSettings& s);

}  // namespace quor
