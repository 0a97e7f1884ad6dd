// The polyring module (command 9942 of the projection workspace): the
// ring's sections through its centre in the two panels, the centre placed
// with the mouse or typed, the profile loaded from a contour file or made
// by the frustum and torus dialogs, the shaded preview, the projection
// through the body frame (body code 32) and the roll of the drawing onto
// the profile (8796).
#pragma once

#include "platform/Pascal.h"
#include "projection/BodyFrameCommands.h"
#include "projection/ProjectionSettings.h"

namespace quor {

TBodyModule PolyringFrame();
void SetupPolyringView(TProjectionSettings& s);
// Both panels, when the profile file holds more than one record.
void DrawRingSections(const TProjectionSettings& s);
// 8785/8786: the centre placed; the sections drawn again when it moved.
void InputRingCentre(TProjectionSettings& s);
// 8717/8787: without a profile an error box with message 1679.
void ShadePolyring(TProjectionSettings& s);
// 8718/8719: without a profile message 1679 and nothing runs.
void ProjectPolyringSources(TProjectionSettings& s, u8 mode);
// 8796: the drawing (VekAR2.TMP) rolled onto the profile about the centre;
// the corrected layers cannot be rolled (message 2181).
void RollOntoPolyring(TProjectionSettings& s);
void PolyringBodyModule(TProjectionSettings& s);

}  // namespace quor
