// "Auto sign" (command 1319) from the Draw more menu in a scripted run of
// the whole program: the menu opens with the plate and text-list entries
// not yet offered (a PNG of it), and a right click closes it again.
#include <gtest/gtest.h>

#include <string>

#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

class AutoSignRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
};

TEST_F(AutoSignRun, MenuFromDrawMore) {
    ShellServices.startWindow = [] {
        ShellServices.redrawScreen(2);
        ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + test::BarMenuEntry('R', 9, 1319) +
                                                    "wait 500\npng auto-sign-menu.png\nclick right 600 500\n"
                                                    "wait 300\nquit\n"));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#1319"), std::string::npos) << log;
    EXPECT_TRUE(Exists(RunPath("auto-sign-menu.png")));
}

}  // namespace
}  // namespace quor
