// Whole program runs in the headless backend: a run directory with a
// complete installation, the program started as main starts it, a script
// of input that ends with the quit message, and the session log to read.
#pragma once

#include <string>
#include <vector>

#include "platform/HeadlessBackend.h"
#include "shell/ShellServices.h"
#include "support/Fixture.h"

namespace quor::test {

// The backend of the run in progress (null between runs).
extern HeadlessBackend* RunningBackend;

class ProgramRun : public RunDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the program as main does; returns its exit code. The script ends
    // with the quit message unless endWithQuit is false; the watchdog fails
    // a run that waits for input it never gets.
    int Run(const std::string& script, void (*beforeStart)() = nullptr, bool endWithQuit = true);

    std::vector<std::string> LogLines();
    // Whether a line of the session log starts with prefix and holds part.
    bool LogHas(const std::string& prefix, const std::string& part = std::string());
    // A parameter file with the display mode and the left strip chosen; the
    // start window is switched off unless startWindow is set.
    void WriteParams(u8 displayMode, u8 leftStrip, bool startWindow = false);

    TShellServices saved_;
    std::string lastTitle_;
    Image lastScreen_;
    std::vector<i32> lastBeeps_;
};

}  // namespace quor::test
