// Glyphs to vector records and back, replacing one glyph inside a font file
// (offsets, the kerning matrix behind the data, a failed write), the
// character chooser's keys and the glyph work file's extent and edits.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "fonts/CharacterCommands.h"
#include "fonts/FontEditorWorkspace.h"
#include "fonts/FontFixture.h"
#include "fonts/GlyphEditCommands.h"
#include "fonts/GlyphExchange.h"
#include "fonts/GlyphMetrics.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/base/MathConstants.h"
#include "platform/PascalFile.h"

namespace quor::test {
namespace {

// The records' raw memory image, which is also what the tests write as a glyph work file, so an
// exported file can be compared with a list of records as one string.
std::string GxTestRecordBytes(const std::vector<TVectorRecord>& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

// The inverse of GxTestRecordBytes. The integer division drops a trailing partial record, and the
// copy takes only as many bytes as the whole records need.
std::vector<TVectorRecord> GxTestRecords(const std::string& bytes) {
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    std::memcpy(static_cast<void*>(out.data()), bytes.data(), out.size() * sizeof(TVectorRecord));
    return out;
}

// The table starts at byte 48 with code 32 and takes 6 bytes per code, a 4-byte offset and then a
// 2-byte advance: 'A' (65) is at 48 + 6 * 33 = 246. Offsets count from the end of the header. Code
// 256 is a valid argument and gives the end of the glyph data. The entries are not aligned for an
// i32, hence the memcpy.
i32 OffsetIn(const std::string& font, int code) {
    i32 v;
    std::memcpy(&v, font.data() + 48 + 6 * (code - 32), 4);
    return v;
}
// Reads the two bytes behind the offset of the same entry, as the raw stored number. Code 256
// closes the table and is asked only for its offset, so keep this to codes up to 255.
u16 AdvanceIn(const std::string& font, int code) {
    u16 v;
    std::memcpy(&v, font.data() + 48 + 6 * (code - 32) + 4, 2);
    return v;
}

// A font with a square for every code from 'A' to 'Z' and for 255, each a
// little different, advances 5.00 + code / 100.
std::string LetterFont() {
    TQzeFontBuilder b;
    InitFontBuilder(b, "Letters");
    for (int c = 'A'; c <= 'Z'; ++c) {
        BuilderMove(b, c, 0, 0);
        BuilderLine(b, c, 4, 0);
        // The height runs from 1 for 'A' to 3.5 for 'Z' in steps of 0.1, so a glyph that ends up
        // under the wrong letter differs in its bytes.
        BuilderLine(b, c, 4, (c - 'A') * 0.1 + 1);
        BuilderSetAdvance(b, c, 5.0 + c / 100.0);
    }
    // The last code has a glyph too. It is the one whose end is given by the closing table entry,
    // not by the start of another glyph.
    BuilderMove(b, 255, 1, 1);
    BuilderLine(b, 255, 2, 2);
    BuilderSetAdvance(b, 255, 3);
    return FontImage(b);
}

// Since 7 and 251 have no common factor, the pattern repeats only after 251 bytes (0, 7, 14 ...
// 245, 1, 8). A matrix displaced by a few bytes, for instance by the growth of one glyph,
// therefore never compares equal.
std::string KernMatrixBytes() {
    std::string m(kKernMatrixSize, '\0');
    for (int i = 0; i < kKernMatrixSize; ++i) m[std::size_t(i)] = char(i * 7 % 251);
    return m;
}

class GlyphExchangeTest : public FontTest {
protected:
    // Makes the bytes the loaded font T. The cache is emptied between writing and loading because
    // the tests put different bytes under this one name, several times within a test.
    void Font(const std::string& bytes) {
        WriteAll(RunPath("T.QZE"), bytes);
        FreeFontCache();
        InitFontCache();
        LoadFont("T");
    }
    std::string FontBytes() { return ReadAll(RunPath("T.QZE")); }
    // Replaces the glyph work file as a whole. An empty list leaves an empty file, which
    // ReplaceGlyph takes as the wish to delete the glyph.
    void Glyph(const std::vector<TVectorRecord>& r) { WriteAll(RunPath("G.TMP"), GxTestRecordBytes(r)); }
};

TEST(GlyphOpTable, ExportedRecords) {
    // Op 8 holds radius, start angle and sweep, the angles in degrees. In the record they become
    // x, y and value with the angles in radians: 90 turns into pi / 2 and 45 into pi / 4.
    const std::vector<u8> arc = Ops().Code(8).U16(5.0).U16(90.0).U16(45.0).b;
    TVectorRecord r{};
    ASSERT_TRUE(GlyphOpToRecord(arc.data(), r));
    EXPECT_EQ(+r.kind, 13);
    EXPECT_FLOAT_EQ(+r.x, 5.0f);
    EXPECT_FLOAT_EQ(+r.y, f32(kPi / 2));
    EXPECT_FLOAT_EQ(+r.value, f32(kPi / 4));
    std::vector<u8> back = arc;
    // Op 9 has the same operands as op 8 but turns the other way, which the record expresses by
    // the sign of the sweep.
    back[0] = 9;
    ASSERT_TRUE(GlyphOpToRecord(back.data(), r));
    EXPECT_FLOAT_EQ(+r.value, f32(-kPi / 4));

    const std::vector<u8> move = Ops().PF(126, 1.25f, -3.5f).b;
    ASSERT_TRUE(GlyphOpToRecord(move.data(), r));
    EXPECT_EQ(+r.kind, 11);
    EXPECT_EQ(+r.x, 1.25f);
    EXPECT_EQ(+r.y, -3.5f);
    // r still holds the arc's sweep from above, so the zero shows that a point op also sets the
    // field it has no operand for.
    EXPECT_EQ(+r.value, 0.0f);

    const u8 unknown[13] = {7};
    EXPECT_FALSE(GlyphOpToRecord(unknown, r));
}

TEST(GlyphOpTable, OpsComeBackFromTheirRecords) {
    // Float ops and op 128 come back byte for byte, the short point ops as
    // their float form with the same values, arcs as op 13.
    for (int code = 119; code <= 128; ++code) {
        // Op 128 is built with P and the other nine with PF, as each has to come back in the form
        // it had.
        const std::vector<u8> op = code == 128 ? Ops().P(128, -2.5, 7.25).b : Ops().PF(u8(code), 1.5f, -0.375f).b;
        TVectorRecord r{};
        ASSERT_TRUE(GlyphOpToRecord(op.data(), r)) << code;
        std::vector<u8> again;
        ASSERT_TRUE(GlyphRecordToOp(r, again)) << code;
        EXPECT_EQ(again, op) << code;
    }
    const u8 shortOps[] = {10, 11, 14, 15, 16, 17, 18, 25, 26};
    // Paired by index with shortOps: 10 belongs to 127, 11 to 126, and so on down to 26 and 119.
    // The loop bound uses sizeof as a count of elements, which holds only while the elements are
    // single bytes.
    const u8 floatOps[] = {127, 126, 125, 124, 123, 122, 121, 120, 119};
    for (std::size_t i = 0; i < sizeof shortOps; ++i) {
        const std::vector<u8> op = Ops().P(shortOps[i], 3.07, -12.5).b;
        TVectorRecord r{};
        ASSERT_TRUE(GlyphOpToRecord(op.data(), r));
        std::vector<u8> again;
        ASSERT_TRUE(GlyphRecordToOp(r, again));
        // 3.07 has no exact float, so the expected bytes hold the nearest one, f32(3.07). The
        // operand has to be widened to exactly that value, not to a neighbour of it.
        EXPECT_EQ(again, Ops().PF(floatOps[i], f32(3.07), -12.5f).b) << int(shortOps[i]);
    }
    std::vector<u8> arc;
    // Record kind 13 goes back as op 13 with three floats, which keeps the radians and the signed
    // sweep unrounded instead of choosing between ops 8 and 9.
    ASSERT_TRUE(GlyphRecordToOp(MakeRecord(13, 2, 0.5f, -1), arc));
    EXPECT_EQ(arc, Ops().Code(13).F32(2).F32(0.5f).F32(-1).b);
    EXPECT_FALSE(GlyphRecordToOp(MakeRecord(12, 1, 1), arc));
}

TEST(GlyphOpTable, UnusableFloats) {
    // The limit itself is usable: 100000 stays and 100000.02, a few float steps above it, is
    // zeroed. Tiny denormal values such as 1e-40 are kept.
    const std::pair<f32, bool> cases[] = {
        {0.0f, false}, {100000.0f, false}, {-100000.0f, false}, {100000.02f, true}, {-2e5f, true},
        {std::nanf(""), true}, {INFINITY, true}, {1.7e38f, true}, {1e-40f, false},
    };
    for (auto [v, bad] : cases) {
        // The function changes its argument in place, so each case works on a copy and v stays
        // printable in the message.
        f32 x = v;
        EXPECT_EQ(ZeroBadGlyphFloat(x), bad) << v;
        if (bad) {
            EXPECT_EQ(x, 0.0f);
        }
    }
}

TEST_F(GlyphExchangeTest, ExportWritesRecordsAndCountsBadFloats) {
    // A move, a line whose x is NaN, an arc, the end code 3 and a line behind it that must not be
    // exported.
    const std::vector<u8> ops = Ops().P(11, 1, 2).PF(127, std::nanf(""), 3).Code(8).U16(2).U16(0).U16(90).Code(3).P(10, 9, 9).b;
    Font(OneGlyphFont('A', ops));
    // The result is the number of floats that had to be zeroed. The same number opens the message
    // box, and the damaged line stays in the file with x = 0.
    EXPECT_EQ(ExportGlyph("G.TMP", 'A'), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].substr(0, 3), "1\r\n");
    const auto r = GxTestRecords(ReadAll(RunPath("G.TMP")));
    ASSERT_EQ(r.size(), 3u);  // code 3 ends the glyph
    EXPECT_EQ(+r[1].kind, 10);
    EXPECT_EQ(+r[1].x, 0.0f);
    EXPECT_EQ(+r[2].kind, 13);
    // Codes below 32, glyphs without bytes: an empty file.
    for (int code : {31, int('B')}) {
        // With old contents in place, the empty file afterwards proves that the export truncates
        // it even when there is nothing to write.
        WriteAll(RunPath("G.TMP"), "old");
        EXPECT_EQ(ExportGlyph("G.TMP", code), 0);
        EXPECT_EQ(ReadAll(RunPath("G.TMP")), "");
    }
}

TEST_F(GlyphExchangeTest, LongerGlyphShiftsTheFollowingOnes) {
    const std::string before = LetterFont() + KernMatrixBytes();
    Font(before);
    // 'A' had a move and two lines (15 bytes); five float lines are 45.
    const i32 oldLen = OffsetIn(before, 'B') - OffsetIn(before, 'A');
    // One move and four lines, each stored as a code byte and two floats: 5 * 9 = 45 bytes.
    std::vector<TVectorRecord> g = {MakeRecord(11, 0, 0)};
    for (int i = 0; i < 4; ++i) g.push_back(MakeRecord(10, f32(i), 1));
    Glyph(g);
    ASSERT_TRUE(ReplaceGlyph("G.TMP", 'A'));
    const std::string after = FontBytes();
    const i32 d = 45 - oldLen;
    ASSERT_EQ(d, 30);
    // 'A' keeps its start, and what lies behind it moves by d = 45 - 15 = 30, including the
    // closing entry 256. That entry has no advance, so advances are compared only up to 255.
    for (int c = 32; c <= 256; ++c) {
        EXPECT_EQ(OffsetIn(after, c), OffsetIn(before, c) + (c > 'A' ? d : 0)) << c;
        if (c < 256) {
            EXPECT_EQ(AdvanceIn(after, c), AdvanceIn(before, c)) << c;
        }
    }
    const i32 end = OffsetIn(before, 256);
    const i32 b = OffsetIn(before, 'B');
    EXPECT_EQ(after.substr(kQzeHeaderSize, std::size_t(OffsetIn(before, 'A'))),
              before.substr(kQzeHeaderSize, std::size_t(OffsetIn(before, 'A'))));
    // The glyphs from 'B' to the end of the data must be the same bytes, found 30 bytes further
    // on.
    EXPECT_EQ(after.substr(std::size_t(kQzeHeaderSize + b + d), std::size_t(end - b)),
              before.substr(std::size_t(kQzeHeaderSize + b), std::size_t(end - b)));
    // The kerning matrix moved with the data and the file ends after it.
    EXPECT_EQ(after.size(), before.size() + std::size_t(d));
    EXPECT_EQ(after.substr(after.size() - kKernMatrixSize), KernMatrixBytes());
    // The replacement also reloads the font. A matrix read from its old position would be 30 bytes
    // off and fail against the pattern.
    EXPECT_EQ(+KerningTable.at(0).valid, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(KerningTable.at(0).matrix), kKernMatrixSize), KernMatrixBytes());
    // The reloaded font draws the new glyph.
    ExportGlyph("BACK.TMP", 'A');
    EXPECT_EQ(ReadAll(RunPath("BACK.TMP")), GxTestRecordBytes(g));
}

TEST_F(GlyphExchangeTest, KerningMatrixSurvivesShorterStoresAndDeletes) {
    Font(LetterFont() + KernMatrixBytes());
    // Taken before the edits as the reference for the value read from the edited file at the end.
    const i16 kern = KerningValue('A', 'V');
    // Two float ops take 18 bytes where 'M' had 15, so the matrix first moves back by 3. Deleting
    // 'C' then pulls it forward again.
    Glyph({MakeRecord(11, 0, 0), MakeRecord(10, 1, 1)});
    ASSERT_TRUE(ReplaceGlyph("G.TMP", 'M'));
    Glyph({});
    ASSERT_TRUE(ReplaceGlyph("G.TMP", 'C'));
    EXPECT_FALSE(GlyphPresent('C'));
    const std::string after = FontBytes();
    // Header, glyph data and matrix account for the whole file, so neither a gap nor a leftover of
    // the longer file remains.
    EXPECT_EQ(after.size(), std::size_t(kQzeHeaderSize + OffsetIn(after, 256) + kKernMatrixSize));
    EXPECT_EQ(after.substr(after.size() - kKernMatrixSize), KernMatrixBytes());
    // Loading again from disk makes the last check depend on the stored matrix and not on the one
    // still in memory.
    FreeFontCache();
    InitFontCache();
    LoadFont("T");
    EXPECT_EQ(KerningValue('A', 'V'), kern);
}

TEST_F(GlyphExchangeTest, LastCodeWritesNothingAfterIt) {
    // Without a matrix, a stale tail after the glyph data is not carried.
    Font(LetterFont() + "stale");
    Glyph({MakeRecord(11, 0, 0), MakeRecord(10, 2, 3)});
    // No glyph follows code 255, so the closing entry is the only offset that has to change.
    ASSERT_TRUE(ReplaceGlyph("G.TMP", 255));
    const std::string after = FontBytes();
    EXPECT_EQ(after.size(), std::size_t(kQzeHeaderSize + OffsetIn(after, 256)));
    // A move and a line in float form, 2 * 9 bytes.
    EXPECT_EQ(OffsetIn(after, 256) - OffsetIn(after, 255), 18);
}

TEST_F(GlyphExchangeTest, FailedWriteLeavesTheFont) {
    const std::string before = LetterFont() + KernMatrixBytes();
    // The new font is written to T.QZE.part and then renamed over T.QZE. The cases break each
    // stage: opening the part file, writing it, and the rename after a complete write.
    const std::pair<const char*, faults::Op> cases[] = {
        {"T.QZE.part", faults::Op::Write}, {"T.QZE.part", faults::Op::Open}, {"T.QZE.part", faults::Op::Rename}};
    for (auto [name, op] : cases) {
        Font(before);
        // Cleared for each case, so that the code checked below comes from this failure and not
        // from the one before.
        CamError = 0;
        faults::FailOperation(name, 1, ENOSPC, op);
        // Written while the fault is armed, which is fine because the fault is tied to the name of
        // the part file.
        Glyph({MakeRecord(11, 0, 0), MakeRecord(10, 2, 3)});
        EXPECT_FALSE(ReplaceGlyph("G.TMP", 'A'));
        faults::ClearFaults();
        EXPECT_GE(CamError, 1001);
        EXPECT_LE(CamError, 1011);
        EXPECT_EQ(FontBytes(), before);
        EXPECT_FALSE(std::filesystem::exists(RunPath("T.QZE.part")));
        CamError = 0;
    }
}

TEST_F(GlyphExchangeTest, DamagedTableIsRefused) {
    std::string font = LetterFont();
    // Puts the start of 'C' before the start of 'B', which lies behind the 15 bytes of 'A', so 'B'
    // would have a negative length. The edit is for 'A', whose own entry is intact: the table has
    // to be checked beyond the glyph being replaced.
    const i32 backwards = 3;
    std::memcpy(&font[std::size_t(48 + 6 * ('C' - 32))], &backwards, 4);
    Font(font);
    Glyph({MakeRecord(11, 0, 0), MakeRecord(10, 2, 3)});
    EXPECT_FALSE(ReplaceGlyph("G.TMP", 'A'));
    EXPECT_EQ(FontBytes(), font);
    std::string pastEnd = LetterFont();
    // Cuts off the two 5-byte ops of code 255, while the table still places the end of the data
    // behind them.
    pastEnd.resize(pastEnd.size() - 10);
    Font(pastEnd);
    EXPECT_FALSE(ReplaceGlyph("G.TMP", 'A'));
    EXPECT_EQ(FontBytes(), pastEnd);
}

TEST_F(GlyphExchangeTest, MutatedFontsRoundTrip) {
    const std::string seed = LetterFont() + KernMatrixBytes();
    // The variable sets the number of cases. Text that is no number gives 0 through atoi, and then
    // no case runs.
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env != nullptr ? std::atoi(env) : 300;
    // The fixed seed gives the same sequence on every run. The k in a failure message names a case
    // that depends on all draws before it, so the loop has to run up to it again.
    std::mt19937 rng(166);
    for (int k = 0; k < cases; ++k) {
        std::string font = seed;
        const int mutations = 1 + int(rng() % 8);
        for (int m = 0; m < mutations; ++m) {
            const std::size_t at = rng() % font.size();
            switch (rng() % 5) {
            case 0: font[at] = char(font[at] ^ char(1 << (rng() % 8))); break;
            case 1: font.resize(at); break;
            case 2: {  // a huge or negative offset
                // One of the 225 entries for codes 32 to 256, the closing one included. An earlier
                // mutation may have cut the file short, hence the bounds check before the copy.
                const std::size_t entry = 48 + 6 * (rng() % 225);
                // 0x7FFFFF00 is so close to the largest i32 that adding 256 already overflows. The
                // other choice is between 0 and -999.
                const i32 v = (rng() % 2) ? i32(0x7FFFFF00) : -i32(rng() % 1000);
                if (entry + 4 <= font.size()) std::memcpy(&font[entry], &v, 4);
                break;
            }
            case 3: {  // a non-finite float in the glyph data
                const f32 nan = (rng() % 2) ? std::nanf("") : INFINITY;
                if (at + 4 <= font.size() && at > std::size_t(kQzeHeaderSize)) std::memcpy(&font[at], &nan, 4);
                break;
            }
            default: font[at] = char(rng()); break;
            }
            // A resize to 0 would make the next rng() % font.size() divide by zero.
            if (font.empty()) font = "x";
        }
        Font(font);
        ClearBoxes();
        const int code = 32 + int(rng() % 224);
        ExportGlyph("G.TMP", code);
        const std::string before = FontBytes();
        // There are two permitted outcomes: the store succeeds and the glyph reads back unchanged,
        // or it is refused and the font file keeps every byte.
        if (ReplaceGlyph("G.TMP", code)) {
            // The stored glyph exports to the same records again.
            const std::string once = ReadAll(RunPath("G.TMP"));
            // The first export has already zeroed unusable floats, NaN among them, so the second
            // one has nothing left to alter and the files must match byte for byte.
            ExportGlyph("G2.TMP", code);
            EXPECT_EQ(ReadAll(RunPath("G2.TMP")), once) << k;
        } else {
            EXPECT_EQ(FontBytes(), before) << k;
        }
        CamError = 0;
    }
}

TEST_F(GlyphExchangeTest, MoveAndCopyCharacters) {
    Font(LetterFont() + KernMatrixBytes());
    ExportGlyph("A.TMP", 'A');
    const std::string a = ReadAll(RunPath("A.TMP"));
    const f32 advanceA = GlyphAdvance('A');
    struct Case {
        bool move;
        bool sourceKept;
    };
    for (Case c : {Case{true, false}, Case{false, true}}) {
        // Each case starts from a fresh font, since the move removes 'A' and both cases overwrite
        // 'B'.
        Font(LetterFont() + KernMatrixBytes());
        ASSERT_TRUE(TransferCharacter('A', 'B', c.move));
        EXPECT_EQ(GlyphPresent('A'), c.sourceKept);
        EXPECT_EQ(GlyphAdvance('A'), advanceA);  // a moved character keeps its advance
        // 'B' had 5.66 of its own and takes over the 5.65 of 'A'.
        EXPECT_EQ(GlyphAdvance('B'), advanceA);
        ExportGlyph("B.TMP", 'B');
        EXPECT_EQ(ReadAll(RunPath("B.TMP")), a);
        const std::string after = FontBytes();
        EXPECT_EQ(after.substr(after.size() - kKernMatrixSize), KernMatrixBytes());
    }
    // The search starts behind the given code. From 'Z' it skips the empty codes up to 255, and
    // 256 means that no further glyph exists.
    EXPECT_EQ(NextCodeWithGlyph('A'), 'B');
    EXPECT_EQ(NextCodeWithGlyph('Z'), 255);
    EXPECT_EQ(NextCodeWithGlyph(255), 256);
}

TEST_F(GlyphExchangeTest, ShiftAllCharacters) {
    TQzeFontBuilder b;
    InitFontBuilder(b, "Shifted");
    // The first code, one in the middle and the last, which has to wrap around. Line ends (0.32,
    // 0.65, 2.55) and advances (3.2, 6.5, 25.5) differ, so mixed-up glyphs show.
    for (int c : {32, 65, 255}) {
        BuilderMove(b, c, 0, 0);
        BuilderLine(b, c, c / 100.0, 1);
        BuilderSetAdvance(b, c, c / 10.0);
    }
    b.header.kernFactor = 40;
    b.header.pairKerning[3] = 9;
    Font(FontImage(b) + KernMatrixBytes());
    std::vector<std::string> glyphs;
    for (int c : {32, 65, 255}) {
        ExportGlyph("S.TMP", c);
        glyphs.push_back(ReadAll(RunPath("S.TMP")));
    }
    ASSERT_TRUE(ApplyCharacterShift(1));
    // The 224 codes form a ring from 32 to 255: 255 + 1 = 256 goes on at 256 - 224 = 32.
    const std::pair<int, int> moved[] = {{32, 33}, {65, 66}, {255, 32}};
    for (std::size_t i = 0; i < 3; ++i) {
        ExportGlyph("S.TMP", moved[i].second);
        EXPECT_EQ(ReadAll(RunPath("S.TMP")), glyphs[i]) << moved[i].second;
        EXPECT_FLOAT_EQ(GlyphAdvance(moved[i].second), moved[i].first / 10.0f);
    }
    EXPECT_FALSE(GlyphPresent(65));
    EXPECT_EQ(FontHeader.fontName.Str(), "Shifted");
    EXPECT_EQ(FontHeader.kernFactor, 40);
    // Name and kernFactor are carried into the rebuilt header, but the pair entry set to 9 above
    // comes out as 0.
    EXPECT_EQ(FontHeader.pairKerning[3], 0);
    // The class kerning matrix stays, right behind the rebuilt data.
    const std::string after = ReadAll(RunPath("T.QZE"));
    EXPECT_EQ(after.size(), std::size_t(kQzeHeaderSize + GlyphDataSize(FontHeader) + kKernMatrixSize));
    EXPECT_EQ(after.substr(after.size() - kKernMatrixSize), KernMatrixBytes());
    EXPECT_FALSE(std::filesystem::exists(RunPath("T.QZE.part")));

    // Answers the reverse question, which code supplies a target: 97 - 32 = 65. For target 32 and
    // shift 1 the result 31 wraps to 255.
    EXPECT_EQ(ShiftSource(97, 32), 65);
    EXPECT_EQ(ShiftSource(32, 1), 255);
    EXPECT_EQ(ShiftSource(255, -1), 32);
    const std::string list = ShiftListText(32);
    EXPECT_NE(list.find("Verschiebung aller Char um + 32Stellen\r\nUrsprung      > Zielposition\r\n"), std::string::npos);
    EXPECT_NE(list.find("\r\n065  \"A\"      >  097  \"a\"    \r\n"), std::string::npos);
    // The shift fills four characters, "+ 32" or "  -5", so the text keeps its width for either
    // sign.
    EXPECT_NE(ShiftListText(-5).find("um   -5Stellen"), std::string::npos);
}

TEST(GlyphChooser, Keys) {
    struct Case {
        u16 from;
        u8 key;
        bool extended;
        u16 to;
    };
    // Up, PgUp, Down and PgDn move by 75 codes and stop at 32 and 255: 150 goes to 225, while 200
    // would reach 275 and ends at 255. A typed character of 32 or more is taken as the code
    // itself, and other keys leave the code as it is.
    const Case cases[] = {
        {100, kScanUp, true, 32},     {107, kScanUp, true, 32},     {108, kScanPgUp, true, 33},
        {200, kScanDown, true, 255},  {150, kScanDown, true, 225},  {179, kScanPgDn, true, 254},
        {180, kScanDown, true, 255},  {32, kScanLeft, true, 32},    {33, kScanLeft, true, 32},
        {255, kScanRight, true, 255}, {60, kScanHome, true, 32},    {60, kScanEnd, true, 255},
        {60, 'q', false, 'q'},        {60, 0xE4, false, 0xE4},      {60, 31, false, 60},
        {60, kScanF1, true, 60},
    };
    for (const Case& c : cases) {
        u16 cur = c.from;
        ChooserKey(c.key, c.extended, cur);
        EXPECT_EQ(cur, c.to) << c.from << " " << int(c.key);
    }
}

TEST_F(GlyphExchangeTest, ChooserMapLineAndAdvanceOfAnEmptyCode) {
    Font(LetterFont());
    const std::string map = ChooserMapLine(kChooserFont);
    // One character per code from 32 to 255, so code c is at index c - 32. Codes without a glyph
    // show a blank.
    ASSERT_EQ(map.size(), 224u);
    EXPECT_EQ(map[std::size_t('A' - 32)], 'A');
    EXPECT_EQ(map[std::size_t('a' - 32)], ' ');
    EXPECT_EQ(map[223], char(255));
    EXPECT_EQ(GlyphAdvance('a'), 0.0f);
}

TEST_F(GlyphExchangeTest, Extent) {
    // Only moves: the start values.
    Glyph({MakeRecord(11, 5, 5), MakeRecord(11, -7, 2)});
    TExtent2D e = GlyphFileExtent("G.TMP");
    EXPECT_EQ(+e.min.x, 900.0f);
    EXPECT_EQ(+e.min.y, 900.0f);
    EXPECT_EQ(+e.max.x, -900.0f);
    EXPECT_EQ(+e.max.y, -900.0f);
    // Free curves and smoothed curves: every point inside.
    const std::vector<TVectorRecord> curve = {MakeRecord(11, 0, 0),  MakeRecord(25, 3, 8),  MakeRecord(25, 9, -4),
                                              MakeRecord(26, 12, 1), MakeRecord(17, -1, 0), MakeRecord(18, 2, 5),
                                              MakeRecord(18, 6, -6), MakeRecord(18, 8, 2),  MakeRecord(17, 9, 3)};
    Glyph(curve);
    e = GlyphFileExtent("G.TMP");
    for (const TVectorRecord& r : curve) {
        if (r.kind == 17) continue;  // handles only steer the tangents
        EXPECT_LE(+e.min.x, +r.x);
        EXPECT_LE(+e.min.y, +r.y);
        EXPECT_GE(+e.max.x, +r.x);
        EXPECT_GE(+e.max.y, +r.y);
    }
    // A half circle of radius 2 from (2, 0) over the top: up to y = 2.
    Glyph({MakeRecord(11, 2, 0), MakeRecord(13, 2, 0, f32(kPi))});
    e = GlyphFileExtent("G.TMP");
    EXPECT_NEAR(+e.max.y, 2.0f, 0.01f);
    EXPECT_NEAR(+e.min.x, -2.0f, 1e-4f);
    // Damaged arcs neither hang nor count.
    Glyph({MakeRecord(11, 0, 0), MakeRecord(13, 1, 0, std::nanf("")), MakeRecord(13, 1, 0, 1e30f), MakeRecord(10, 1, 1)});
    e = GlyphFileExtent("G.TMP");
    EXPECT_TRUE(std::isfinite(e.max.x));
    EXPECT_LE(+e.max.x, 3.0f);
}

TEST_F(GlyphExchangeTest, LeftEdge) {
    // The arc begins at (6, 0) with radius 1, so its centre is (5, 0) and half a turn ends at x =
    // 4. Kinds 14 and 15 offer no candidate, only the point of kind 16 that follows them does. The
    // list is 2.5, 6, 4, 5.
    Glyph({MakeRecord(11, 2.5f, 0), MakeRecord(10, 6, 0), MakeRecord(13, 1, 0, f32(kPi)), MakeRecord(14, 3, 3),
           MakeRecord(15, 4, 4), MakeRecord(16, 5, 5), MakeRecord(12, 9, 9)});
    const std::vector<f32> snaps = LeftEdgeSnapCandidates("G.TMP");
    ASSERT_EQ(snaps.size(), 4u);  // 11, 10, the arc's end, 16
    EXPECT_NEAR(snaps[2], 4.0f, 1e-5f);
    // 4.4 is 0.4 away from 4 and 0.6 away from 5.
    EXPECT_EQ(NearestSnapCandidate(snaps, 4.4f), snaps[2]);
    EXPECT_EQ(NearestSnapCandidate({1, 3}, 2.0f), 1.0f);  // the first of equal distances
    // Without candidates the position comes back unchanged.
    EXPECT_EQ(NearestSnapCandidate({}, 2.0f), 2.0f);
    // The shift is subtracted, making the given x the new zero: 2.5 becomes 1 and 6 becomes 4.5.
    ShiftGlyphFileX(1.5f, "G.TMP");
    const auto r = GxTestRecords(ReadAll(RunPath("G.TMP")));
    EXPECT_EQ(+r[0].x, 1.0f);
    EXPECT_EQ(+r[1].x, 4.5f);
    EXPECT_EQ(+r[2].x, 1.0f);  // an arc's radius stays
    EXPECT_EQ(+r[5].x, 3.5f);
    EXPECT_EQ(+r[6].x, 9.0f);  // not a point of the glyph
    EXPECT_EQ(AdvanceAfterLeftEdge(10, 1.5f), 8.5f);
    // 1 - 1.5 would be negative, and the advance stops at 0.
    EXPECT_EQ(AdvanceAfterLeftEdge(1, 1.5f), 0.0f);
}

TEST_F(GlyphExchangeTest, StoreRefusals) {
    Font(LetterFont());
    // StoreEditedGlyph gets neither font nor file as an argument. It works on TargetFont and on
    // the work file kGlyphWorkFile, so both are set up here.
    TargetFont.name = "T.QZE";
    TargetFont.state = 1;
    const std::string before = FontBytes();
    struct Case {
        std::vector<TVectorRecord> glyph;
        const char* box;
    };
    // A lone move draws nothing. The other two have one coordinate too far out, once to the right
    // and once downwards.
    const Case cases[] = {
        {{MakeRecord(11, 0, 0)}, "No data to work on"},
        {{MakeRecord(11, 0, 0), MakeRecord(10, 300.5f, 1)}, "glyph"},
        {{MakeRecord(11, 0, 0), MakeRecord(10, 1, -300.5f)}, "glyph"},
    };
    for (const Case& c : cases) {
        ClearBoxes();
        WriteAll(RunPath(kGlyphWorkFile), GxTestRecordBytes(c.glyph));
        EXPECT_FALSE(StoreEditedGlyph());
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].find(c.box), std::string::npos) << Boxes()[0];
        EXPECT_EQ(FontBytes(), before);
    }
    TargetFont.state = 255;
    ClearBoxes();
    EXPECT_FALSE(StoreEditedGlyph());
    ASSERT_EQ(Boxes().size(), 1u);
    // TargetFont is global and would otherwise carry state 255 into the tests that follow.
    ResetFontEditState();
}

}  // namespace
}  // namespace quor::test
