// Automatic kerning: which pairs take part in either mode, the measure of a
// pair whose glyphs touch, Esc part way, glyphs with wild coordinates, and
// the class matrix of the default font (a regression golden with the
// property that "AV" is kerned tighter than "HH").
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fonts/FontKerning.h"
#include "fonts/QzeFont.h"
#include "foundation/base/KernelSignals.h"
#include "FontFixture.h"

namespace quor::test {
namespace {

// A file that cannot be opened gives an empty string, which then shows up in the size checks of
// the tests.
std::string FkLoad(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the bytes are written out before
// the next call reads the file.
void FkSave(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// Strokes of a few shapes, advance 6 unless given.
struct FkGlyph {
    int code;
    Ops ops;
    double advance = 6;
};

// Glyph bytes are stored by code minus 32: 'A' (65) goes to entry 33, and codes below 32 must not
// be given. The tail follows the font image unchanged, so kKernMatrixSize bytes there stand where
// Matrix() looks for the kerning matrix.
std::string FkFont(const std::vector<FkGlyph>& glyphs, const std::string& tail = "") {
    TQzeFontBuilder b;
    InitFontBuilder(b, "Kerning");
    for (const FkGlyph& g : glyphs) {
        b.glyphBytes[g.code - 32] = g.ops.b;
        BuilderSetAdvance(b, g.code, g.advance);
    }
    return FontImage(b) + tail;
}

Ops FkStroke(std::initializer_list<std::pair<double, double>> pts) {
    Ops o;
    bool first = true;
    for (const auto& [x, y] : pts) {
        // Only the first point is a move-to (11), the rest are line-tos (10), so one call gives
        // one connected stroke.
        o.P(first ? 11 : 10, x, y);
        first = false;
    }
    return o;
}

std::vector<FkGlyph> FkLetters() {
    // The stems of "H" at 1 and 5 leave 1 free on each side of the advance of 6, while "A" and "V"
    // fill it from 0 to 6 and leave room only along their slopes. That is why "AV" can come closer
    // than "HH".
    Ops h = FkStroke({{1, 0}, {1, 10}});
    h.P(11, 5, 0).P(10, 5, 10).P(11, 1, 5).P(10, 5, 5);
    return {
        {' ', FkStroke({{0, 0}, {1, 0}})},
        {'H', h},
        {'A', FkStroke({{0, 0}, {3, 10}, {6, 0}})},
        {'V', FkStroke({{0, 10}, {3, 0}, {6, 10}})},
        {'.', FkStroke({{1, 0}, {1.2, 0}}), 2},
        {'#', FkStroke({{0, 3}, {5, 3}})},
        {'Z', FkStroke({{0, 10}, {5, 10}, {0, 0}, {5, 0}}), 0},
    };
}

int gFkEscAfter = 0, gFkEscCalls = 0;
// Answers true from call number gFkEscAfter onwards: with 4, three calls give false, the fourth
// and later ones true. The count runs on until a test sets it back to 0.
bool FkEscAfterSome() { return ++gFkEscCalls >= gFkEscAfter; }

class FontKerning : public FontTest {
protected:
    void TearDown() override {
        // A hook left behind by a test would break off ComputeKerning in the next one, as the
        // signals are global.
        KernelSignals = TKernelSignals{};
        FreeFontCache();
        FontTest::TearDown();
    }
    // Reads the value from the file itself but takes the glyph data size from FontHeader, so this
    // font must be the one loaded. Rows of 80 belong to the left class and classes count from 1:
    // left 2 and right 3 give offset 80 + 3 = 83 in the matrix.
    i8 Matrix(const std::string& font, u8 first, u8 second) {
        const std::string bytes = FkLoad(font);
        const i64 at = kQzeHeaderSize + GlyphDataSize(FontHeader) + (KernClass(first) - 1) * 80 + KernClass(second);
        EXPECT_EQ(bytes.size(), std::size_t(kQzeHeaderSize + GlyphDataSize(FontHeader) + kKernMatrixSize));
        return at < i64(bytes.size()) ? i8(bytes[std::size_t(at)]) : i8(-128);
    }
};

TEST_F(FontKerning, MatrixModeTakesClassedPairsOnlyAndClearsTheRest) {
    // Every matrix byte 5 beforehand: the pairs skipped become 0.
    FkSave("KERN.QZE", FkFont(FkLetters(), std::string(kKernMatrixSize, '\x05')));
    // Left: H, A, V (the full stop is punctuation, "#" has no class, "Z"
    // advance 0, the space never); right: H, A, V, ".", "Z".
    EXPECT_EQ(ComputeKerning("KERN.QZE", 0, kKerningMatrix, 0.2f), 15);
    // With the cache dropped, the checks below see what was written to the file.
    FreeFontCache();
    LoadFont("KERN.QZE");
    // The header keeps the gap in hundredths, so 0.2 is stored as 20.
    EXPECT_EQ(FontHeader.kernFactor, 20);
    EXPECT_EQ(Matrix("KERN.QZE", '.', 'A'), 0);
    EXPECT_EQ(Matrix("KERN.QZE", 'Z', 'A'), 0);
    EXPECT_EQ(Matrix("KERN.QZE", 'A', '!'), 0) << "no glyph on the right";
    EXPECT_LT(Matrix("KERN.QZE", 'A', 'V'), Matrix("KERN.QZE", 'H', 'H')) << "AV closer than HH";
    EXPECT_EQ(KerningValue('A', 'V'), Matrix("KERN.QZE", 'A', 'V'));
}

TEST_F(FontKerning, PairListModeTakesListedPairsAndKeepsTheOthers) {
    std::string font = FkFont(FkLetters());
    TQzeHeader h;
    std::memcpy(&h, font.data(), sizeof h);
    // The font has neither "T" nor "o", so this pair cannot be computed and its 7 has to survive
    // the run.
    h.pairKerning[KernPairIndex('T', 'o')] = 7;
    font.replace(0, sizeof h, reinterpret_cast<const char*>(&h), sizeof h);
    FkSave("PAIRS.QZE", font);
    // Listed among the glyphs: "AV", "V.", "VA".
    EXPECT_EQ(ComputeKerning("PAIRS.QZE", 0, kKerningPairList, 0.3f), 3);
    const std::string bytes = FkLoad("PAIRS.QZE");
    ASSERT_EQ(bytes.size(), font.size()) << "no matrix written in this mode";
    std::memcpy(&h, bytes.data(), sizeof h);
    EXPECT_EQ(h.kernFactor, 30);
    EXPECT_EQ(h.pairKerning[KernPairIndex('T', 'o')], 7) << "a pair not computed keeps its value";
    EXPECT_LT(h.pairKerning[KernPairIndex('A', 'V')], 0);
    EXPECT_LT(h.pairKerning[KernPairIndex('V', 'A')], 0);
}

TEST_F(FontKerning, TouchingGlyphsHaveNoSmallestGap) {
    // "J" ends at its advance, "L" begins at 0: widened by the gap they meet
    // at the middle column.
    FkSave("TOUCH.QZE", FkFont({{'J', FkStroke({{3, 0}, {3, 10}}), 3}, {'L', FkStroke({{0, 10}, {0, 0}}), 3}}));
    LoadFont("TOUCH.QZE");
    TKerningRaster k;
    ASSERT_TRUE(InitKerningRaster(k));
    EXPECT_DOUBLE_EQ(k.cells, 10);
    const f32 g = 0.2f;
    // The left glyph has to be set before a right one is measured against it, and set anew for the
    // swapped pair below.
    KerningLeftGlyph(k, 'J', 3, g);
    TKerningMeasure touching, apart;
    ASSERT_TRUE(KerningRightGlyph(k, 'L', g, touching));
    EXPECT_EQ(touching.smallest, 0);
    EXPECT_EQ(touching.value, int(std::nearbyint(10 * (1 - touching.h) * g)));
    // Swapped, the stroke of "L" at 0 leaves its whole advance of 3 free and "J" adds 3 before its
    // own stroke, so 6 lie between them.
    KerningLeftGlyph(k, 'L', 3, g);
    ASSERT_TRUE(KerningRightGlyph(k, 'J', g, apart));
    EXPECT_GT(apart.smallest, 0);
    EXPECT_LT(apart.value, touching.value) << "a pair with room between is pulled together";
    FreeKerningRaster(k);
}

TEST_F(FontKerning, EscWritesThePairsComputedSoFar) {
    FkSave("ESC.QZE", FkFont(FkLetters()));
    gFkEscAfter = 4;
    gFkEscCalls = 0;
    KernelSignals.escPressed = FkEscAfterSome;
    EXPECT_EQ(ComputeKerning("ESC.QZE", 0, kKerningMatrix, 0.5f), 4);
    FreeFontCache();
    LoadFont("ESC.QZE");
    EXPECT_EQ(FontHeader.kernFactor, 50);
    // A with A, H, V, "." came first; V's pairs were not reached.
    EXPECT_NE(Matrix("ESC.QZE", 'A', 'V'), 0);
    EXPECT_EQ(Matrix("ESC.QZE", 'V', 'A'), 0);
    // The hook must go before the full run: its count is already at the limit and would stop that
    // run too.
    KernelSignals = TKernelSignals{};
    EXPECT_EQ(ComputeKerning("ESC.QZE", 0, kKerningMatrix, 0.5f), 15);
    EXPECT_NE(Matrix("ESC.QZE", 'V', 'A'), 0) << "the whole run reaches it";
}

TEST_F(FontKerning, WildGlyphCoordinatesStayOutOfTheRaster) {
    const f32 nan = std::nanf("");
    Ops wild;
    wild.PF(126, -1e30f, 3).PF(127, 1e30f, 5).PF(127, 4, 1e30f).PF(127, nan, 2).Code(13).F32(1e30f).F32(0).F32(6);
    wild.PF(126, 1, 1).Code(13).F32(2).F32(0).F32(nan).PF(127, 3, 3);
    std::vector<FkGlyph> glyphs = FkLetters();
    // "W" has the default advance 6 and joins both sides: 4 left by 6 right glyphs make 24 pairs,
    // and 4 by 5 make 20 when "Z" drops out.
    glyphs.push_back({'W', wild});
    FkSave("WILD.QZE", FkFont(glyphs));
    // With gap 0 "Z" (advance 0) takes no part on the right either.
    for (const f32 g : {0.0f, 2.55f, 9.0f}) EXPECT_EQ(ComputeKerning("WILD.QZE", 0, kKerningMatrix, g), g > 0 ? 24 : 20) << g;
    FreeFontCache();
    LoadFont("WILD.QZE");
    // The last gap of the loop, 9.0, would be 900 hundredths.
    EXPECT_EQ(FontHeader.kernFactor, 255) << "the gap is held to what the byte stores";
}

TEST_F(FontKerning, DefaultFontMatrixAtGapPointTwo) {
    LoadFont("G1500010.QZE");
    const int pairs = ComputeKerning("G1500010.QZE", 0, kKerningMatrix, kImportKerningGap);
    EXPECT_GT(pairs, 4000);
    FreeFontCache();
    LoadFont("G1500010.QZE");
    ASSERT_TRUE(KerningTable[0].valid);
    EXPECT_LT(KerningValue('A', 'V'), KerningValue('H', 'H'));
    EXPECT_LT(KerningValue('T', 'o'), KerningValue('H', 'H'));
    std::string table = "pairs " + std::to_string(pairs) + "\n";
    // Turns the offset back into classes, the reverse of the sum in Matrix(): 83 gives 82 / 80 + 1
    // = 2 and 82 % 80 + 1 = 3. Offset 0 belongs to no pair of classes, and zero entries are left
    // out of the golden.
    for (int i = 1; i < kKernMatrixSize; ++i)
        if (KerningTable[0].matrix[i] != 0)
            table += std::to_string((i - 1) / 80 + 1) + " " + std::to_string((i - 1) % 80 + 1) + " " +
                     std::to_string(int(KerningTable[0].matrix[i])) + "\n";
    ExpectGolden(table, "fonts/kerning-G1500010-0.2.txt");
}

}  // namespace
}  // namespace quor::test
