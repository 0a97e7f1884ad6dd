// Whole program runs in the headless backend: main's steps on the fixture's
// run directory, a script of input ending with the quit message, and the
// session log, beeps and title of the run afterwards.
#pragma once

#include <string>
#include <vector>

#include "platform/HeadlessBackend.h"
#include "shell/ShellServices.h"
#include "support/Fixture.h"

namespace quor::test {

class ProgramRunTest : public RunDirTest {
public:
    // The backend of the run in progress (null outside Run), for hooks that
    // add input while the program runs.
    static HeadlessBackend* RunningBackend();

protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the program as main does; returns its exit code. beforeStart runs
    // after the module inits, before the backend is active.
    int Run(const std::string& script, void (*beforeStart)() = nullptr, bool endWithQuit = true);
    std::vector<std::string> LogLines();
    bool LogHas(const std::string& prefix, const std::string& part = std::string());
    // A parameter file with the display mode and the left strip chosen.
    void WriteParams(u8 displayMode, u8 leftStrip);

    TShellServices saved_;
    std::string lastTitle_;
    std::vector<i32> lastBeeps_;
};

}  // namespace quor::test
