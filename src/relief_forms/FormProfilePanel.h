// The profile file of the band and offset form tools: the panel above the
// side menu that shows it, its choice, the check before a preview or the
// apply, the name stored relative to the project folder, and the name made
// ready before a rebuild computes.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Shown when the preview or the apply finds no profile chosen.
constexpr i16 kMsgFormNoProfile = 12601;

// Resolves a re-edited object's name in the project folder, opens the panel
// below menu row 2 and makes the profile exist (a missing one becomes a
// project copy of the standard profile "#Rad003.000").
void BeginFormProfile(std::string& name, u8 isNew);
// The profile choice (kind 1) into the open panel.
void ChooseFormProfile(std::string& name);
// False, with the information, when no profile is chosen.
bool FormProfileReady(const std::string& name);
// Closes the panel; a cancelled new object's project copy is erased.
void EndFormProfile(const std::string& name, u8 isNew, i16 result);
// The name as stored: relative to the project folder.
std::string StoredFormProfile(const std::string& name);

}  // namespace quor
