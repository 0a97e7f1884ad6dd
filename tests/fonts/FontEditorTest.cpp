// The font editor's pieces without the loop: the character label and the
// information line, the overview's size, naming unnamed fonts of a folder,
// and drawing damaged glyph files on a headless screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fonts/FontEditorWorkspace.h"
#include "fonts/QzeFont.h"
#include "foundation/files/FileChannels.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/View.h"
#include "platform/PascalFile.h"
#include "shell/PictureStore.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"

namespace quor::test {
namespace {

// The code is padded to three digits and the character part keeps seven characters: "SPACE" with
// its quotes has seven, a single quoted character has three and gets four blanks. So the label
// keeps its width when the code changes, also for control codes such as 5.
TEST(FontEditorLabel, CodeAndCharacter) {
    struct Case {
        int code;
        const char* label;
    };
    const Case cases[] = {{32, "032 \"SPACE\""}, {65, "065 \"A\"    "}, {5, "005 \"\x05\"    "}, {255, "255 \"\xFF\"    "}};
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterLabel(c.code), c.label) << c.code;
        EXPECT_EQ(CharacterLabelChar(c.code).size(), 7u) << c.code;
    }
}

TEST(FontEditorOverview, SizeGrowsWithTheAdvances) {
    // Down from 6 while (g - 1)^2 x 24 > total, up while g^2 x 24 < total.
    const std::pair<double, int> cases[] = {{1, 1}, {24, 2}, {25, 2}, {96, 3}, {97, 3}, {600, 6}, {601, 6}, {864, 6}, {865, 7}, {5000, 15}};
    // Both comparisons are strict, so totals on a boundary stay put. 24 comes down to 2 and stops,
    // as 1 x 24 > 24 is false; 864 stays at 6, as 36 x 24 < 864 is false, and 865 goes on to 7.
    // 5000 climbs to 15: 14 x 14 x 24 = 4704 is still below it, 15 x 15 x 24 = 5400 is not.
    for (const auto& [total, g] : cases) EXPECT_EQ(OverviewSize(total), g) << total;
}

class FontEditorFiles : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        ResetParamsToDefaults();
        // Read after the base class has set up the run. It ends in a backslash, so a folder or
        // file name can be appended directly.
        dir_ = sys::FromOsPath(std::filesystem::current_path().string()) + "\\";
    }
    std::string dir_;
};

// Path that ChooseGivenFile hands back in place of a file dialog. A test sets it before it runs
// the command that asks for a file.
std::string gChosenFile;
void ChooseGivenFile(const std::string&, const std::string&, u8, u8, std::string& name) { name = gChosenFile; }

// Image of a font file: a fresh header with the given name, then 40 equal filler bytes as glyph
// data. The filler lets a test see whether rewriting the header changed the size or spilled into
// the data behind it.
std::string FontWithName(const std::string& name) {
    TQzeHeader h;
    InitFontHeader(h);
    h.fontName = name;
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) + std::string(40, '\x0B');
}

TEST_F(FontEditorFiles, InformationLineNamesFontCodeAndWidth) {
    TFontEditFont f{};
    EXPECT_EQ(GlyphInfoLine(f), MessageText(kMsgFontEdNoFontChosen, -39));
    f.name = "G1500010.QZE";
    f.state = 1;
    for (int code : {32, 65}) {
        f.current = u16(code);
        // With the cache emptied, GlyphInfoLine has to get the font by the name in f. The test
        // loads the same font only afterwards, to build the expected text from its header and
        // advance.
        FreeFontCache();
        const std::string line = GlyphInfoLine(f);
        LoadFont("G1500010.QZE");
        char width[32];
        std::snprintf(width, sizeof width, "%6.2f", double(GlyphAdvance(code)));
        EXPECT_EQ(line, "G1500010.QZE " + FontHeader.fontName.Str() + " #" + CharacterCode(code) + " " +
                            CharacterLabelChar(code) + " >" + width);
        // Besides building the text, GlyphInfoLine leaves the advance of the current glyph in
        // f.width.
        EXPECT_FLOAT_EQ(f.width, GlyphAdvance(code));
        EXPECT_GT(f.width, 0.0f);
    }
}

