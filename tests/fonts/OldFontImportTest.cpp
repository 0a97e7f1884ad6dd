// Packed (.BIN) and record (.LZ1) fonts converted into .QZE fonts: the
// packed numbers, a hand-made packed font of every command, a record font
// written from Hershey strokes and read back by the glyph decoder, the
// question before a font is replaced, damaged files and fuzzing.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "fonts/FontEditorWorkspace.h"
#include "fonts/FontFixture.h"
#include "fonts/OldFontImportCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "support/FuzzMutation.h"

namespace quor::test {
namespace {

// ---- writers of the old formats ----

void PutPacked14(std::string& s, i32 units) {
    // Sign and magnitude, not two's complement: 13 bits of magnitude with the sign above them,
    // split into two 7-bit groups, high group first. For -1, v is 0x2001, which gives the bytes
    // 0x40 and 0x01.
    const i32 v = (units < 0 ? 0x2000 : 0) | (std::abs(units) & 0x1FFF);
    s += char((v >> 7) & 0x7F);
    s += char(v & 0x7F);
}
// Three 7-bit groups, high group first. A signed number gives up bit 0x40 of the first byte for
// its sign and keeps 20 bits of magnitude; an unsigned one uses all 21. Signed -16386 becomes 0x41
// 0x00 0x02: 16386 = 1 * 16384 + 2, with 0x40 added for the sign.
void PutPacked21(std::string& s, i32 v, bool isSigned) {
    const i32 m = isSigned ? std::abs(v) : v;
    s += char(((m >> 14) & (isSigned ? 0x3F : 0x7F)) | (isSigned && v < 0 ? 0x40 : 0));
    s += char((m >> 7) & 0x7F);
    s += char(m & 0x7F);
}
// Five bytes: the letter, x in bytes 1 and 2, y in bytes 3 and 4. The number test overwrites the
// operands at these positions.
std::string PackedPoint(char c, i32 x, i32 y) {
    std::string s(1, c);
    PutPacked14(s, x);
    PutPacked14(s, y);
    return s;
}
// Ten bytes: the letter and three numbers of three bytes. Start and sweep may be negative, the
// radius may not.
std::string PackedArc(i32 start, i32 sweep, i32 radius) {
    std::string s("W");
    PutPacked21(s, start, true);
    PutPacked21(s, sweep, true);
    PutPacked21(s, radius, false);
    return s;
}

// A packed font of glyph programs by source code; offsets may be forced.
std::string PackedFont(const std::map<int, std::string>& programs, const std::map<int, i32>& forced = {}) {
    std::string header(kPackedHeaderSize, '\0'), data;
    for (const auto& [code, program] : programs) {
        // The offset counts from the end of the header to the first program byte, behind the 0x80
        // put before it. The first program thus has offset 1, which keeps it apart from the 0 of
        // an empty table entry.
        const i32 off = i32(data.size()) + 1;  // offsets of 0 mean no glyph
        data += '\x80';
        data += program;
        std::memcpy(&header[std::size_t(kPackedOffsetTable + 4 * code)], &off, 4);
    }
    // Written last, so a forced offset replaces the real one or adds an entry for a code that has
    // no program.
    for (const auto& [code, off] : forced) std::memcpy(&header[std::size_t(kPackedOffsetTable + 4 * code)], &off, 4);
    return header + data;
}

struct Lz1Glyph {
    int code;
    std::vector<TVectorRecord> records;
};
// A glyph count of four bytes, one 20-byte entry for each glyph, then all records in a row. An
// entry holds the code at 0, the number of its first record at 4 and its record count at 12.
// Record numbers start at 1, so glyphs of 3 and 2 records get 1 and 4.
std::string Lz1Font(const std::vector<Lz1Glyph>& glyphs) {
    std::string s(4 + 20 * glyphs.size(), '\0'), recs;
    const i32 n = i32(glyphs.size());
    std::memcpy(&s[0], &n, 4);
    i32 index = 1;
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
        const i32 count = i32(glyphs[k].records.size());
        s[4 + 20 * k] = char(glyphs[k].code);
        std::memcpy(&s[4 + 20 * k + 4], &index, 4);
        std::memcpy(&s[4 + 20 * k + 12], &count, 4);
        recs.append(reinterpret_cast<const char*>(glyphs[k].records.data()), glyphs[k].records.size() * sizeof(TVectorRecord));
        index += count;
    }
    return s + recs;
}

// The strokes of the Hershey simplex font for the codes 33..126, in font
// units (cap height about 10), as move and line records.
std::vector<Lz1Glyph> HersheyGlyphs() {
    std::ifstream in("/usr/share/hershey-fonts/futural.jhf");
    std::stringstream all;
    all << in.rdbuf();
    std::string text;
    // Long glyphs wrap over several lines in the file, so the line breaks are removed and the
    // glyphs found by their pair counts alone. A file that cannot be read leaves the text empty
    // and the result without glyphs.
    for (char c : all.str())
        if (c != '\n' && c != '\r') text += c;
    std::vector<Lz1Glyph> out;
    std::size_t at = 0;
    for (int code = 32; code <= 126 && at + 8 <= text.size(); ++code) {
        // A glyph starts with five characters of number and three of pair count, followed by two
        // characters for each pair. The count includes the pair with the side bounds.
        const int pairs = std::atoi(text.substr(at + 5, 3).c_str());
        const std::string v = text.substr(at + 8, std::size_t(2 * pairs));
        at += 8 + std::size_t(2 * pairs);
        // The space is left out only after the position has moved past it; otherwise every later
        // glyph would be read from the wrong place.
        if (code == 32) continue;
        Lz1Glyph g{code, {}};
        // The first pair holds the left and right bounds as distances from 'R', so the strokes
        // start at pair 1.
        const int left = v[0] - 'R';
        bool up = true;
        for (int p = 1; p < pairs; ++p) {
            // The pair " R" lifts the pen and has no position; the next point then becomes a move
            // (11) instead of a line (10).
            if (v[std::size_t(2 * p)] == ' ' && v[std::size_t(2 * p + 1)] == 'R') {
                up = true;
                continue;
            }
            // x is counted from the left bound. y grows downwards in the file and is turned round
            // about the baseline at 9: the letter '[' (9) gives 0 and 'F' (-12) gives (9 + 12) *
            // 0.4 = 8.4.
            const double x = (v[std::size_t(2 * p)] - 'R' - left) * 0.4, y = (9 - (v[std::size_t(2 * p + 1)] - 'R')) * 0.4;
            g.records.push_back(MakeRecord(up ? 11 : 10, f32(x), f32(y), 0.0f));
            up = false;
        }
        out.push_back(g);
    }
    return out;
}

class OldFontImportTest : public FontTest {
protected:
    // Frees the cache first, so a font that was just converted again under the same name is read
    // from disk. The font stays loaded afterwards, and the GlyphAdvance and GlyphPresent calls
    // that follow in the tests refer to it.
    std::vector<TVectorRecord> Glyph(const std::string& font, int code) {
        FreeFontCache();
        LoadFont(font);
        TGlyphPlacement p{};
        p.scale = 1;
        p.widthFactor = 1;
        p.code = u16(code);
        return DecodeToRecords(p);
    }
    // Counts boxes, not occurrences: a box that holds the text twice counts once.
    int BoxesWith(const std::string& part) {
        int n = 0;
        for (const std::string& b : Boxes()) n += b.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
};

// ---- packed numbers ----

TEST_F(OldFontImportTest, PackedNumbers) {
    // Bit 0x40 of the first byte is the sign and its low six bits are the upper part of the
    // magnitude: 0x60 0x00 is -(0x20 * 128) = -4096. The top bit of both bytes is ignored, so 0xC0
    // 0x81 reads like 0x40 0x01.
    struct Case {
        u8 b1, b2;
        i32 units;
    } const cases[] = {{0x40, 0x01, -1}, {0x1F, 0x7F, 4095}, {0x60, 0x00, -4096}, {0x00, 0x00, 0}, {0x3F, 0x7F, 8191}, {0xC0, 0x81, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(PackedCoordinate(c.b1, c.b2), c.units) << int(c.b1) << " " << int(c.b2);
        // In x and in y of a point.
        std::string p = PackedPoint('M', 0, 0);
        p[1] = char(c.b1), p[2] = char(c.b2), p[3] = char(c.b1), p[4] = char(c.b2);
        const TPackedGlyph g = DecodePackedProgram(reinterpret_cast<const u8*>(p.data()), int(p.size()));
        ASSERT_EQ(g.records.size(), 1u);
        // The scale is written out here instead of using kPackedUnit, so a change to the constant
        // shows up.
        EXPECT_NEAR(+g.records[0].x, c.units * 0.0016658065, 1e-6);
        EXPECT_NEAR(+g.records[0].y, c.units * 0.0016658065, 1e-6);
    }
    const u8 negative[] = {0x41, 0x00, 0x02}, positive[] = {0x01, 0x00, 0x02}, full[] = {0x7F, 0x7F, 0x7F};
    // The same three bytes read both ways: signed, 0x41 is a minus sign and a 1; unsigned, it is
    // 65.
    EXPECT_EQ(PackedSigned21(negative), -(16384 + 2));
    EXPECT_EQ(PackedSigned21(positive), 16384 + 2);
    EXPECT_EQ(PackedUnsigned21(negative), 65 * 16384 + 2);
    EXPECT_EQ(PackedUnsigned21(full), (1 << 21) - 1);
    EXPECT_EQ(PackedSigned21(full), -((1 << 20) - 1));
}

TEST_F(OldFontImportTest, PackedProgramCommands) {
    // Move, line, arc, a no-op, an unknown letter, a high byte, end at x 2000.
    const std::string prog = PackedPoint('M', 600, 0) + PackedPoint('D', 1200, 6000) + "N" + "Q" + "\x90" +
                             PackedArc(-1000, 261015, 1200) + PackedPoint('E', 2000, 0) + PackedPoint('D', 9, 9);
    const TPackedGlyph g = DecodePackedProgram(reinterpret_cast<const u8*>(prog.data()), int(prog.size()));
    // The point, line and arc give records; "N", "Q" and the high byte give none. The last "D"
    // stands behind the "E" that ends the glyph and must not appear.
    ASSERT_EQ(g.records.size(), 3u);
    // The unary plus gives the macro a temporary value, so it binds no reference to a field of the
    // record.
    EXPECT_EQ(+g.records[0].kind, 11);
    EXPECT_EQ(+g.records[1].kind, 10);
    EXPECT_NEAR(+g.records[1].y, 6000 * kPackedUnit, 1e-5);
    EXPECT_EQ(+g.records[2].kind, 13);
    // An arc record carries the radius in x, the start angle in y and the sweep in value, each
    // with its own unit. A sweep of 261015 is a quarter turn.
    EXPECT_NEAR(+g.records[2].x, 1200 * kPackedRadiusUnit, 1e-6);
    EXPECT_NEAR(+g.records[2].y, -1000 * kPackedAngleUnit, 1e-7);
    EXPECT_NEAR(+g.records[2].value, M_PI / 2, 1e-4);
    EXPECT_NEAR(g.endX, 2000 * kPackedUnit, 1e-6);
    // The no-op and the high byte are passed over silently; the letter without a meaning is the
    // one reported.
    EXPECT_EQ(g.unknown, std::vector<u8>{'Q'});
    // A negative end position counts as 0; operands cut by the data end the glyph.
    const std::string neg = PackedPoint('E', -5, 0), cut = PackedPoint('D', 1, 1) + "W\x01\x02";
    EXPECT_EQ(DecodePackedProgram(reinterpret_cast<const u8*>(neg.data()), int(neg.size())).endX, 0.0);
    // The "W" has two of its nine operand bytes, so the line before it is the only record.
    EXPECT_EQ(DecodePackedProgram(reinterpret_cast<const u8*>(cut.data()), int(cut.size())).records.size(), 1u);
}

// ---- packed fonts ----

const std::map<int, std::string>& PackedSeed() {
    // One program for each case the converter must tell apart: a space with just an end position,
    // a plain outline, an empty glyph, an arc (522030 is a half turn), an unknown letter, a code
    // the converter skips, and code 1 for the short variant.
    static const std::map<int, std::string> programs = {
        {32, PackedPoint('E', 1500, 0)},
        {'A', PackedPoint('M', 600, 0) + PackedPoint('D', 1200, 6000) + PackedPoint('D', 1800, 0) + "N" + PackedPoint('E', 1900, 0)},
        {'B', PackedPoint('E', 300, 0)},
        {'C', PackedPoint('M', 1000, 0) + PackedArc(0, 522030, 600) + PackedPoint('E', 0, 0)},
        {'W', PackedPoint('M', 0, 0) + "Z" + PackedPoint('D', 100, 100) + PackedPoint('E', 0, 0)},
        {'"', PackedPoint('M', 0, 0) + PackedPoint('D', 100, 100) + PackedPoint('E', 0, 0)},
        {1, PackedPoint('M', 0, 0) + PackedPoint('D', 300, 300) + PackedPoint('E', 0, 0)},
    };
    return programs;
}

TEST_F(OldFontImportTest, PackedFontConverts) {
    // 'D' points past the file end, 'E' runs past it.
    std::string bin = PackedFont(PackedSeed(), {{'D', 1 << 28}});
    // Taken before the append below, so that the offset of 'E' points exactly at the "D" added
    // there. That line command has one of its four operand bytes.
    const i32 tail = i32(bin.size()) - kPackedHeaderSize;
    std::memcpy(&bin[std::size_t(kPackedOffsetTable + 4 * 'E')], &tail, 4);
    bin += "D\x01";
    WriteAll(RunPath("OLDPACK.BIN"), bin);
    std::string source = "OLDPACK.BIN";
    ASSERT_TRUE(ConvertPackedFont(source, false));
    // The converter writes the name of the new font back into its argument, so source must name
    // the .BIN file again before the second conversion.
    EXPECT_EQ(source, FullPathName("OLDPACK.QZE"));
    EXPECT_TRUE(Boxes().empty());

    const auto a = Glyph("OLDPACK", 'A');
    ASSERT_EQ(a.size(), 3u);
    EXPECT_NEAR(+a[0].x, 0, 1e-5);  // moved to start at 0
    EXPECT_NEAR(+a[1].x, 600 * kPackedUnit, 1e-5);
    EXPECT_NEAR(+a[2].x, 1200 * kPackedUnit, 1e-5);
    // The width comes from the outline, not from the end position: x runs from 600 to 1800, so the
    // advance is 1200 units although "E" says 1900.
    EXPECT_NEAR(GlyphAdvance('A'), 1200 * kPackedUnit, 0.006);
    // The space takes the "E" position, a glyph of only "E" is empty with width 0.
    EXPECT_NEAR(GlyphAdvance(32), 1500 * kPackedUnit, 0.006);
    EXPECT_TRUE(Glyph("OLDPACK", 'B').empty());
    EXPECT_EQ(GlyphAdvance('B'), 0.0f);
    // The arc: half a circle of radius 600 units from (1000, 0) to the left, moved by its leftmost point.
    const auto c = Glyph("OLDPACK", 'C');
    ASSERT_GT(c.size(), 4u);
    EXPECT_NEAR(GlyphAdvance('C'), 2 * 600 * kPackedRadiusUnit, 0.02);
    // The unknown letter is skipped, the glyph goes on.
    EXPECT_EQ(Glyph("OLDPACK", 'W').size(), 2u);
    // Skipped codes, offsets past the end and programs cut by the end give no glyph.
    for (int code : {int('"'), int('D'), int('E'), int('Z')}) EXPECT_TRUE(Glyph("OLDPACK", code).empty()) << code;
    // Short variant: source codes 0..31 into 32..63, nothing above.
    source = "OLDPACK.BIN";
    ASSERT_TRUE(ConvertPackedFont(source, true));
    // Source code 1 lands at 1 + 32 = 33 with its move and its line.
    EXPECT_EQ(Glyph("OLDPACK", 33).size(), 2u);
    EXPECT_TRUE(Glyph("OLDPACK", 'A').empty());
    EXPECT_FALSE(GlyphPresent('A'));
}

TEST_F(OldFontImportTest, ExistingFontIsReplacedOnlyAfterAYes) {
    WriteAll(RunPath("OLDPACK.BIN"), PackedFont(PackedSeed()));
    // Not a font at all, so a changed byte is enough to show that the file was touched.
    WriteAll(RunPath("OLDPACK.QZE"), "the old font");
    std::string source = "OLDPACK.BIN";
    AnswerNo();
    EXPECT_FALSE(ConvertPackedFont(source, false));
    EXPECT_EQ(ReadAll(RunPath("OLDPACK.QZE")), "the old font");
    ASSERT_EQ(BoxesWith("OLDPACK.QZE"), 1);
    // A conversion that cannot write keeps the old font and leaves no temporary file.
    AnswerYes();
    // A directory with the name of the temporary file blocks the writing, which makes the
    // conversion fail after the question was answered with yes.
    std::filesystem::create_directory(RunPath("OLDPACK.QZE.part"));
    EXPECT_FALSE(ConvertPackedFont(source, false));
    EXPECT_EQ(ReadAll(RunPath("OLDPACK.QZE")), "the old font");
    std::filesystem::remove(RunPath("OLDPACK.QZE.part"));
    // The failed conversion may leave its error set; it is cleared so that the retry does not
    // start with it. source was not set again, so the failure must have left it naming the .BIN
    // file.
    CamError = 0;
    EXPECT_TRUE(ConvertPackedFont(source, false));
    EXPECT_GT(ReadAll(RunPath("OLDPACK.QZE")).size(), std::size_t(kQzeHeaderSize));
    EXPECT_FALSE(Exists(RunPath("OLDPACK.QZE.part")));
    // The record converter asks the same way.
    WriteAll(RunPath("OLDREC.LZ1"), Lz1Font({}));
    WriteAll(RunPath("OLDREC.QZE"), "kept");
    AnswerNo();
    source = "OLDREC.LZ1";
    EXPECT_FALSE(ConvertLz1Font(source));
    EXPECT_EQ(ReadAll(RunPath("OLDREC.QZE")), "kept");
}

// ---- record fonts ----

TEST_F(OldFontImportTest, HersheyRecordFontRoundTrips) {
    const std::vector<Lz1Glyph> glyphs = HersheyGlyphs();
    // Codes 33 to 126 are 94 glyphs. This also stops the test when the stroke file could not be
    // read.
    ASSERT_EQ(glyphs.size(), 94u);
    WriteAll(RunPath("HERSHEY.LZ1"), Lz1Font(glyphs));
    std::string source = "HERSHEY.LZ1";
    ASSERT_TRUE(ConvertLz1Font(source));
    // This converter hands back the bare font name, where the packed one gives a full path with
    // extension.
    EXPECT_EQ(source, "HERSHEY");
    EXPECT_EQ(TargetFont.state, 1);
    EXPECT_TRUE(Boxes().empty());
    for (const Lz1Glyph& g : glyphs) {
        const auto got = Glyph("HERSHEY", g.code);
        ASSERT_EQ(got.size(), g.records.size()) << g.code;
        double maxX = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(+got[k].kind, +g.records[k].kind) << g.code;
            EXPECT_NEAR(+got[k].x, +g.records[k].x, 0.005) << g.code;
            EXPECT_NEAR(+got[k].y, +g.records[k].y, 0.005) << g.code;
            maxX = std::max(maxX, double(g.records[k].x));
        }
        // Record outlines keep their x, as checked above, so the advance is the largest x of the
        // source records and not the width between the outermost points.
        EXPECT_NEAR(GlyphAdvance(g.code), maxX, 0.006) << g.code;
    }
    // The source has no entry for the space, which gets a fixed advance of 3.
    EXPECT_FLOAT_EQ(GlyphAdvance(32), 3.0f);
    EXPECT_FALSE(GlyphPresent(200));
}

TEST_F(OldFontImportTest, RecordKindsAndDamagedDirectories) {
    // Smooth-curve records become the decoder's kinds; a kind-20 record is reported once and dropped.
    std::vector<TVectorRecord> a = {MakeRecord(11, 0, 0, 0), MakeRecord(20, 1, 1, 0), MakeRecord(10, 4, 8, 0),
                                    MakeRecord(15, 4, 8, 0), MakeRecord(14, 6, 4, 0), MakeRecord(14, 8, 0, 0),
                                    MakeRecord(15, 8, 0, 0)};
    WriteAll(RunPath("KINDS.LZ1"), Lz1Font({{'A', a}, {'B', {MakeRecord(11, 0, 0, 0), MakeRecord(10, 2, 0, 0)}}}));
    TLz1Directory dir;
    ASSERT_EQ(ReadLz1Directory("KINDS.LZ1", dir), 0);
    ASSERT_TRUE(ReadLz1Glyph("KINDS.LZ1", dir, "GLYPHA.TMP", 'A'));
    const std::string bytes = ReadAll(RunPath("GLYPHA.TMP"));
    // Seven records went in and the one of kind 20 is gone.
    ASSERT_EQ(bytes.size(), 6 * sizeof(TVectorRecord));
    // Kind 15 turns into 17 and kind 14 into 18; moves and lines keep their numbers.
    const u8 kinds[] = {11, 10, 17, 18, 18, 17};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(u8(bytes[std::size_t(k) * sizeof(TVectorRecord)]), kinds[k]);
    EXPECT_EQ(Boxes().size(), 1u);
    ClearBoxes();
    std::string source = "KINDS.LZ1";
    ASSERT_TRUE(ConvertLz1Font(source));
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(GlyphPresent('A'));
    EXPECT_NEAR(GlyphAdvance('A'), 8.0, 0.01);
    EXPECT_NEAR(GlyphAdvance('B'), 2.0, 0.01);

    // Directories that do not fit the file are refused with message 58 and change nothing.
    const std::string good = Lz1Font({{'A', a}});
    // Overwrites four bytes in a copy of the good file. With one glyph, position 0 is the glyph
    // count, 8 the number of its first record and 16 its record count.
    auto withI32 = [&](std::size_t at, i32 v) {
        std::string s = good;
        std::memcpy(&s[at], &v, 4);
        return s;
    };
    // The counts must fit the file: 257 entries would need 4 + 20 * 257 = 5144 bytes, and the file
    // cut to 10 bytes lacks most of its single entry, which ends at byte 24.
    const std::string refused[] = {withI32(0, 1000000000), withI32(0, 257), withI32(0, -1), good.substr(0, 10)};
    for (const std::string& bad : refused) {
        WriteAll(RunPath("BAD.LZ1"), bad);
        WriteAll(RunPath("BAD.QZE"), "old");
        ClearBoxes();
        source = "BAD.LZ1";
        EXPECT_FALSE(ConvertLz1Font(source));
        EXPECT_EQ(ReadAll(RunPath("BAD.QZE")), "old");
        EXPECT_EQ(BoxesWith(MessageText(58, -39)), 1);
    }
    // Entries whose records lie outside the file: reported with the code, the rest converts.
    const std::string entries[] = {withI32(8, 1000000000), withI32(16, 1000000000), withI32(8, 0), withI32(8, -7),
                                   withI32(16, 8)};
    for (const std::string& bad : entries) {
        WriteAll(RunPath("BAD.LZ1"), bad);
        ClearBoxes();
        // A bad entry does not fail the directory: the result is still 0, the entry is left out
        // and the box names code 65, the 'A'. A first record of 0 is outside because numbering
        // starts at 1, and a count of 8 is one more than the file holds.
        ASSERT_EQ(ReadLz1Directory("BAD.LZ1", dir), 0);
        EXPECT_TRUE(dir.entries.empty());
        EXPECT_EQ(BoxesWith("65"), 1);
    }
    // A missing file gives a font without glyphs.
    EXPECT_EQ(ReadLz1Directory("MISSING.LZ1", dir), 1);
    EXPECT_TRUE(dir.entries.empty());
}

// ---- fuzzing ----

TEST_F(OldFontImportTest, DamagedFilesAreSafe) {
    const std::string seeds[] = {PackedFont(PackedSeed()), Lz1Font(HersheyGlyphs())};
    const int runs = FuzzCases("QUOR_FUZZ_RUNS", 40);
    // The fixed seed repeats the same random numbers in every run, so a failing case can be found
    // again.
    std::mt19937 rng(170);
    // Checked between cases, so a slow machine does fewer of them and the last one may run past
    // the limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int r = 0; r < runs && std::chrono::steady_clock::now() < deadline; ++r) {
        const bool packed = r % 2 == 0;
        std::string bytes = seeds[packed ? 0 : 1];
        for (int m = 0, n = 1 + int(rng() % 3); m < n; ++m) bytes = MutateOutsideBytes(bytes, rng, packed ? 1 : 13);
        WriteAll(RunPath(packed ? "FUZZ.BIN" : "FUZZ.LZ1"), bytes);
        std::string source = packed ? "FUZZ.BIN" : "FUZZ.LZ1";
        ClearBoxes();
        // Even runs are packed fonts, and every second one of those (0, 4, 8) takes the short
        // variant. Refusing the file is as good a result as converting it.
        const bool ok = packed ? ConvertPackedFont(source, r % 4 == 0) : ConvertLz1Font(source);
        if (ok) {
            FreeFontCache();
            LoadFont("FUZZ");
            // No values are compared: a font that was accepted must also go through the decoder
            // for all its glyphs without bringing the program down.
            for (int c = 32; c <= 255; ++c)
                if (GlyphPresent(c)) {
                    TGlyphPlacement p{};
                    p.scale = 1;
                    p.widthFactor = 1;
                    p.code = u16(c);
                    DecodeGlyph(p);
                }
        }
        // An error from one damaged file must not carry over into the next case.
        CamError = 0;
    }
}

}  // namespace
}  // namespace quor::test
