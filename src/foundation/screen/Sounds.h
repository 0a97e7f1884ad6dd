// Sound cues (WAV files below WorkDir) and the system beeps.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

extern u8 SoundMode;  // 1 default beep, 2 warning beep, 3 silent (cues off too)
extern std::string CurrentSoundAlias;

void InitSounds();
void FinalSounds();
bool SoundAllowed();
bool PlaySoundCue(i16 n);
void BeepKind(i16 kind);

}  // namespace quor