TEST_F(FontEditorFiles, UnnamedFontsOfAFolderGetTheirFileName) {
    std::filesystem::create_directory("FONTS");
    struct Case {
        const char* file;
        std::string name, expected;
    };
    // Both "KeinName" and an empty name count as unnamed and become "-> " plus the file name
    // without its extension. The last case is cut to 32 characters: three for the arrow and blank,
    // 29 of the file name. A font with a name of its own keeps it.
    const Case cases[] = {
        {"KEIN.QZE", "KeinName", "-> KEIN"},
        {"EMPTY.QZE", "", "-> EMPTY"},
        {"NAMED.QZE", "Block letters", "Block letters"},
        {"AVERYLONGFONTFILENAMEOFMORETHANTHIRTYTWO.QZE", "", "-> AVERYLONGFONTFILENAMEOFMORETH"},
    };
    for (const Case& c : cases) WriteAll(RunPath(std::string("FONTS/") + c.file), FontWithName(c.name));
    // Shorter than a font header, so there is no name field to fill; the file must come through
    // unchanged.
    WriteAll(RunPath("FONTS/SHORT.QZE"), "too short");
    // The chosen file only points to the folder. The other unnamed fonts beside it are renamed in
    // the same call.
    gChosenFile = dir_ + "FONTS\\KEIN.QZE";
    SelectFileHook = ChooseGivenFile;
    NameUnnamedFonts();
    for (const Case& c : cases) {
        const std::string bytes = ReadAll(RunPath(std::string("FONTS/") + c.file));
        ASSERT_EQ(bytes.size(), std::size_t(kQzeHeaderSize) + 40) << c.file;
        TQzeHeader h;
        std::memcpy(&h, bytes.data(), sizeof h);
        EXPECT_EQ(h.fontName.Str(), c.expected) << c.file;
        EXPECT_EQ(bytes.substr(kQzeHeaderSize), std::string(40, '\x0B')) << "glyph data untouched";
    }
    EXPECT_EQ(ReadAll(RunPath("FONTS/SHORT.QZE")), "too short");
    EXPECT_EQ(FontImportFolder(), dir_ + "FONTS\\") << "the folder is kept for the next import";
}

TEST_F(FontEditorFiles, CommandsWithoutATargetFontRefuse) {
    ResetFontEditState();
    EXPECT_EQ(TargetFont.current, 65);
    EXPECT_EQ(TargetFont.state, 255);
    // Has to exist before the command runs, so that the message box is recorded. Exactly one box
    // is expected.
    BoxRecorder boxes;
    FontOverview(TargetFont);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgFontEdNoTargetFont, -39)), std::string::npos);
    // 8972 is in the table and does nothing.
    const TCommandHandler h = FontEditorHandlerOf(8972);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h, CommandNotAvailable);
    // Run as well as looked up: a handler that does nothing must still be callable and return.
    h();
    // 8978, the font by tool path, is wired.
    ASSERT_NE(FontEditorHandlerOf(8978), nullptr);
    EXPECT_NE(FontEditorHandlerOf(8978), CommandNotAvailable);
}

class FontEditorScreen : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        OpenMainWindow();
        PlaceView(kView640);
        VectorBuffers(1, true);
    }
    // Takes down in reverse order: the vector buffers opened last in SetUp go before the base
    // class ends the screen.
    void TearDown() override {
        VectorBuffers(1, false);
        HeadlessTest::TearDown();
    }
    // A record takes 13 bytes in the file, a kind byte and three 4-byte floats, and is written
    // straight from memory. This holds only while TVectorRecord stays packed to that size.
    void WriteGlyph(const std::vector<TVectorRecord>& r) {
        WriteAll(RunPath(kGlyphWorkFile), std::string(reinterpret_cast<const char*>(r.data()), r.size() * 13));
    }
};

