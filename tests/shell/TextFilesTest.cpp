// Text helpers of the editor and viewer: find and replace, the save that
// keeps the old file when it fails, the layer-name file read back, split
// lines and the width factor.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "platform/PascalFile.h"
#include "shell/TextFiles.h"
#include "support/Fixture.h"

namespace quor {
namespace {

class TextFilesTest : public test::RunDirTest {};

TEST_F(TextFilesTest, FindWithAndWithoutMatchCase) {
    struct Case {
        const char* text;
        const char* what;
        i32 start;
        bool matchCase;
        i32 want;
    } cases[] = {
        {"Alpha beta ALPHA", "alpha", 0, false, 0},  {"Alpha beta ALPHA", "alpha", 1, false, 11},
        {"Alpha beta ALPHA", "alpha", 0, true, -1},  {"Alpha beta ALPHA", "ALPHA", 0, true, 11},
        {"Alpha", "", 0, false, -1},                 {"", "a", 0, false, -1},
        {"abc", "c", 3, false, -1},                  {"abc", "c", 99, false, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(FindText(c.text, c.what, c.start, c.matchCase), c.want) << c.text << " " << c.what;
}

TEST_F(TextFilesTest, ReplaceAllByALongerTextThatHoldsTheSearchTextEnds) {
    std::string t = "ab ab AB";
    EXPECT_EQ(ReplaceAllText(t, "ab", "xabx", false), 3);
    EXPECT_EQ(t, "xabx xabx xabx");
    t = "aaa";
    EXPECT_EQ(ReplaceAllText(t, "a", "aa", true), 3);
    EXPECT_EQ(t, "aaaaaa");
}

TEST_F(TextFilesTest, AFailedSaveLeavesTheOldFileByteForByte) {
    const std::string name = RunPath("LOG.TXT");
    const std::string old = "line 1\r\nline 2\r\n";
    WriteAll(name, old);
    for (faults::Op op : {faults::Op::Open, faults::Op::Write, faults::Op::Rename}) {
        faults::FailOperation("LOG.TXT.part", 1, ENOSPC, op);
        EXPECT_FALSE(WriteTextFileSafely("LOG.TXT", "new\n"));
        EXPECT_EQ(ReadAll(name), old);
        EXPECT_FALSE(sys::FileExists("LOG.TXT.part"));
        faults::ClearFaults();
    }
    ASSERT_TRUE(WriteTextFileSafely("LOG.TXT", "new\nsecond"));
    EXPECT_EQ(ReadAll(name), "new\r\nsecond");
    std::string back;
    ASSERT_TRUE(ReadTextFileAll("LOG.TXT", back));
    EXPECT_EQ(back, "new\nsecond");
}

TEST_F(TextFilesTest, LayerNamesRoundTripAndOnlyLayersInRangeAreTaken) {
    const std::vector<std::string> names{"Engraver", "Cutter 3", "Drill", "Mill"};
    const std::string file = LayerNameFileText(names);
    EXPECT_EQ(file.substr(0, 16), "Layer:Name[40]:\n");
    EXPECT_NE(file.find("\n# 1  :Cutter 3\n"), std::string::npos);
    std::vector<std::string> back = names;
    EXPECT_EQ(ReadLayerNameFileText(file, 3, back), 4);
    EXPECT_EQ(back, names);
    // "#-1" would write before the table, "#3x" is no number, "#04" lies
    // beyond the highest layer; "#03  :Name" renames layer 3.
    back = names;
    EXPECT_EQ(ReadLayerNameFileText("#-1  :Front\n#3x  :Bad\n#04  :Beyond\n#03  :Name\r\n", 3, back), 1);
    EXPECT_EQ(back, (std::vector<std::string>{"Engraver", "Cutter 3", "Drill", "Name"}));
    EXPECT_EQ(back.size(), 4u);
    // Names are cut at 40 characters.
    ReadLayerNameFileText("# 0:" + std::string(50, 'x') + "\n", 3, back);
    EXPECT_EQ(back[0], std::string(40, 'x'));
}

TEST_F(TextFilesTest, SplitAtACharacter) {
    std::vector<std::string> parts;
    SplitTextAtChar("a;b;;c", ';', parts);
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "b", "", "c"}));
    SplitTextAtChar(std::string(60, ';'), ';', parts);
    EXPECT_EQ(parts.size(), 41u);
    WriteAll(RunPath("SRC.TXT"), "1;2\r\n3\r\n");
    SplitFileLines("SRC.TXT", "DST.TXT", ';', "--");
    EXPECT_EQ(ReadAll(RunPath("DST.TXT")), "1\r\n2\r\n--\r\n3\r\n--\r\n");
    SplitFileLines("NONE.TXT", "DST2.TXT", ';', "");
    EXPECT_FALSE(sys::FileExists("DST2.TXT"));
}

TEST_F(TextFilesTest, WidthFactorFieldsAndAZeroReferenceWidth) {
    // 120 % of a reference width of 50: width 60, difference 10.
    const f32 f = FactorFromPercent(120);
    const TWidthFields w = WidthFieldsOf(f, 50);
    EXPECT_NEAR(w.percent, 120, 1e-4);
    EXPECT_NEAR(w.width, 60, 1e-4);
    EXPECT_NEAR(w.difference, 10, 1e-4);
    EXPECT_NEAR(FactorFromWidth(f, 75, 50), 15, 1e-5);
    EXPECT_NEAR(FactorFromDifference(f, 5, 50), -5, 1e-6);  // a fixed extension
    EXPECT_NEAR(FactorFromDifference(f, -25, 50), 5, 1e-5);
    EXPECT_NEAR(WidthFieldsOf(-5, 50).width, 55, 1e-4);
    // A text of width 0: only the percentage counts, nothing infinite.
    EXPECT_EQ(FactorFromWidth(f, 75, 0), f);
    EXPECT_EQ(FactorFromDifference(f, 5, 0), f);
    const TWidthFields z = WidthFieldsOf(-5, 0);
    EXPECT_TRUE(std::isfinite(z.percent) && std::isfinite(z.width) && std::isfinite(z.difference));
}

}  // namespace
}  // namespace quor
