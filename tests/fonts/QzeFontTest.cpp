/*
 * Checks the QZE font format from its raw bytes up to its use through the font cache. The plain
 * tests call the header, naming and kerning class functions directly and need no font. The fixture
 * tests load the generated default font or small files written into the run directory, then read
 * advances, outlines, kerning and message boxes for the font loaded last. A test that rewrites or
 * changes a font file frees the cache or calls ReloadFont before it reads the values again, since
 * loading the same name twice does not repeat the work.
 */
#include <algorithm>
#include <cstring>

#include "fonts/FontFixture.h"
#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"

namespace quor::test {
namespace {

TEST(QzeFormat, NewHeaderBytes) {
    TQzeHeader h;
    InitFontHeader(h);
    const u8* b = reinterpret_cast<const u8*>(&h);
    const u8 sig[] = {6, 'T', 'e', 'k', 'v', 'o', 'l', 0};
    EXPECT_EQ(0, std::memcmp(b, sig, 8));
    const u8 value[] = {0x9C, 0x00, 0x00, 0x0A, 0x85, 0x2C};
    EXPECT_EQ(0, std::memcmp(b + 8, value, 6));
    EXPECT_EQ(b[14], 1);
    // Text fields start with their length: 8 here for the eight letters that follow.
    EXPECT_EQ(b[15], 8);
    EXPECT_EQ(0, std::memcmp(b + 16, "KeinName", 8));
    Real48 r;
    std::memcpy(&r, b + 1655, 6);
    // The stored number is the reciprocal of 180900000. Multiplying it back makes the tolerance
    // relative; a plain difference of numbers this small would pass almost anything.
    EXPECT_NEAR(DecodeReal48(r) * 180900000.0, 1.0, 1e-11);
    for (int i = 48; i < 1655; ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(QzeFormat, FontFileNames) {
    // The directory goes, the name ends at its first dot and is cut to 12 characters. If nothing
    // is left, as in "\DIR\.QZE", the default font takes its place.
    const std::pair<const char*, const char*> cases[] = {
        {"\\OTHER\\FONTS\\Helvetica.Bold.QZE", "Helvetica.QZE"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL.QZE"},
        {"", "G1500010.QZE"},
        {"G1500010.QZE", "G1500010.QZE"},
        {"\\DIR\\.QZE", "G1500010.QZE"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(FontFileName(in), out) << in;
}

TEST(QzeFormat, PairList) {
    // The order of the two characters matters, and a pair outside the list gives -1, also when the
    // second character is 0.
    const std::tuple<char, char, int> cases[] = {
        {'A', '\'', 0}, {'A', 'T', 1}, {'A', 'y', 7}, {'F', ',', 8}, {'T', 'o', 36},
        {'V', 'y', 54}, {'W', ',', 55}, {'\'', 's', 91}, {'A', 'a', -1}, {'A', 0, -1},
    };
    for (auto [a, b, idx] : cases) EXPECT_EQ(KernPairIndex(u8(a), u8(b)), idx) << a << b;
    // Classes count from 1. A result of 0 means the character has none, which also covers codes
    // beyond a byte such as 256.
    EXPECT_EQ(KernClass('!'), 1);
    EXPECT_EQ(KernClass('9'), 14);
    EXPECT_EQ(KernClass('z'), 70);
    EXPECT_EQ(KernClass(0xE1), 77);
    EXPECT_EQ(KernClass(256), 0);
    EXPECT_EQ(KernClass('#'), 0);
}

class QzeFontTest : public FontTest {};

TEST_F(QzeFontTest, GeneratedDefaultFont) {
    std::string bytes = ReadAll(RunPath("G1500010.QZE"));
    ASSERT_GT(bytes.size(), std::size_t(kQzeHeaderSize));
    TQzeHeader fresh;
    InitFontHeader(fresh);
    // Signature, Real48 value and font byte as a new font has them.
    EXPECT_EQ(0, std::memcmp(bytes.data(), &fresh, 15));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 1654, reinterpret_cast<const char*>(&fresh) + 1654, 7));
    // The name is preceded by its length, 0x0F = 15, hence 16 bytes.
    EXPECT_EQ(bytes.substr(15, 16), std::string("\x0FHershey futural"));
    EXPECT_TRUE(Exists(RunPath("HERSHEY.ACK")));
    EXPECT_NE(ReadAll(RunPath("HERSHEY.ACK")).find("The Hershey Fonts were originally created by Dr."), std::string::npos);

    LoadFont("");
    EXPECT_EQ(CurrentFontName, "G1500010.QZE");
    ASSERT_TRUE(GlyphDataLoaded);
    EXPECT_EQ(i64(GlyphData.size()), i64(GlyphDataSize(FontHeader)));
    EXPECT_EQ(i64(bytes.size()), kQzeHeaderSize + GlyphDataSize(FontHeader));  // no matrix
    // The Hershey strokes are scaled so that 21 of their units become 10: a width of 18 gives
    // 8.57.
    EXPECT_NEAR(GlyphAdvance('A'), 18 * 10.0 / 21, 0.01);
    EXPECT_NEAR(GlyphAdvance(' '), 16 * 10.0 / 21, 0.01);
    EXPECT_EQ(GlyphAdvance(31), 0.0f);

    std::vector<int> codes;
    for (int c = 33; c <= 126; ++c) codes.push_back(c);
    for (int c : {0x81, 0x84, 0x8E, 0x94, 0x99, 0x9A, 0xE1, 0xF1, 0xF8, 0xFD}) codes.push_back(c);
    for (int c : codes) {
        ASSERT_TRUE(GlyphPresent(c)) << c;
        EXPECT_GT(GlyphAdvance(c), 2.0f) << c;
        TGlyphPlacement p{};
        p.code = u16(c);
        p.scale = 1;
        p.widthFactor = 1;
        auto recs = DecodeToRecords(p);
        ASSERT_GE(recs.size(), 2u) << c;
        EXPECT_EQ(+recs[0].kind, 11) << c;
        for (const auto& r : recs) {
            EXPECT_GE(+r.x, -1.0f) << c;
            EXPECT_LE(+r.x, GlyphAdvance(c) + 1.0f) << c;
            EXPECT_GE(+r.y, -4.0f) << c;  // descenders
            EXPECT_LE(+r.y, 13.0f) << c;  // accents above the capitals
        }
    }
    // Capitals stand 10 units high on the baseline; umlaut dots sit above.
    auto yRange = [this](int c) {
        TGlyphPlacement p{};
        p.code = u16(c);
        p.scale = 1;
        p.widthFactor = 1;
        float lo = 1e9f, hi = -1e9f;
        for (const auto& r : DecodeToRecords(p)) {
            lo = std::min(lo, +r.y);
            hi = std::max(hi, +r.y);
        }
        return std::pair{lo, hi};
    };
    EXPECT_NEAR(yRange('H').first, 0, 1e-3);
    EXPECT_NEAR(yRange('H').second, 10, 1e-3);
    EXPECT_GT(yRange(0x8E).second, 10.5f);
    EXPECT_GT(yRange(0x84).second, yRange('a').second + 1);
}

TEST_F(QzeFontTest, MissingFontIsReportedAndNotCreated) {
    LoadFont("NOFONT");
    EXPECT_FALSE(Exists(RunPath("NOFONT.QZE")));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Font file not found: NOFONT.QZE");
    EXPECT_FALSE(GlyphPresent('A'));
    LoadFont("NOFONT.QZE");  // the same name again: no second box
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(QzeFontTest, ShortFontFileIsReportedAndKept) {
    // Far shorter than a header. The file must be reported but not replaced by a new font, so its
    // content is compared afterwards.
    WriteAll(RunPath("SHORT.QZE"), std::string(100, 'x'));
    LoadFont("SHORT");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Font file cannot be read: SHORT.QZE");
    EXPECT_EQ(ReadAll(RunPath("SHORT.QZE")), std::string(100, 'x'));
    EXPECT_FALSE(GlyphPresent('A'));
}

TEST_F(QzeFontTest, KerningSchemes) {
    std::string font = OneGlyphFont('A', Ops().P(11, 0, 0).P(10, 1, 1).b);
    // Without a matrix: the pair list of the header.
    WriteAll(RunPath("K.QZE"), font);
    LoadFont("K");
    EXPECT_EQ(+KerningTable.at(0).valid, 0);
    SetPairKerning('T', 'o', 200);
    // Kerning values are limited to -127..127, so 200 is cut to 127.
    EXPECT_EQ(KerningValue('T', 'o'), 127);
    SetPairKerning('T', 'o', -200);
    EXPECT_EQ(KerningValue('T', 'o'), -127);
    EXPECT_EQ(KerningValue('A', 'a'), 0);
    EXPECT_EQ(KernMatrixIndex(false, 'T', 'o'), 36);
    // With 6401 matrix bytes after the glyph data: the class matrix.
    std::string matrix(kKernMatrixSize, '\0');
    // The matrix has 80 columns per class of the first character, and both classes count from 1.
    // 'A' is class 19 and '!' class 1, so the index is 18 * 80 + 1 = 1441. Index 0 stays unused,
    // which explains 80 * 80 + 1 = 6401 bytes.
    matrix[(19 - 1) * 80 + 1] = 33;  // 'A' then '!'
    WriteAll(RunPath("K.QZE"), font + matrix);
    ReloadFont();
    EXPECT_EQ(+KerningTable.at(0).valid, 1);
    EXPECT_EQ(KernMatrixIndex(true, 'A', '!'), 1441);
    EXPECT_EQ(KerningValue('A', '!'), 33);
    EXPECT_EQ(KerningValue('A', '#'), 0);
    // '!' has a class but does not start a pair, so the result is -1 and not the 19 that the row
    // rule would give.
    EXPECT_EQ(KernMatrixIndex(true, '!', 'A'), -1);
    SetKerningValue('A', '!', -300);
    EXPECT_EQ(KerningValue('A', '!'), -127);
    SaveKerningMatrix();
    // The matrix follows the header and the 10 bytes of glyph data of this one-glyph font. The
    // byte holds -127, the limited form of -300.
    EXPECT_EQ(u8(ReadAll(RunPath("K.QZE"))[std::size_t(kQzeHeaderSize + 10 + 1441)]), u8(-127));
}

TEST_F(QzeFontTest, GlyphAdvanceIsWrittenToTheFontHeader) {
    WriteAll(RunPath("W.QZE"), OneGlyphFont('A', Ops().P(11, 0, 0).P(10, 1, 1).b));
    LoadFont("W");
    SetGlyphAdvance('A', 7.25f);
    // Without this the value could come from memory and the test would not show that it reached
    // the file.
    FreeFontCache();
    LoadFont("W");
    EXPECT_FLOAT_EQ(GlyphAdvance('A'), 7.25f);
}

}  // namespace
}  // namespace quor::test

namespace quor::test {
namespace {

TEST_F(QzeFontTest, NewFontFileNamesAskBeforeReplacing) {
    // "Arial Narrow Bold" is cut to its first 12 characters. No such font exists yet, so no
    // question is asked.
    EXPECT_EQ(ConfirmNewFontFile("\\IMPORT\\Arial Narrow Bold.TTF"), "Arial Narrow.QZE");
    EXPECT_TRUE(Boxes().empty());
    WriteAll(RunPath("Mine.QZE"), "x");
    AnswerNo();
    EXPECT_EQ(ConfirmNewFontFile("Mine.TTF"), "");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].substr(0, 25), "Mine.QZE\r\nalready exists.");
    EXPECT_NE(Boxes()[0].find("\r\nOverwrite it?"), std::string::npos);
    EXPECT_TRUE(Exists(RunPath("Mine.QZE")));
    AnswerYes();
    EXPECT_EQ(ConfirmNewFontFile("Mine.TTF"), "Mine.QZE");
    // A yes removes the old file at once, before a new one is written; after a no the name is
    // empty and the file stays.
    EXPECT_FALSE(Exists(RunPath("Mine.QZE")));

    SetCurrentFontFile("\\FONTS\\G1500010.QZE");
    EXPECT_EQ(GetCurrentFontFile(), "G1500010.QZE");
    // No step here creates this file, and its name comes back empty.
    SetCurrentFontFile("NONE.QZE");
    EXPECT_EQ(GetCurrentFontFile(), "");
}

}  // namespace
}  // namespace quor::test