TEST_F(FontEditorScreen, GlyphFileDrawsItsStrokesInsideTheGlyphBox) {
    WriteGlyph({MakeRecord(11, 0, 0), MakeRecord(10, 5, 0), MakeRecord(10, 5, 10), MakeRecord(13, 2.5f, 0, 3.14159f)});
    // The stroke is found by comparing pixels, so the screen needs an even background first.
    ClearScreen(kBackPixel);
    TFontEditFont f{};
    ShowGlyphView(f);
    EXPECT_NEAR(+ViewBox.min.x, -3, 1e-4);
    EXPECT_NEAR(+ViewBox.max.y, 15.4, 1e-4);
    // The stroke from (5, 0) to (5, 10) is on the screen in the glyph colour.
    i32 sx = 0, sy = 0, ex = 0, ey = 0;
    // Heights 2 to 8 keep clear of both ends of the stroke. Screen rows grow downwards, so the
    // upper point gives the smaller row and the loop runs from ey to sy.
    WorldToScreen32(5, 2, sx, sy);
    WorldToScreen32(5, 8, ex, ey);
    int drawn = 0;
    for (i32 y = ey; y <= sy; ++y)
        for (i32 x = sx - 1; x <= sx + 1; ++x) drawn += Pixel(x, y) != Pixel(sx + 40, y) ? 1 : 0;
    // Three columns are searched, each pixel against one 40 columns to the right in its row, which
    // allows for a column of rounding. A line one pixel wide gives about one hit per row, so half
    // the rows is a lenient limit.
    EXPECT_GT(drawn, (sy - ey) / 2);
}

TEST_F(FontEditorScreen, DamagedGlyphFilesEndAndDrawNothingWild) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    // Each case puts huge, infinite or NaN values into a different record kind, as coordinates or
    // as the third value. The check is that drawing returns at all.
    const std::vector<std::vector<TVectorRecord>> cases = {
        {MakeRecord(11, 0, 0), MakeRecord(13, 5, 0, 1e30f)},
        {MakeRecord(11, 0, 0), MakeRecord(13, 1e30f, 0, 6.0f)},
        {MakeRecord(11, 0, 0), MakeRecord(13, 5, 0, nan), MakeRecord(10, nan, 1)},
        {MakeRecord(11, inf, -inf), MakeRecord(10, 1e38f, -1e38f), MakeRecord(16, inf, 0)},
        {MakeRecord(17, 1, 1), MakeRecord(18, nan, 2), MakeRecord(18, 3, 3), MakeRecord(17, 1e30f, 4)},
        {MakeRecord(25, 1, 1), MakeRecord(26, inf, 2), MakeRecord(14, 0, 0), MakeRecord(15, 1, 1), MakeRecord(16, 2, 2)},
    };
    for (const auto& c : cases) {
        WriteGlyph(c);
        DrawGlyphFile(kGlyphWorkFile, kRopCopy, kGlyphColour, true);
    }
    // Mutated glyph files (bit flips, cuts, odd floats) draw and end.
    const char* env = std::getenv("QUOR_GLYPH_FUZZ_CASES");
    // A set variable gives at least one case, even if its text is no number. The seed is fixed, so
    // the same count repeats the same files, but a later case is reached only by running those
    // before it.
    const int n = env ? std::max(1, std::atoi(env)) : 300;
    std::mt19937 rng(20261214u);
    const f32 odd[] = {nan, inf, -inf, 1e30f, -1e30f, 0.0f};
    for (int k = 0; k < n; ++k) {
        std::vector<TVectorRecord> r = {MakeRecord(11, 0, 0), MakeRecord(10, 5, 0), MakeRecord(13, 2, 0, 3),
                                        MakeRecord(17, 1, 1), MakeRecord(18, 2, 3), MakeRecord(18, 4, 3),
                                        MakeRecord(17, 5, 1), MakeRecord(14, 1, 1), MakeRecord(15, 2, 2),
                                        MakeRecord(16, 3, 0), MakeRecord(25, 1, 5), MakeRecord(26, 2, 6)};
        std::string bytes(reinterpret_cast<const char*>(r.data()), r.size() * 13);
        for (int e = 0; e < 3; ++e) {
            switch (rng() % 3) {
            case 0: bytes[rng() % bytes.size()] ^= char(1u << (rng() % 8)); break;
            case 1: {
                const f32 v = odd[rng() % 6];
                const std::size_t rec = rng() % r.size();
                const std::size_t field = rng() % 3;
                std::memcpy(&bytes[rec * 13 + 1 + 4 * field], &v, 4);
                break;
            }
            // A cut may end inside a record, but leaves at least the 13 bytes of one record.
            default: bytes.resize(std::max<std::size_t>(13, rng() % bytes.size())); break;
            }
        }
        WriteAll(RunPath(kGlyphWorkFile), bytes);
        DrawGlyphFile(kGlyphWorkFile, kRopCopy, kGlyphColour, (k & 1) != 0);
    }
    SUCCEED();
}

}  // namespace
}  // namespace quor::test
