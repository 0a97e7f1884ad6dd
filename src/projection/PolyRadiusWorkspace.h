// The polyradius module (command 9939 of the projection workspace): the
// radius profile's outline mirrored about the axis over the work area, the
// profile along the axis and the widest section across it in the panels,
// the shaded preview, the axis and sign commands and the projection
// through the body frame (no V-tool core, no tool check per file, body
// code 24). Without a usable profile the radius is 0 everywhere: the
// projection then only adds the path depths.
#pragma once

#include "platform/Pascal.h"
#include "projection/BodyFrameCommands.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr i16 kMsgPolyRadiusAxisPrompt = 250;

TBodyModule PolyRadiusFrame();
// The outline in XOR (erase) or copy mode: two polylines through the
// profile's points at the axis position plus and minus the radius.
void DrawPolyRadiusOutline(const TProjectionSettings& s, bool erase);
void ShadePolyRadiusBody(TProjectionSettings& s);
void PolyRadiusModule(TProjectionSettings& s);

}  // namespace quor
