// The saddle body module (command 9935 of the projection workspace): two
// crossing cylinders, A along X and B along Y, each a trough or a raised
// segment; their axes and bands sketched over the work area with both
// cross-sections in the side panels, the shaded preview, the parameter
// commands and the projection through the body frame (V-shaped tools to
// the saddle's V-tool core).
#pragma once

#include "platform/Pascal.h"
#include "projection/BodyFrameCommands.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr i16 kMsgSaddleAxisPrompt = 250, kMsgSaddleHeightPrompt = 251;

TBodyModule SaddleBodyFrame();
// The sketch in XOR: the axes dash-dotted, the band edges dotted; with the
// panel flag the two cross-sections. Nothing unless both radii are above 0.
void DrawSaddleSketch(const TProjectionSettings& s, bool panel);
void ShadeSaddleBody(TProjectionSettings& s);
void SaddleBodyModule(TProjectionSettings& s);

}  // namespace quor
