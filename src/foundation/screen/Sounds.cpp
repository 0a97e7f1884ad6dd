/*
 * Plays a few WAV cues by number, remembering the last one so that 0 repeats it and -1 stops it,
 * and passes beeps on.
 */
#include "foundation/screen/Sounds.h"

#include <filesystem>

#include "foundation/base/ProgramDirs.h"
#include "platform/Backend.h"
#include "platform/PascalFile.h"

namespace quor {

std::string CurrentSoundAlias;

namespace {

std::string gCurrentSoundPath;

struct Cue {
    i16 n;
    const char* file;
    const char* alias;
};
const Cue kCues[] = {
    {10, "StartAuf.wav", "Mid10"},
    {20, "InfoSFT.wav", "Mid20"},
    {21, "InfoFanfare.wav", "Mid21"},
    {30, "EndeBYE.wav", "Mid30"},
};

// Gives an empty path when the name cannot be converted or no regular file is there; the
// error_code form keeps a failed lookup from throwing.
std::string CuePath(const char* file) {
    std::string os;
    std::error_code ec;
    if (sys::ToOsPath(WorkDir + "QMedia\\" + file, false, os) != 0) return std::string();
    return std::filesystem::is_regular_file(os, ec) ? os : std::string();
}

}  // namespace

void InitSounds() {
    CurrentSoundAlias.clear();
    gCurrentSoundPath.clear();
}

void FinalSounds() {
    CurrentSoundAlias.clear();
    gCurrentSoundPath.clear();
}

bool SoundAllowed() { return SoundMode != 3; }

bool PlaySoundCue(i16 n) {
    Backend* b = ActiveBackend();
    for (const Cue& c : kCues) {
        if (c.n != n) continue;
        if (!SoundAllowed()) return false;
        std::string path = CuePath(c.file);
        if (path.empty()) return false;
        // Set only once the file has been found, so a missing cue leaves the earlier one to be
        // repeated or stopped.
        CurrentSoundAlias = c.alias;
        gCurrentSoundPath = path;
        if (b) b->PlayWav(path);  // result not checked, as with the media command
        return true;
    }
    if (n == 0) {
        if (!SoundAllowed() || CurrentSoundAlias.empty()) return false;
        if (b) b->PlayWav(gCurrentSoundPath);
        return true;
    }
    if (n == -1) {
        if (!SoundAllowed() || CurrentSoundAlias.empty()) return false;
        if (b) b->StopSound();
        return true;
    }
    return false;
}

// Kinds 2 to 6 pass through and others become 0; SoundAllowed is not asked here.
void BeepKind(i16 kind) {
    if (Backend* b = ActiveBackend()) b->Beep(kind >= 2 && kind <= 6 ? kind : 0);
}

}  // namespace quor
