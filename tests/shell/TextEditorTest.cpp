// The text editor driven by scripted input: typing, undo, the clipboard,
// find and replace, the close question and a save that fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "platform/PascalFile.h"
#include "shell/TextEditor.h"
#include "shell/TextViewer.h"
#include "support/Headless.h"

namespace quor {
namespace {

class TextEditorTest : public test::HeadlessTest {
protected:
    bool Edit(const std::string& file, const std::string& start, const std::string& script) {
        WriteAll(RunPath(file), start);
        Script(script);
        TTextEditRequest r;
        r.fileName = file;
        return RunTextEditor(r);
    }
};

TEST_F(TextEditorTest, TypingUndoAndTheClipboard) {
    const bool changed = Edit("A.TXT", "hello\r\n",
                              "key End\ntext  world\nkey Ctrl+Z\nkey Ctrl+A\nkey Ctrl+C\nkey Ctrl+X\nkey Ctrl+V\n"
                              "key Ctrl+V\nkey Esc\nanswer yes\n");
    EXPECT_TRUE(changed);
    EXPECT_EQ(Backend().ClipboardText(), "hello worl\n");
    EXPECT_EQ(ReadAll(RunPath("A.TXT")), "hello worl\r\nhello worl\r\n");
}

TEST_F(TextEditorTest, FindWithAndWithoutMatchCaseSelectsTheHit) {
    // Without match case "ALPHA" finds the first "alpha"; typed text
    // replaces the selection.
    Edit("B.TXT", "x alpha ALPHA\r\n", "key Ctrl+F\ntext ALPHA\nkey F1\nanswer no\ntext Q\nkey Esc\nanswer yes\n");
    EXPECT_EQ(ReadAll(RunPath("B.TXT")), "x Q ALPHA\r\n");
    Edit("C.TXT", "x alpha ALPHA\r\n", "key Ctrl+F\ntext ALPHA\nkey F1\nanswer yes\ntext Q\nkey Esc\nanswer yes\n");
    EXPECT_EQ(ReadAll(RunPath("C.TXT")), "x alpha Q\r\n");
    // F3 finds the next hit of the same text.
    Edit("D.TXT", "ab ab ab\r\n", "key Ctrl+F\ntext ab\nkey F1\nanswer no\nkey F3\ntext Z\nkey Esc\nanswer yes\n");
    EXPECT_EQ(ReadAll(RunPath("D.TXT")), "ab Z ab\r\n");
}

TEST_F(TextEditorTest, ReplaceAllWithALongerTextEnds) {
    Edit("E.TXT", "Alpha beta alpha\r\n",
         "key Ctrl+R\ntext alpha\nkey F1\nwait 100\ntext xalphax\nwait 100\nkey F1\nanswer no\nkey Esc\nanswer yes\n");
    EXPECT_EQ(ReadAll(RunPath("E.TXT")), "xalphax beta xalphax\r\n");
}

TEST_F(TextEditorTest, CloseQuestionCancelKeepsTheEditorAndNoLeavesTheFile) {
    const bool changed = Edit("F.TXT", "keep\r\n", "text new \nkey Esc\nanswer cancel\ntext more \nkey Esc\nanswer no\n");
    EXPECT_TRUE(changed);
    EXPECT_EQ(ReadAll(RunPath("F.TXT")), "keep\r\n");
    // Unchanged text closes without a question.
    EXPECT_FALSE(Edit("G.TXT", "same\r\n", "key Esc\n"));
}

TEST_F(TextEditorTest, AFailedSaveKeepsTheOldFileAndTheEditorOpen) {
    const std::string old = "session log\r\nline 2\r\n";
    faults::FailOperation("H.TXT.part", 1, ENOSPC, faults::Op::Write);
    Edit("H.TXT", old, "text lost \nkey Esc\nanswer yes\nanswer ok\nkey Esc\nanswer no\n");
    EXPECT_EQ(ReadAll(RunPath("H.TXT")), old);
    EXPECT_TRUE(Backend().ScriptEmpty());
}

TEST_F(TextEditorTest, DelAndTypedPunctuation) {
    Edit("P.TXT", "# 2  :T2\r\n", "key Right\nkey Del\ntext -Y:\nkey Esc\nanswer yes\n");
    EXPECT_EQ(ReadAll(RunPath("P.TXT")), "#-Y:2  :T2\r\n");
}

TEST_F(TextEditorTest, TextFileRequestPlacesTheWindowBesideTheToolColumn) {
    RightColumnLeft = 1100;
    const TTextEditRequest r = TextFileRequest("C:\\X\\LIST.TXT", 75, 0);
    EXPECT_EQ(r.width, 600);
    EXPECT_EQ(r.left + r.width, 1100 - 1);
    EXPECT_EQ(TextFileRequest("L.TXT", 200, 0).width, ScreenWidth + 1);
}

}  // namespace
}  // namespace quor
