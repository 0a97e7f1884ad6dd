// The font catalogue on a folder of fonts: long names shortened without
// ever replacing a file, the two sort orders, a folder without fonts and
// catalogues whose count does not match their size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drawing/FontCatalogue.h"
#include "fonts/QzeFont.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

namespace fs = std::filesystem;

class FontCatalogueTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        for (const auto& e : fs::directory_iterator(RunDir()))
            if (e.path().extension() == ".QZE") fs::remove(e.path());
    }
    // A font file whose header names the font.
    void Font(const std::string& file, const std::string& fontName) {
        TQzeFontBuilder b;
        InitFontBuilder(b, fontName);
        WriteAll(RunPath(file), FontImage(b));
    }
    std::string Catalogue() { return ReadAll(RunPath(kFontCatalogueFile)); }
};

TEST_F(FontCatalogueTest, LongNamesGetAFreeShortNameOrAreLeftOut) {
    Font("ALongFontNameX.QZE", "X");
    Font("ALongFontNam.QZE", "Existing");
    Font("BLongFontNameY.QZE", "Y");
    Font("BLongFontNam.QZE", "B0");
    for (int k = 1; k <= 99; ++k) Font("BLongFontN" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".QZE", "B");
    Font("CLongFontNameZ.QZE", "Z");
    Font("CLongFontNam.QZE", "C0");
    for (int k = 1; k <= 99; ++k) Font("CLongFontN" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".QZE", "C");
    const std::string taken = ReadAll(RunPath("BLongFontN99.QZE"));
    Font("CLongFontN__.QZE", "Taken");
    const std::string takenToo = ReadAll(RunPath("CLongFontN__.QZE"));
    BoxRecorder boxes;
    const std::vector<std::string> leftOut = BuildFontCatalogue(true);

    EXPECT_TRUE(Exists(RunPath("ALongFontN01.QZE")));
    EXPECT_FALSE(Exists(RunPath("ALongFontNameX.QZE")));
    EXPECT_TRUE(Exists(RunPath("BLongFontN__.QZE"))) << "all 99 suffixes taken: the last resort";
    EXPECT_EQ(ReadAll(RunPath("BLongFontN99.QZE")), taken);
    EXPECT_EQ(ReadAll(RunPath("CLongFontN__.QZE")), takenToo) << "never renamed onto an existing file";
    EXPECT_TRUE(Exists(RunPath("CLongFontNameZ.QZE")));
    EXPECT_EQ(leftOut, std::vector<std::string>{"CLongFontNameZ.QZE"});
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("CLongFontNameZ.QZE"), std::string::npos);

    const TFontCatalogue c = ReadFontCatalogue(true);
    EXPECT_EQ(c.fileNames.size(), 2u + 101u + 101u) << "the A, B and C families";
    EXPECT_EQ(c.fileNames.front(), "ALongFontN01.QZE");
    EXPECT_EQ(c.fontNames.front(), "X");
    for (const std::string& n : c.fileNames) EXPECT_LE(n.size(), 16u) << n;
}

TEST_F(FontCatalogueTest, FontNamesSortByTheirSpeltOutKey) {
    Font("F1.QZE", "Ofen");
    Font("F2.QZE", "\xD6sterreich");  // Windows code page
    Font("F3.QZE", "Oase");
    Font("F4.QZE", "\x99lmalerei");  // DOS code page
    Font("F5.QZE", "oel");
    BuildFontCatalogue(false);
    const TFontCatalogue byName = ReadFontCatalogue(true);
    EXPECT_EQ(byName.fileNames, (std::vector<std::string>{"F3.QZE", "F5.QZE", "F4.QZE", "F2.QZE", "F1.QZE"}))
        << "OASE, OEL, OELMALEREI, OESTERREICH, OFEN; equal keys keep their order";
    BuildFontCatalogue(true);
    const TFontCatalogue byFile = ReadFontCatalogue(true);
    EXPECT_EQ(byFile.fileNames, (std::vector<std::string>{"F1.QZE", "F2.QZE", "F3.QZE", "F4.QZE", "F5.QZE"}));
    EXPECT_EQ(byFile.fontNames[1], "\xD6sterreich");
    EXPECT_EQ(FontSortKey("\x81\x9A\xDC\xFC\x84\x8E\xC4\xE4\x94\x99\xD6\xF6\xDF\xE1" "az"),
              "UEUEUEUEAEAEAEAEOEOEOEOESSSSAZ");
    EXPECT_EQ(FontSortKey(std::string(40, 'x')), std::string(32, 'X')) << "32 characters are compared";
}

TEST_F(FontCatalogueTest, AFolderWithoutFontsGetsTheEmptyFont) {
    BoxRecorder boxes;
    BuildFontCatalogue(true);
    EXPECT_EQ(ReadAll(RunPath(kEmptyFontFile)).size(), std::size_t(kQzeHeaderSize));
    EXPECT_EQ(ReadFontCatalogue(false).fileNames, std::vector<std::string>{kEmptyFontFile});
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("\r\n"), std::string::npos) << "two messages in one box";
}

TEST_F(FontCatalogueTest, ReadersClampTheCountToTheFile) {
    Font("A.QZE", "Alpha");
    Font("B.QZE", "Beta");
    BuildFontCatalogue(true);
    const std::string good = Catalogue();
    struct Case {
        i16 count;
        std::size_t names;
    };
    for (const Case c : {Case{3, 2}, Case{30000, 2}, Case{-5, 0}, Case{0, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.count);
        std::string bad = good;
        bad[0] = char(c.count & 0xFF);
        bad[1] = char((c.count >> 8) & 0xFF);
        WriteAll(RunPath(kFontCatalogueFile), bad);
        EXPECT_EQ(ReadFontCatalogue(false).fileNames.size(), c.names);
        EXPECT_EQ(ReadFontCatalogue(true).fileNames.size(), c.names);
    }
    WriteAll(RunPath(kFontCatalogueFile), good.substr(0, 30));
    EXPECT_TRUE(ReadFontCatalogue(false).fileNames.empty()) << "a cut file holds no whole entry";
}

}  // namespace
}  // namespace quor::test
