#include "foundation/screen/ExternalPrograms.h"

#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "platform/Backend.h"
#include "platform/Process.h"

namespace quor {

namespace {

void ReportNotStarted(const std::vector<std::string>& argv) {
    std::string name = argv.empty() ? std::string() : argv[0];
    ShowError(MessageText(kMsgProgramNotStarted, -39) + "\r\n" + name);
}

i32 ExternalProgramsStart(const std::vector<std::string>& argv) {
    i32 pid = StartProcess(argv);
    if (pid == 0) ReportNotStarted(argv);
    return pid;
}

}  // namespace

void RunProgram(const std::string& commandLine) { RunProgram(SplitCommandLine(commandLine)); }

void RunProgram(const std::vector<std::string>& argv) { ExternalProgramsStart(argv); }

void RunProgramAndWait(const std::string& commandLine, i16 wait) {
    RunProgramAndWait(SplitCommandLine(commandLine), wait);
}

void RunProgramAndWait(const std::vector<std::string>& argv, i16 wait) {
    ReleaseMouse();
    i32 pid = ExternalProgramsStart(argv);
    MouseButtonState();
    RedrawRequest = 0;
    MainWindowReactivated = false;
    if (wait > 0 && pid != 0) {
        // The user is back when, six checks 20 ms apart in a row, no button
        // is held and the window was asked to redraw, got the focus back, or
        // the program has ended. The program runs in real time, and so
        // does the wait.
        TStartedProgramWait pace;
        bool ended = false;
        int successes = 0;
        while (successes < 6) {
            Delay(20);
            MouseButtonState();
            i32 code;
            if (!ended && ProcessEnded(pid, code)) ended = true;
            bool back = RedrawRequest == 1 || MainWindowReactivated || ended;
            successes = (ButtonCode == 0 && back) ? successes + 1 : 0;
        }
    }
    RedrawRequest = 0;
    CaptureMouse();
}

bool RunProcessAndWait(const std::string& commandLine, bool hidden) {
    return RunProcessAndWait(SplitCommandLine(commandLine), hidden, nullptr);
}

bool RunProcessAndWait(const std::vector<std::string>& argv, bool, i32* exitCode) {
    if (exitCode) *exitCode = -1;
    i32 pid = ExternalProgramsStart(argv);
    if (pid == 0) return false;
    i32 code = -1;
    bool ok = WaitProcess(pid, code);
    if (exitCode) *exitCode = code;
    return ok;
}

}  // namespace quor
