// The lying-cone module (command 9937 of the projection workspace): the
// axis and the two band edges sketched over the work area, the sections at
// both ends in the panel across the axis, the shaded preview, the
// parameter commands and the projection through the body frame (no
// V-tool core, no tool check per file, body code 28).
#pragma once

#include "platform/Pascal.h"
#include "projection/BodyFrameCommands.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr i16 kMsgConeAxisPrompt = 250, kMsgConeHeightPrompt = 251, kMsgConeRadiusCut = 27,
              kMsgConeNotDefined = 302;

TBodyModule ConeBodyFrame();
// The sketch in XOR: the axis dash-dotted, the band edges dotted from the
// first end's half width to the second's; with the panel flag both end
// sections. Nothing unless both radii are above 0.
void DrawConeSketch(const TProjectionSettings& s, bool panel);
void ShadeConeBody(TProjectionSettings& s);
// 8718/8719: the axis length checked (not defined: message 302 and
// nothing runs), then the frame's driver.
void ProjectConeSources(TProjectionSettings& s, u8 mode);
void ConeBodyModule(TProjectionSettings& s);

}  // namespace quor
