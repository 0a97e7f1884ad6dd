// The macro recorder on fixture session logs: what EndRecord cuts out, and
// the start mark of the name window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "shell/MacroRecorder.h"
#include "shell/ShellServices.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

class MacroRecorder : public test::HeadlessTest {
protected:
    // Splits a file at its newlines and drops a CR before each. A last line without a newline
    // still counts, and a newline at the very end adds no empty line, so the sizes the tests
    // compare are true line counts.
    std::vector<std::string> Lines(const std::string& file) {
        const std::string text = ReadAll(RunPath(file));
        std::vector<std::string> out;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string l = text.substr(at, end - at);
            if (!l.empty() && l.back() == '\r') l.pop_back();
            out.push_back(l);
            at = end + 1;
        }
        return out;
    }
    // Writes a log of lines, runs EndRecord; returns the boxes shown.
    std::vector<std::string> EndOn(const std::vector<std::string>& log) {
        std::string text;
        for (const std::string& l : log) text += l + "\r\n";
        WriteAll(RunPath("MENUREC.TXT"), text);
        // Must stand before EndRecord runs: it answers each message box with OK and keeps its
        // text, so that no box waits for a user.
        test::BoxRecorder boxes(kIdOk);
        // The export is shown in the list viewer; these cases check the file.
        ShellServices.showListFile = [](const std::string&) {};
        EndRecord();
        return boxes.Texts();
    }
};

// The log has two start marks, and the export begins at the second. That mark, its two lines and
// the end mark that EndRecord adds make four lines; everything before them is left out.
TEST_F(MacroRecorder, EndRecordExportsFromTheLastStartMarkToTheEndMark) {
    const std::vector<std::string> boxes =
        EndOn({"#0010 : before", "#6900 : first 01.02.2026", "#0020 : one", "#6900 : second 01.02.2026",
               "#0030 : two", "#0040 : three"});
    EXPECT_TRUE(boxes.empty());
    const std::vector<std::string> out = Lines(kRecordExportFile);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], "#6900 : second 01.02.2026");
    EXPECT_EQ(out[2], "#0040 : three");
    EXPECT_EQ(out[3].rfind("#6901 : Ende Record ", 0), 0u) << out[3];
}

TEST_F(MacroRecorder, EndMarkWithoutStartExportsNothingAndSaysSo) {
    // Old contents are put in the export file first, so that the empty file at the end shows that
    // a failed export clears it and doesn't leave an earlier recording behind.
    WriteAll(RunPath(kRecordExportFile), "old contents\r\n");
    // The log holds an end mark but no start mark, so there is nothing to cut out and exactly one
    // box says so.
    const std::vector<std::string> boxes = EndOn({"#0010 : a", "#6901 : Ende Record earlier", "#0020 : b"});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], MessageText(kMsgNoRecord, -kMessageTextLength));
    EXPECT_EQ(ReadAll(RunPath(kRecordExportFile)), "");
}

// Checks that a long recording isn't cut off: the start mark, 300 lines and the end mark make 302.
// The start mark has index 0, so the line numbered 299 stands at index 300.
TEST_F(MacroRecorder, ThreeHundredLinesExportWholeWithTheEndMark) {
    std::vector<std::string> log = {"#6900 : long 01.02.2026"};
    for (int k = 0; k < 300; ++k) log.push_back("#0100 : line " + std::to_string(k));
    EndOn(log);
    const std::vector<std::string> out = Lines(kRecordExportFile);
    ASSERT_EQ(out.size(), 302u);
    EXPECT_EQ(out[300], "#0100 : line 299");
    EXPECT_EQ(out[301].rfind("#6901 : Ende Record ", 0), 0u);
}

TEST_F(MacroRecorder, NameWindowWritesTheStartMarkUnlessCancelled) {
    // The input is scripted before StartRecord, because the call opens the name window and needs
    // the keys to close it again.
    Script("wait 100\ntext Job A\nkey Enter\n");
    StartRecord();
    Script("wait 100\ntext Job B\nkey Esc\n");
    StartRecord();
    WriteTimeMark();
    // Other lines may stand in the log too, so only start marks and time marks are picked out.
    // Enter wrote one for Job A and WriteTimeMark added the other; a mark for the cancelled Job B
    // would make three.
    const std::vector<std::string> log = Lines("MENUREC.TXT");
    std::vector<std::string> marks;
    for (const std::string& l : log)
        if (l.rfind("#6900", 0) == 0 || l.rfind("#0000 : ***MARKE*** ", 0) == 0) marks.push_back(l);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].rfind("#6900 : Job A ", 0), 0u) << marks[0];
    EXPECT_EQ(marks[1].rfind("#0000 : ***MARKE*** ", 0), 0u) << marks[1];
}

}  // namespace
}  // namespace quor
