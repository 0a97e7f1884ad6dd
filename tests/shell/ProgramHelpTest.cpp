// Help in a scripted run of the whole program: the help key inside a running
// command shows that command's entry from the help text file.
#include <gtest/gtest.h>

#include <string>

#include "platform/ImageFiles.h"
#include "shell/ProgramStart.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

using test::ProgramRun;

TEST_F(ProgramRun, HelpKeyInTheSettingsShowsTheEntryOfTheRunningCommand) {
    WriteParams(1, 1);
    WriteAll(RunPath("Q4HELP.TXT"), "#1091 Other\r\nnot this\r\n#1092 Settings menu\r\n!Careful\r\nThe settings.\r\n");
    const std::string open = "key Alt+W\nwait 50\nkey L\nwait 300\n";
    const int code = Run("wait 2500\n" + open + "key F9\nwait 300\npng " + RunPath("help.png") +
                         "\nkey Esc\nwait 300\npng " + RunPath("after.png") + "\nkey Esc\nwait 300\nkey Esc\nwait 300\n");
    EXPECT_EQ(code, kExitQuitMessage);
    Image help, after;
    ASSERT_TRUE(LoadPng(RunPath("help.png"), help));
    ASSERT_TRUE(LoadPng(RunPath("after.png"), after));
    // The window at the top left: a uniform caption strip while it is open,
    // gone after Esc; the "!" line in red below it.
    EXPECT_EQ(help.At(4, 4), help.At(100, 4));
    EXPECT_NE(help.At(4, 4), after.At(4, 4));
    int red = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            const u32 c = help.At(x, y);
            red += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80;
        }
    EXPECT_GT(red, 5);
    EXPECT_TRUE(LogHas("#1092"));
}

}  // namespace
}  // namespace quor
