// The ellipse body module (command 9936 of the projection workspace): the
// elliptic trough or dome, its outline and centre lines sketched over the
// work area with both cross-sections in the side panels, the centre by
// point input, the height and the radii by steppers that redraw the sketch
// live, the shaded preview and the projection through the body frame
// (without the per-file tool step).
#pragma once

#include "platform/Pascal.h"
#include "projection/BodyFrameCommands.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr i16 kMsgEllipseCentrePrompt = 32, kMsgEllipseHeightPrompt = 251, kMsgEllipseRadiusPrompt = 252,
              kMsgEllipseNotDefined = 302;

TBodyModule EllipseBodyFrame();
// 8718/8719: the sources (mode 0) or the results again; a body without
// its radii is not defined (message 302) and nothing is projected.
void ProjectEllipseSources(TProjectionSettings& s, u8 mode);
void DrawEllipseSketch(const TProjectionSettings& s, bool panel);
void ShadeEllipseBody(TProjectionSettings& s);
void EllipseBodyModule(TProjectionSettings& s);

}  // namespace quor
