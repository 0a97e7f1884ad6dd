// The two-profile module (command 9940 of the projection workspace): the x
// profile in the top strip and the y profile in the right-hand column, the
// combination chosen from a list, the shaded preview and the projection
// through the body frame (both profiles checked first, no V-tool core, no
// tool check per file, body code 30).
#pragma once

#include "platform/Pascal.h"
#include "projection/BodyFrameCommands.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr i16 kMsgProfilePairTitle = 1815, kMsgProfilePairOr = 1816, kMsgProfilePairAnd = 1817,
              kMsgProfilePairAdd = 1818;

TBodyModule ProfilePairFrame();
void DrawProfilePair(const TProjectionSettings& s);
void ShadeProfilePairBody(TProjectionSettings& s);
// 8616: OR, AND or ADD from a list at the mouse; any other answer keeps it.
void ChooseProfileCombination(TProjectionSettings& s);
// 8718/8719: without both profiles message 1679 and nothing runs.
void ProjectProfilePairSources(TProjectionSettings& s, u8 mode);
void ProfilePairBodyModule(TProjectionSettings& s);

}  // namespace quor
