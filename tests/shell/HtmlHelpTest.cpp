// The help entries of the menus written as one HTML page: escaping, the
// marks, and a page that Python's HTML parser reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/HtmlHelp.h"
#include "shell/MenuFile.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

class HtmlHelpTest : public test::RunDirTest {
protected:
    // Builds one menu line of fixed width: the caption is padded, or cut, to 36 columns, and the
    // code stands right-aligned in the next four. "New drawing" gets 25 spaces and then "  38", so
    // with CR LF a line takes 42 bytes.
    static std::string MenuLine(const std::string& caption, int code) {
        std::string l = caption;
        l.resize(36, ' ');
        char num[8];
        std::snprintf(num, sizeof num, "%4d", code);
        return l + num + "\r\n";
    }
    // Runs the checking script on the page through a pipe and returns what it prints, one string
    // per line without the newline. If the pipe can't be opened the result is empty, so callers
    // must test for that before they take the first line.
    std::vector<std::string> Parse(const std::string& path) {
        const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/shell/html_check.py '" + path + "'";
        std::vector<std::string> out;
        FILE* pipe = popen(cmd.c_str(), "r");
        if (!pipe) return out;
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string s(line);
            if (!s.empty() && s.back() == '\n') s.pop_back();
            out.push_back(s);
        }
        // pclose hands back the script's exit status, so a script that stops with an error fails
        // the test here, even when it printed some lines first.
        EXPECT_EQ(pclose(pipe), 0);
        return out;
    }
};

TEST_F(HtmlHelpTest, EntryLinesAreEscapedByTheirMarks) {
    WriteAll(RunPath("Q4HELP.TXT"), "#0038 New <drawing>\r\n!Red\r\n%fixed\r\n|blue\r\n&Pic 1 1\r\n a<b & c\r\n\r\n");
    const std::string html = HelpEntryHtml(38);
    EXPECT_NE(html.find("<P>New &lt;drawing&gt;</P>"), std::string::npos) << html;
    // The mark is dropped and the colour takes its place. "!" and "|" lines get three hard spaces,
    // a "%" line two; the unmarked line below shows four, three plus the blank it starts with.
    EXPECT_NE(html.find("COLOR=\"#ff0000\"><P>&nbsp;&nbsp;&nbsp;Red</P>"), std::string::npos);
    EXPECT_NE(html.find("\"Courier New\" SIZE=2><P>&nbsp;&nbsp;fixed</P>"), std::string::npos);
    EXPECT_NE(html.find("COLOR=\"#000080\"><P>&nbsp;&nbsp;&nbsp;blue</P>"), std::string::npos);
    EXPECT_NE(html.find("&nbsp;&nbsp;&nbsp;&nbsp;a&lt;b &amp; c</P>"), std::string::npos);
    EXPECT_EQ(html.find("Pic"), std::string::npos);
    // An entry that isn't in the help file still gives text for the page, not an empty string.
    EXPECT_NE(HelpEntryHtml(99).find("Help not found!"), std::string::npos);
}

TEST_F(HtmlHelpTest, ThePageOfTheListedMenusParses) {
    WriteAll(RunPath("Q4HELP.TXT"), "#0038 New drawing\r\nStarts <new> & clean.\r\n#3011 Open drawing\r\n|Opens.\r\n");
    // Menu record 1 holds commands 38 and 3011; record 0 is empty.
    std::string menus(std::size_t(kMenuRecordSize), ' ');
    std::string rec = MenuLine("New drawing", 38) + MenuLine("Open drawing", 3011);
    // The record is filled with blanks to its full size, so that the file is exactly two records
    // long and record 1 starts at kMenuRecordSize.
    rec.resize(std::size_t(kMenuRecordSize), ' ');
    WriteAll(RunPath("MENUS.TXT"), menus + rec);
    // The byte E4 is a-umlaut in Latin-1. The parsed text below must hold it as the UTF-8 pair C3
    // A4, so the encoding is checked along the way.
    WriteAll(RunPath("MenueList.txt"), "9901File \xE4\r\nend\r\n");
    ASSERT_TRUE(WriteHelpHtml("MENUS.TXT", "MenueList.txt", "HelpText.HTM"));
    const std::vector<std::string> parsed = Parse(RunPath("HelpText.HTM"));
    ASSERT_FALSE(parsed.empty());
    EXPECT_EQ(parsed[0].rfind("tags ", 0), 0u);
    auto has = [&](const std::string& t) {
        for (const std::string& s : parsed)
            if (s == "text " + t) return true;
        return false;
    };
    EXPECT_TRUE(has("Men\xC3\xBC File \xC3\xA4"));
    EXPECT_TRUE(has("New drawing"));
    // The hard spaces before a help line come back from the script as underscores, and the escaped
    // characters as plain ones.
    EXPECT_TRUE(has("___Starts <new> & clean."));
    EXPECT_TRUE(has("___Opens."));
    EXPECT_FALSE(WriteHelpHtml("MENUS.TXT", "MISSING.TXT", "OTHER.HTM"));
}

}  // namespace
}  // namespace quor
