/*
 * Plays numbered sound cues and beeps through the active backend. PlaySoundCue looks the number up
 * in kCues, finds the file on disk and remembers it, so that 0 can repeat the last cue and -1 can
 * stop it. SoundMode 3 silences the cues but not BeepKind.
 */
#include "foundation/Sounds.h"

#include <strings.h>

#include <filesystem>

#include "platform/Backend.h"

namespace quor {

u8 SoundMode = 1;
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

// WorkDir is the current directory; the folder "QMedia\" lies below it.
std::string CuePath(const char* file) {
    std::error_code ec;
    std::filesystem::path dir = "QMedia";
    for (const auto& e : std::filesystem::directory_iterator(".", ec))
        if (e.is_directory(ec) && strcasecmp(e.path().filename().c_str(), "QMedia") == 0) dir = e.path().filename();
    // Names are compared without regard to case, because the host file system may distinguish it.
    // A missing folder or file leads to the empty path.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (strcasecmp(e.path().filename().c_str(), file) == 0) return e.path().string();
    return std::string();
}

}  // namespace

void InitSounds() {
    SoundMode = 1;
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
        // Stored only once the file is found, so a failed cue leaves the earlier one ready for
        // repeating.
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
    // The alias is kept, so 0 can start the sound again after a stop.
    if (n == -1) {
        if (!SoundAllowed() || CurrentSoundAlias.empty()) return false;
        if (b) b->StopSound();
        return true;
    }
    return false;
}

void BeepKind(i16 kind) {
    // Kinds 2 to 6 pass through; others, such as 7, become 0.
    if (Backend* b = ActiveBackend()) b->Beep(kind >= 2 && kind <= 6 ? kind : 0);
}

}  // namespace quor
