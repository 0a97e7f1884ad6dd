// Program entry of the workstation: our own options, the run directory, the
// window (or the headless backend of a scripted run), then the main
// procedure. Every end goes through Halt and the exit procedure.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/base/StandIns.h"
#include "foundation/screen/MainWindow.h"
#include "platform/Backend.h"
#include "platform/PascalFile.h"
#include "platform/sdl/ProgramBackend.h"
#include "platform/sdl/SdlBackend.h"
#include "shell/ProgramOptions.h"
#include "shell/ProgramStart.h"

namespace {

// Exit codes of our own start-up checks (before the program's own).
constexpr int kExitUsage = 64;
constexpr int kExitNoRunDirectory = 3;
constexpr int kExitAlreadyRunning = 4;
constexpr int kExitPathNotHeld = 5;
constexpr int kExitNoWindow = 1;

std::unique_ptr<quor::Backend> gBackend;

bool gDisplayLost = false;

void CloseBackendOnHalt(int) {
    quor::SetActiveBackend(nullptr);
    // A window whose display is gone cannot be closed any more.
    if (gDisplayLost) (void)gBackend.release();
    else gBackend.reset();
    quor::ReleaseInstanceLock();
}

// The display server went away: the program ends as on the quit message,
// its exit procedure saving the settings, without the window.
void OnDisplayLost() {
    if (gDisplayLost) return;
    gDisplayLost = true;
    quor::SetActiveBackend(nullptr);
    std::fprintf(stderr, "quor: the display was lost; the settings are saved and the program ends\n");
    quor::Halt(quor::kExitQuitMessage);
}

// A display server to open the window on (or a video driver chosen
// explicitly, as the tests do).
bool HasDisplay() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* s = std::getenv(v);
        if (s && *s) return true;
    }
    return false;
}

std::string ExecutablePath() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quor;
    TProgramOptions opt;
    std::string error;
    if (!ParseProgramOptions(argc, argv, std::getenv("QUOR_WORKDIR"), opt, error)) {
        std::fprintf(stderr, "quor: %s\n%s\n", error.c_str(), ProgramUsage().c_str());
        return kExitUsage;
    }
    // A relative script path names a file of the directory the program was
    // started in, not of its working directory.
    if (!opt.script.empty()) {
        std::error_code scriptError;
        const std::filesystem::path abs = std::filesystem::absolute(opt.script, scriptError);
        if (!scriptError) opt.script = abs.string();
    }
    const std::filesystem::path exe = ExecutablePath();
    const std::string dataDir = exe.parent_path().string();
    std::error_code ec;
    const std::string runDir =
        opt.workDir.empty() ? dataDir : std::filesystem::absolute(opt.workDir, ec).lexically_normal().string();
    // File names inside the system are Windows-1252: a directory whose path
    // holds another character could never be opened again.
    const std::string unheld = UnholdableCharacter(runDir);
    if (!unheld.empty()) {
        std::fprintf(stderr,
                     "quor: the path of the working directory %s holds the character %s, which the program's "
                     "file names cannot hold; start it in another directory: quor --workdir DIR\n",
                     runDir.c_str(), unheld.c_str());
        return kExitPathNotHeld;
    }
    if (!PrepareRunDirectory(dataDir, runDir, exe.filename().string(), error)) {
        std::fprintf(stderr, "quor: %s\n", error.c_str());
        return kExitNoRunDirectory;
    }
    if (chdir(runDir.c_str()) != 0) {
        std::fprintf(stderr, "quor: cannot change to the working directory %s\n", runDir.c_str());
        return kExitNoRunDirectory;
    }

    const std::string runDirSystem = sys::FromOsPath(runDir);
    std::string whyNot;
    if (!AcquireInstanceLock(runDirSystem, whyNot)) {
        std::fprintf(stderr, "quor: %s\n", whyNot.c_str());
        return kExitAlreadyRunning;
    }
    const bool headless = opt.headless || !opt.script.empty();
    if (!headless && !HasDisplay()) {
        std::fprintf(stderr, "quor: no display (DISPLAY is not set); run it on a desktop, script it without one "
                             "(quor --headless --script FILE), or start a virtual display with a VNC server "
                             "(tigervnc-standalone-server: Xtigervnc :1 &, then DISPLAY=:1) and watch it with a "
                             "VNC viewer (tigervnc-viewer)\n");
        ReleaseInstanceLock();
        return kExitNoWindow;
    }
    SdlBackend::SetDisplayLostHandler(OnDisplayLost);
    gBackend = MakeProgramBackend(opt.headless, opt.script, &error);
    if (!gBackend) {
        if (!opt.headless)
            std::fprintf(stderr, "quor: the window cannot be opened (%s); script it without one "
                                 "(quor --headless --script FILE), or start a virtual display with a VNC server "
                                 "(tigervnc-standalone-server: Xtigervnc :1 &, then DISPLAY=:1) and watch it with a "
                                 "VNC viewer (tigervnc-viewer)\n", error.c_str());
        else
            std::fprintf(stderr, "quor: %s\n", error.c_str());
        ReleaseInstanceLock();
        return opt.headless ? kExitUsage : kExitNoWindow;
    }
    SetActiveBackend(gBackend.get());
    SetHaltHandler(CloseBackendOnHalt);
    InitModules();
    WireProgram();
    SetStandInEcho(true);
    InstallQuitSignals();
    ProgramFolder = runDirSystem + (runDirSystem.empty() || runDirSystem.back() != '\\' ? "\\" : "");
    CommandLineDocument = opt.document.empty() ? std::string() : sys::FromOsPath(opt.document);
    MainProcedure();
    Halt(kExitNormal);
}
