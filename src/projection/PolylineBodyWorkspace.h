// The polyline profile module (command 9938 of the projection workspace):
// the profile drawn in the panel across the body, the shaded preview, the
// direction flip and the projection through the body frame (profile
// checked first, no V-tool core, no tool check per file, body code 29).
#pragma once

#include "platform/Pascal.h"
#include "projection/BodyFrameCommands.h"
#include "projection/ProjectionSettings.h"

namespace quor {

TBodyModule PolylineBodyFrame();
void DrawPolylineProfile(const TProjectionSettings& s);
void ShadePolylineBody(TProjectionSettings& s);
// 8718/8719: without a usable profile message 1679 and nothing runs.
void ProjectPolylineSources(TProjectionSettings& s, u8 mode);
void PolylineBodyModule(TProjectionSettings& s);

}  // namespace quor
