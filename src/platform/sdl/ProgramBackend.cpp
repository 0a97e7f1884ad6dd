#include "platform/sdl/ProgramBackend.h"

#include "platform/HeadlessBackend.h"
#include "platform/sdl/SdlBackend.h"

namespace quor {

std::unique_ptr<Backend> MakeProgramBackend(bool headless, const std::string& scriptPath, std::string* error) {
    if (headless || !scriptPath.empty()) {
        auto b = std::make_unique<HeadlessBackend>();
        b->SetEndIsQuit(true);
        if (!scriptPath.empty() && !b->LoadScriptFile(scriptPath, error)) return nullptr;
        return b;
    }
    // The window the program asks for: 800 x 600 at (50, 50), maximised.
    return SdlBackend::Create(800, 600, true, error);
}

}  // namespace quor
