// The session log opened from the macro recorder's menu in the editor, with
// a find, a replace-all and the save on closing, in a run of the program.
#include <gtest/gtest.h>

#include <string>

#include "shell/ProgramStart.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

class SessionLogRun : public test::ProgramRun {};

TEST_F(SessionLogRun, FindReplaceAndSaveInTheSessionLogsEditor) {
    WriteParams(1, 1);
    const std::string script =
        "wait 2500\nkey Alt+K\nwait 50\nkey M\nwait 300\n"
        "move 70 116\nwait 100\nclick left 70 116\nwait 500\n"
        // Find "Edit:" (without match case), then replace all of them: the
        // replace box starts with the text found.
        "key Ctrl+F\nwait 50\ntext Edit:\nwait 50\nkey F1\nanswer no\nwait 100\n"
        "key Ctrl+R\nwait 50\nkey F1\nwait 100\ntext Opened:\nwait 100\nkey F1\nanswer no\n"
        "wait 100\nkey Esc\nanswer yes\nwait 300\n";
    EXPECT_EQ(Run(script), kExitQuitMessage);
    EXPECT_TRUE(LogHas("#0000 : Opened: "));
    EXPECT_FALSE(LogHas("#0000 : Edit: "));
}

}  // namespace
}  // namespace quor
