// Sound cues (WAV files below WorkDir) and the system beeps, as the sound
// mode of the settings allows them (SoundMode, in the parameter store).
#pragma once

#include <string>

#include "foundation/settings/ParamStore.h"
#include "platform/Pascal.h"

namespace quor {

extern std::string CurrentSoundAlias;

void InitSounds();
void FinalSounds();
bool SoundAllowed();
bool PlaySoundCue(i16 n);
void BeepKind(i16 kind);

}  // namespace quor
