// The pattern list file, the plain file names a server's names become, the
// seconds stamp and the language codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/PatternList.h"
#include "shell/WebAccess.h"

namespace quor {
namespace {

TEST(PatternList, LinesGiveNameSizeAndDescription) {
    struct Case {
        std::string line, name;
        i32 size;
        std::string description;
    };
    const Case cases[] = {
        {"Rose.SLD #24500; Rose im Kreis", "Rose.SLD", 24500, "Rose im Kreis"},
        {"Stern.QRP; Ein Stern", "Stern.QRP", -1, "Ein Stern"},
        {"Nur.SLD", "Nur.SLD", -1, ""},
        {"Bad.SLD #x1; d", "Bad.SLD", -1, "d"},
        // Names from the server never leave the pattern folder.
        {"..\\QUOR.PAR", "QUOR.PAR", -1, ""},
        {"../x; d", "x", -1, "d"},
        {"/etc/passwd #5; d", "passwd", 5, "d"},
        {"C:\\x", "x", -1, ""},
        {"a\x01\x1F" "b.SLD", "ab.SLD", -1, ""},
    };
    for (const Case& c : cases) {
        TPatternEntry e;
        ASSERT_TRUE(ParsePatternLine(c.line, e)) << c.line;
        EXPECT_EQ(e.Name, c.name) << c.line;
        EXPECT_EQ(e.Size, c.size) << c.line;
        EXPECT_EQ(e.Description, c.description) << c.line;
    }
    TPatternEntry e;
    for (const std::string& bad : std::vector<std::string>{"", "..", "../", "C:", std::string(300, 'n'), "x/.."}) EXPECT_FALSE(ParsePatternLine(bad, e)) << bad;
    EXPECT_EQ(PatternThumbnailName("Rose.SLD"), "Rose.jpg");
    EXPECT_EQ(PatternSizeText(24500), "24.5kB");
    EXPECT_EQ(PatternSizeText(-1), "");
}

TEST(PatternList, FileLinesEndAnyWayAndTheListStopsAtItsCapacity) {
    const PatternList l = ParsePatternList("A.SLD\r\n\r\nB.SLD\rC.SLD\nD.SLD");
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[2].Name, "C.SLD");
    std::string big;
    for (int k = 0; k < 10002; ++k) big += "P" + std::to_string(k) + ".SLD\n";
    const PatternList many = ParsePatternList(big);
    ASSERT_EQ(int(many.size()), kPatternListCapacity);
    EXPECT_EQ(many.back().Name, "P10000.SLD");
}

TEST(WebAccess, NamesAreEscapedInAddresses) {
    EXPECT_EQ(UrlEscapeName("Rose im Kreis#1.SLD"), "Rose%20im%20Kreis%231.SLD");
    EXPECT_EQ(UrlEscapeName("\xE4?/"), "%E4%3F%2F");
}

TEST(WebAccess, SecondsStampCountsMonthsOf31DaysAndJumpsBackIn2050) {
    EXPECT_GT(SecondsStampOf(2049, 12, 31, 23, 59, 59), SecondsStampOf(2050, 1, 1, 0, 0, 0));
    EXPECT_EQ(SecondsStampOf(1990, 1, 1, 0, 0, 1), 2678400 + 86400 + 1);
    EXPECT_EQ(SecondsStampOf(2101, 2, 3, 4, 5, 6) - SecondsStampOf(2100, 2, 3, 4, 5, 6), 32140800);
}

}  // namespace
}  // namespace quor
