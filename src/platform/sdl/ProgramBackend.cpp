#include "platform/sdl/ProgramBackend.h"

#include <cstdio>

#include "platform/HeadlessBackend.h"
#include "platform/sdl/SdlBackend.h"

namespace quor {

std::unique_ptr<Backend> MakeProgramBackend(bool headless, const std::string& scriptPath, std::string* error) {
    if (headless || !scriptPath.empty()) {
        auto b = std::make_unique<HeadlessBackend>();
        b->SetEndIsQuit(true);
        // A run that could never end by itself ends with a code of its own.
        b->SetScriptStuckHandler([](const std::string& why) {
            std::fprintf(stderr, "quor: %s; the run ends (code %d)\n", why.c_str(), kExitScriptStuck);
            Halt(kExitScriptStuck);
        });
        if (!scriptPath.empty() && !b->LoadScriptFile(scriptPath, error)) return nullptr;
        return b;
    }
    // The window the program asks for: 800 x 600 at (50, 50), maximised.
    return SdlBackend::Create(800, 600, true, error);
}

}  // namespace quor
