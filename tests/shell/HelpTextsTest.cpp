// Reading help entries from the help text files: numbers, entry ends, the
// line limit, include lines and the fallback file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/ProgramDirs.h"
#include "shell/HelpTexts.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using Lines = std::vector<std::string>;

class HelpTextsTest : public test::RunDirTest {
protected:
    void Write(const std::string& name, const Lines& lines) {
        std::ofstream out(RunPath(name), std::ios::binary);
        for (const std::string& l : lines) out << l << "\r\n";
    }
};

TEST_F(HelpTextsTest, EntryNumbersAreCharactersTwoToFiveAndTheLastEntryKeepsItsLastLine) {
    // The name resolves without case: the run directory's own file goes.
    std::filesystem::remove(RunPath("Q4HELP.TXT"));
    Write("Q4Help.TXT", {"#12   Short form", "wrong", "#0012 Settings title", "first", "second", "#0013 Next", "a",
                         "#7902", "last"});
    std::string header;
    Lines lines;
    ASSERT_TRUE(ReadHelpSection(ActiveHelpFile(), 12, header, lines));
    EXPECT_EQ(header, "#0012 Settings title");
    EXPECT_EQ(lines, (Lines{"first", "second"}));
    EXPECT_EQ(HelpTitle(header), "Settings title");
    // A line of "#" and a shorter number alone; the file ends without "#".
    ASSERT_TRUE(ReadHelpSection(ActiveHelpFile(), 7902, header, lines));
    EXPECT_EQ(lines, Lines{"last"});
    EXPECT_FALSE(ReadHelpSection(ActiveHelpFile(), 14, header, lines));
    EXPECT_FALSE(ReadHelpSection(ProgramDir + "MISSING.TXT", 12, header, lines));
}

TEST_F(HelpTextsTest, LongEntriesAreCutAt800LinesOfAtMost100Characters) {
    Lines file{"#0005 Long"};
    for (int i = 0; i < 900; ++i) file.push_back(std::string(120, char('a' + i % 26)));
    Write("Q4HELP.TXT", file);
    const THelpEntry e = LoadHelpEntry(5);
    ASSERT_EQ(e.lines.size(), 800u);
    EXPECT_EQ(e.lines[799], std::string(100, char('a' + 799 % 26)));
}

TEST_F(HelpTextsTest, IncludesExpandOnceAndInvalidOnesDisappear) {
    Write("Q4HELP.TXT", {"#0012 Included", "twelve", "$0013", "#0013 Nested", "thirteen", "#3011 Main", "before",
                         "$0012", "$0000", "$0099", "$12ab", "after"});
    const THelpEntry e = LoadHelpEntry(3011);
    EXPECT_EQ(e.header, "#3011 Main");
    // The include inside entry 12 stays as it is.
    EXPECT_EQ(e.lines, (Lines{"before", "twelve", "$0013", "after"}));
}

TEST_F(HelpTextsTest, MissingEntriesFallBackToTheGermanFileThenToHelpNotFound) {
    Write("Q4HELP.TXT", {"#0001 Active", "active", "#0002 Empty", "#0003 x", "y"});
    Write("Q4Helpde.txt", {"#0002 Deutsch", "deutsch", "#0004 Nur hier", "nur"});
    EXPECT_EQ(LoadHelpEntry(1).lines, Lines{"active"});
    EXPECT_EQ(LoadHelpEntry(2).lines, Lines{"deutsch"});
    EXPECT_EQ(LoadHelpEntry(4).header, "#0004 Nur hier");
    const THelpEntry none = LoadHelpEntry(9);
    EXPECT_EQ(none.header, "");
    EXPECT_EQ(none.lines, Lines{"Help not found!"});
}

}  // namespace
}  // namespace quor
