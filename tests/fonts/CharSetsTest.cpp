// Character sets: the fixed-point numbers, the exported bytes of a small
// drawing and its way back, the split into numbered files, the conversion
// into a font read back by the glyph decoder, and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fonts/CharSets.h"
#include "fonts/FontFixture.h"
#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"
#include "foundation/files/FileChannels.h"
#include "foundation/geometry/CurveFlattening.h"

namespace quor::test {
namespace {

// Op records written by hand, byte by byte as the format lays them out.
struct ZeiOps {
    // The op bytes so far. Each builder appends one whole record and returns the object, so a
    // drawing reads as a chain ending in .b. A record begins and ends with its own length byte.
    std::vector<u8> b;
    // Writes one number as a little-endian 16-bit integer at `at` and `at + 1`, with the
    // hundredths byte at `hAt`. The two places are separate because some records keep the
    // hundredths before the integer. A negative number has 100 added to its hundredths: -0.29 is
    // integer 0, hundredths 129.
    static void Num(std::vector<u8>& r, int at, int hAt, u16 integer, u8 h) {
        r[std::size_t(at)] = u8(integer & 0xFF);
        r[std::size_t(at + 1)] = u8(integer >> 8);
        r[std::size_t(hAt)] = h;
    }
    // Op 2 takes x and y as absolute, op 1 as relative to the current point: after (4, 0), op 1
    // with (0, 4) leads to (4, 4). Kind 'A' moves, 'E' draws a line.
    ZeiOps& Point(u8 op, char kind, u16 xi, u8 xh, u16 yi, u8 yh) {
        std::vector<u8> r(10, 0);
        r[0] = 10;
        r[1] = op;
        Num(r, 2, 4, xi, xh);
        r[5] = u8(kind);
        Num(r, 6, 8, yi, yh);
        r[9] = 10;
        b.insert(b.end(), r.begin(), r.end());
        return *this;
    }
    // Radius, start angle and sweep, the angles in degrees. The arc starts at the current point,
    // so its centre follows from radius and start angle. The start angle is the one number here
    // whose hundredths (byte 5) come before its integer (bytes 6 and 7).
    ZeiOps& Arc(u16 ri, u8 rh, u16 si, u8 sh, u16 wi, u8 wh) {
        std::vector<u8> r(13, 0);
        r[0] = 13;
        r[1] = 3;
        Num(r, 2, 4, ri, rh);
        Num(r, 6, 5, si, sh);
        Num(r, 8, 10, wi, wh);
        r[11] = 101;
        r[12] = 13;
        b.insert(b.end(), r.begin(), r.end());
        return *this;
    }
    // The offsets from the current point, not a position. As in Arc, the second number has its
    // hundredths first, in byte 5.
    ZeiOps& Point3D(u16 xi, u8 xh, u16 yi, u8 yh, u16 zi, u8 zh) {
        std::vector<u8> r(12, 0);
        r[0] = 12;
        r[1] = 101;
        Num(r, 2, 4, xi, xh);
        Num(r, 6, 5, yi, yh);
        Num(r, 8, 10, zi, zh);
        r[11] = 12;
        b.insert(b.end(), r.begin(), r.end());
        return *this;
    }
    // Points between CurveOn and CurveOff are the points of one curve and no longer lines of their
    // own. The point current before CurveOn counts as the curve's first.
    ZeiOps& CurveOn() {
        b.insert(b.end(), {6, 26, 10, 0, 2, 6});
        return *this;
    }
    ZeiOps& CurveOff() {
        b.insert(b.end(), {3, 27, 3});
        return *this;
    }
    // A circle about the current point, so a Point to the centre has to come before it.
    ZeiOps& Circle(u16 ri, u8 rh) {
        b.insert(b.end(), {6, 21, u8(ri & 0xFF), u8(ri >> 8), rh, 6});
        return *this;
    }
    // Appends bytes as given; the caller supplies both length bytes and may make them wrong on
    // purpose.
    ZeiOps& Raw(std::initializer_list<u8> bytes) {
        b.insert(b.end(), bytes);
        return *this;
    }
};

// A file image with the given slots (slot number, ops, width).
struct ZeiSlot {
    // From 0 to 100. The list handed to ZeiFile must be in ascending order of this number.
    int slot;
    std::vector<u8> ops;
    u16 widthInt = 0;
    u8 widthHundredths = 0;
};
// Builds 21 header bytes, a table of 101 entries of 6 bytes and then the op area: 21 + 6 * 101 =
// 627. Bytes 1 to 3 of an entry hold the width, hundredths first, and bytes 4 and 5 the slot's
// start within the op area. `next` advances only on a match, so a slot that is out of order or
// repeated is left out together with those after it.
std::string ZeiFile(const std::vector<ZeiSlot>& slots) {
    std::vector<u8> f(627, 0);
    f[0] = 20;
    std::memcpy(f.data() + 1, "ubu 86            20", 20);
    std::vector<u8> area;
    std::vector<u16> start(101, 0);
    std::size_t next = 0;
    for (int s = 0; s <= 100; ++s) {
        // A slot has no length of its own: it ends where the next one starts. Empty slots
        // therefore get a start too, equal to their successor's. With 20 bytes in slot 0 alone,
        // the starts are 0, 20, 20 and so on. Starts are 16 bits wide, so they wrap once the area
        // passes 65535 bytes.
        start[std::size_t(s)] = u16(area.size());
        if (next < slots.size() && slots[next].slot == s) {
            area.insert(area.end(), slots[next].ops.begin(), slots[next].ops.end());
            f[std::size_t(21 + 6 * s + 1)] = slots[next].widthHundredths;
            f[std::size_t(21 + 6 * s + 2)] = u8(slots[next].widthInt & 0xFF);
            f[std::size_t(21 + 6 * s + 3)] = u8(slots[next].widthInt >> 8);
            ++next;
        }
    }
    for (int s = 0; s <= 100; ++s) {
        f[std::size_t(21 + 6 * s + 4)] = u8(start[std::size_t(s)] & 0xFF);
        f[std::size_t(21 + 6 * s + 5)] = u8(start[std::size_t(s)] >> 8);
    }
    f.insert(f.end(), area.begin(), area.end());
    f.push_back(0);
    return std::string(f.begin(), f.end());
}

class CharSetTest : public FontTest {
protected:
    // The loaded set is global state; without this it would still be there for the next test.
    void TearDown() override {
        FreeCharSet();
        FontTest::TearDown();
    }
    // Decodes a slot of the loaded set with the identity transform.
    std::vector<TVectorRecord> DecodeSlot(int slot, bool* whole = nullptr, int perSpan = 4) {
        i32 ch = 0;
        OpenChannel("SLOT.TMP", 2, ch, 2);
        EXPECT_NE(ch, 0);
        // Offsets 0 and scales 1 keep the coordinates as stored. `perSpan` is the number of points
        // a curve gets between two of its inner points.
        const bool ok = DecodeCharSetSlot(ch, slot, false, 0, 0, 1, 1, 0, 0, 0, perSpan, false);
        if (whole) *whole = ok;
        CloseChannel(ch);
        return ReadRecords("SLOT.TMP");
    }
    // The division drops an incomplete record at the end of the file, and an empty file gives an
    // empty vector.
    std::vector<TVectorRecord> ReadRecords(const std::string& name) {
        const std::string bytes = ReadAll(RunPath(name));
        std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
        if (!out.empty()) std::memcpy(static_cast<void*>(out.data()), bytes.data(), out.size() * sizeof(TVectorRecord));
        return out;
    }
    void WriteVectors(const std::string& name, const std::vector<TVectorRecord>& r) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord)));
    }
};

// The default tolerance is half a hundredth, the largest error that rounding to the format's
// hundredths can bring. The unary plus hands gtest a copy of the field instead of a reference into
// the record.
void ExpectRecord(const TVectorRecord& r, int kind, double x, double y, double tol = 0.005) {
    EXPECT_EQ(+r.kind, kind);
    EXPECT_NEAR(+r.x, x, tol);
    EXPECT_NEAR(+r.y, y, tol);
}

TEST(CharSetNumbers, FixedPointRoundsToTheNearestHundredth) {
    struct Case {
        double value;
        u16 integer;
        u8 hundredths;
    };
    // Each row guards one rule. 0.29 * 100 is just below 29 in binary, so cutting off would give
    // 28. 1.999 rounds to 200 hundredths and must carry into the integer as 2 and 0. -0.01 keeps
    // its sign although its integer is 0. 70000 is held at the largest value, 65535.99, and NaN
    // becomes 0.
    const Case cases[] = {
        {0.29, 0, 29}, {-0.29, 0, 129}, {100.5, 100, 50}, {-0.01, 0, 101}, {65535.99, 65535, 99},
        {1.999, 2, 0}, {-1.995, 2, 100}, {0.0, 0, 0}, {70000.0, 65535, 99}, {NAN, 0, 0},
    };
    for (const Case& c : cases) {
        // Both outputs start at 1, so an expected 0 must really have been written.
        u16 i = 1;
        u8 h = 1;
        CharSetFixed(c.value, false, i, h);
        EXPECT_EQ(i, c.integer) << c.value;
        EXPECT_EQ(+h, +c.hundredths) << c.value;
        // NaN and 70000 are left out, since neither can come back as itself.
        if (std::isfinite(c.value) && std::fabs(c.value) < 65536) {
            EXPECT_NEAR(CharSetSigned(i, h), c.value, 0.005);
        }
    }
    // The unsigned form has no sign byte rule.
    u16 i = 0;
    u8 h = 0;
    // The magnitude alone is kept: 25 hundredths, where the signed form would give 125.
    CharSetFixed(-3.25, true, i, h);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(+h, 25);
}

TEST_F(CharSetTest, ExportedDrawingHasTheseBytesAndDecodesBack) {
    const float kHalfPi = 1.5707964f;
    // Arc records hold radius, start angle and sweep in radians, while the file holds degrees:
    // -pi/2 has to come out as integer 90 with hundredths 100.
    WriteVectors("DRAW.TMP", {
                                 MakeRecord(11, 1, 2),
                                 MakeRecord(10, 5.29f, -0.29f),
                                 MakeRecord(13, 2, -kHalfPi, kHalfPi),   // from (5.29, -0.29) about (5.29, 1.71)
                                 MakeRecord(17, 8, 2),                   // the curve's opening handle
                                 MakeRecord(18, 9, 3),
                                 MakeRecord(18, 10, 3),
                                 MakeRecord(18, 11, 2),
                                 MakeRecord(17, 12, 1),                  // closing handle
                                 MakeRecord(12, 7.5f, 1.71f, -1.5f),     // a 3D point
                             });
    int number = 1;
    // Starts at the failing value, so the encoder has to clear it.
    bool error = true;
    EncodeVectorFileToCharSets("DRAW.TMP", "SETNAME", number, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(number, 1);
    ASSERT_TRUE(Exists(RunPath("SETNAM01.ZEI"))) << "six characters of the name, two digits";
    const std::string file = ReadAll(RunPath("SETNAM01.ZEI"));

    const std::vector<u8> ops = ZeiOps()
                                    .Point(2, 'A', 1, 0, 2, 0)
                                    .Point(2, 'E', 5, 29, 0, 129)
                                    .Arc(2, 0, 90, 100, 90, 0)
                                    .CurveOn()
                                    .Point(2, 'E', 8, 0, 2, 0)
                                    .Point(2, 'E', 9, 0, 3, 0)
                                    .Point(2, 'E', 10, 0, 3, 0)
                                    .Point(2, 'E', 11, 0, 2, 0)
                                    .Point(2, 'E', 12, 0, 1, 0)
                                    .CurveOff()
                                    // From the arc's end (7.29, 1.71, 0): dx 0.21, dy 0, dz -1.5.
                                    .Point3D(0, 21, 0, 0, 1, 150)
                                    .b;
    // An exported drawing goes into slot 33; the other slots stay empty and the widths 0.
    const std::string expected = ZeiFile({{33, ops}});
    ASSERT_EQ(file.size(), expected.size());
    EXPECT_EQ(file, expected);

    LoadCharSetFile("SETNAM01.ZEI");
    EXPECT_TRUE(CharSetHasSlot(33));
    EXPECT_FALSE(CharSetHasSlot(32));
    EXPECT_FALSE(CharSetHasSlot(34));
    bool whole = false;
    const auto r = DecodeSlot(33, &whole);
    EXPECT_TRUE(whole);
    ASSERT_GE(r.size(), 6u);
    ExpectRecord(r[0], 11, 1, 2);
    ExpectRecord(r[1], 10, 5.29, -0.29);
    // The arc with its negative start angle ends at (7.29, 1.71) and keeps
    // its distance from the centre.
    std::size_t i = 2;
    // Walks the flattened arc up to its end point. The distance check proves the radius and
    // centre, and the bound on y proves the direction: the quarter circle from (5.29, -0.29) to
    // (7.29, 1.71) stays below its centre's height, whereas the long way round would rise above
    // it.
    while (i < r.size() && !(std::fabs(r[i].x - 7.29) < 0.005 && std::fabs(r[i].y - 1.71) < 0.005)) {
        EXPECT_NEAR(std::hypot(r[i].x - 5.29, r[i].y - 1.71), 2.0, 0.005) << i;
        EXPECT_LE(+r[i].y, 1.715f);
        ++i;
    }
    ASSERT_LT(i, r.size()) << "the arc's end point";
    // The curve runs through (9, 3) and (10, 3) and ends at (11, 2).
    bool through9 = false, through10 = false;
    for (; i < r.size() && r[i].kind == 10; ++i) {
        through9 |= std::fabs(r[i].x - 9) < 0.005 && std::fabs(r[i].y - 3) < 0.005;
        through10 |= std::fabs(r[i].x - 10) < 0.005 && std::fabs(r[i].y - 3) < 0.005;
    }
    EXPECT_TRUE(through9);
    EXPECT_TRUE(through10);
    // Just one record may follow the curve's lines, the 3D point. This also makes r[i] valid
    // below.
    ASSERT_EQ(i + 1, r.size());
    ExpectRecord(r[i - 1], 10, 11, 2);
    EXPECT_EQ(+r[i].kind, 12);
    EXPECT_NEAR(+r[i].x, 11.0 + 0.21, 0.005) << "relative to where the curve left the pen";
    EXPECT_NEAR(+r[i].value, -1.5, 0.005);
}

TEST_F(CharSetTest, LargeDrawingGoesOnInTheNextFileFromTheLastPoint) {
    std::vector<TVectorRecord> v{MakeRecord(11, 0, 0)};
    // Points k = 1 to 4600 run along rows of 100, so the last is (0, 46) and each coordinate stays
    // small enough to be stored exactly.
    for (int k = 1; k <= 4600; ++k) v.push_back(MakeRecord(10, f32(k % 100), f32(k / 100)));
    WriteVectors("BIG.TMP", v);
    int number = 1;
    bool error = true;
    EncodeVectorFileToCharSets("BIG.TMP", "BIG", number, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(number, 2);
    LoadCharSetFile("BIG01.ZEI");
    // With slot 33 alone in use, the start of slot 100 is the size of the whole op area. A point
    // takes 10 bytes, so the range 45001 to 45010 means that the file ends with the first op to
    // pass 45,000 bytes.
    const u16 first = CharSetSlotStart(100);
    EXPECT_GE(first, 45001);
    EXPECT_LT(first, 45011);
    const auto one = DecodeSlot(33);
    ASSERT_FALSE(one.empty());
    const TVectorRecord last = one.back();
    LoadCharSetFile("BIG02.ZEI");
    ASSERT_TRUE(CharSetHasSlot(33));
    // Slot 33 is the first with ops and so starts at offset 0 of the area. Bytes 1 and 5 are the
    // op and the kind, as ZeiOps::Point lays them out.
    const u8* op = CharSetBuffer.data() + kCharSetOpArea;
    EXPECT_EQ(+op[1], 2);
    EXPECT_EQ(+op[5], 'A') << "the next file starts with a move";
    const auto two = DecodeSlot(33);
    ASSERT_FALSE(two.empty());
    ExpectRecord(two[0], 11, last.x, last.y);
    ExpectRecord(two.back(), 10, 0, 46);
    // The one extra record is the move that repeats the last point at the head of the second file;
    // no other point is lost or doubled.
    EXPECT_EQ(one.size() + two.size(), v.size() + 1);
}

TEST_F(CharSetTest, CurveNeedsFivePoints) {
    // The start (1, 1) and three points: nothing; with a fourth: a curve.
    const auto four = ZeiOps().Point(2, 'A', 1, 0, 1, 0).CurveOn().Point(2, 'E', 2, 0, 2, 0).Point(2, 'E', 3, 0, 2, 0).Point(2, 'E', 4, 0, 1, 0).CurveOff().b;
    const auto five = ZeiOps().Point(2, 'A', 1, 0, 1, 0).CurveOn().Point(2, 'E', 2, 0, 2, 0).Point(2, 'E', 3, 0, 2, 0).Point(2, 'E', 4, 0, 1, 0).Point(2, 'E', 5, 0, 0, 0).CurveOff().b;
    WriteAll(RunPath("C.ZEI"), ZeiFile({{0, four}, {1, five}}));
    LoadCharSetFile("C.ZEI");
    const auto a = DecodeSlot(0);
    ASSERT_EQ(a.size(), 1u);
    ExpectRecord(a[0], 11, 1, 1);
    const auto b = DecodeSlot(1, nullptr, 4);
    // The first and last of the five points only shape the curve. The spans run from (2, 2) to (3,
    // 2) and on to (4, 1), and with the opening move that makes 9 records.
    ASSERT_EQ(b.size(), 1u + 2 * 4) << "two spans of four points";
    ExpectRecord(b[4], 10, 3, 2);
    ExpectRecord(b.back(), 10, 4, 1);
}

TEST_F(CharSetTest, FontFromCharacterSet) {
    // Slot 0: a square and a circle around (5, 5) after a line; slot 33 an
    // arc; slot 96 never reaches the font.
    const auto square = ZeiOps()
                            .Point(2, 'A', 0, 0, 0, 0)
                            .Point(1, 'E', 4, 0, 0, 0)
                            .Point(1, 'E', 0, 0, 4, 0)
                            .Point(2, 'E', 0, 0, 4, 0)
                            .Point(2, 'E', 0, 0, 0, 0)
                            .Point(2, 'E', 5, 0, 5, 0)
                            .Circle(2, 0)
                            .b;
    // Start (3, 0), radius 3 and start angle 0 put the centre at (0, 0), so the half turn ends at
    // (-3, 0).
    const auto arc = ZeiOps().Point(2, 'A', 3, 0, 0, 0).Arc(3, 0, 0, 0, 180, 0).b;
    WriteAll(RunPath("F.ZEI"), ZeiFile({{0, square, 7, 50}, {33, arc, 6, 0}, {96, square, 9, 0}}));
    LoadCharSetFile("F.ZEI");
    bool damaged = false;
    const auto zero = CharSetSlotGlyphRecords(0, false, damaged);
    EXPECT_FALSE(damaged);
    // The circle is drawn around the point, starting at its right; the
    // move back to the centre ends the slot and is dropped.
    ASSERT_EQ(zero.size(), 8u);
    ExpectRecord(zero[5], 10, 5, 5);
    ExpectRecord(zero[6], 11, 7, 5);
    EXPECT_EQ(+zero[7].kind, 13);
    EXPECT_NEAR(+zero[7].x, 2, 1e-6);
    EXPECT_NEAR(+zero[7].value, 6.2831855, 1e-6);

    // Slot s becomes character 32 + s: slot 0 is the space and slot 33 is 'A' (65). Slot 96 would
    // be 128, which is past the last character converted.
    const TCharSetFontResult res = ConvertCharSetToFont("F.ZEI", "F.QZE", false);
    EXPECT_FALSE(res.damaged);
    EXPECT_FALSE(res.outOfRange);
    EXPECT_TRUE(CharSetBuffer.empty()) << "the conversion frees the set";
    EXPECT_TRUE(Boxes().empty());
    FreeFontCache();
    LoadFont("F");
    EXPECT_NEAR(GlyphAdvance(32), 7.5, 1e-6);
    EXPECT_NEAR(GlyphAdvance(65), 6.0, 1e-6);
    for (int c = 128; c <= 255; ++c) EXPECT_FALSE(GlyphPresent(c)) << c;
    EXPECT_FALSE(GlyphPresent(33));

    TGlyphPlacement p{};
    p.scale = 1;
    p.widthFactor = 1;
    p.code = 32;
    const auto g = DecodeToRecords(p);
    // The decoder's lines and moves are the slot's, the circle flattened.
    ASSERT_GE(g.size(), 7u);
    // Kind, x and y. The first two lines come from relative points and must arrive as absolute
    // ones.
    const double expect[][3] = {{11, 0, 0}, {10, 4, 0}, {10, 4, 4}, {10, 0, 4}, {10, 0, 0}, {10, 5, 5}, {11, 7, 5}};
    for (int k = 0; k < 7; ++k) ExpectRecord(g[std::size_t(k)], int(expect[k][0]), expect[k][1], expect[k][2]);
    for (std::size_t k = 7; k < g.size(); ++k) EXPECT_NEAR(std::hypot(g[k].x - 5, g[k].y - 5), 2, 0.01) << k;
    p.code = 65;
    const auto a = DecodeToRecords(p);
    ASSERT_GE(a.size(), 3u);
    ExpectRecord(a.front(), 11, 3, 0);
    ExpectRecord(a.back(), 10, -3, 0);
}

TEST_F(CharSetTest, EmptySetGivesNinetySixEmptyGlyphs) {
    // Sets up an empty set without loading a file. The result must be a bare header with no glyph
    // data behind it.
    ResetCharSet();
    ConvertCharSetToFont("E.ZEI", "E.QZE", true);
    const std::string f = ReadAll(RunPath("E.QZE"));
    ASSERT_EQ(f.size(), std::size_t(kQzeHeaderSize));
    TQzeHeader h;
    std::memcpy(&h, f.data(), sizeof h);
    for (int c = 32; c <= 256; ++c) {
        // The starting values differ from the expected zeros, so a value that was not read would
        // fail the test.
        i32 offset = -1;
        u16 advance = 1;
        std::memcpy(&offset, &GlyphEntry(h, c)->offset, 4);
        std::memcpy(&advance, &GlyphEntry(h, c)->advance, 2);
        EXPECT_EQ(offset, 0) << c;
        // Entry 256 lies past the last character; its offset is checked but not its advance.
        if (c < 256) {
            EXPECT_EQ(advance, 0) << c;
        }
    }
}

TEST_F(CharSetTest, NormalisingShiftsTheSmallestXToZero) {
    // The points alone have a smallest x of 3, and the arc record stores only radius and angles.
    // Shifting by the points would put the first move at x = 0 instead of 1, so the extent of the
    // arc has to be worked out.
    const auto ops = ZeiOps().Point(2, 'A', 3, 0, 0, 0).Point(2, 'E', 5, 0, 0, 0).Point(2, 'A', 4, 0, 1, 0).Arc(1, 0, 0, 0, 180, 0).b;
    WriteAll(RunPath("N.ZEI"), ZeiFile({{0, ops}}));
    LoadCharSetFile("N.ZEI");
    bool damaged = false;
    const auto r = CharSetSlotGlyphRecords(0, true, damaged);
    // The arc from (4, 1) about (3, 1) reaches x = 2: everything moves by 2.
    ASSERT_EQ(r.size(), 4u);
    ExpectRecord(r[0], 11, 1, 0);
    ExpectRecord(r[1], 10, 3, 0);
    ExpectRecord(r[2], 11, 2, 1);
    EXPECT_EQ(+r[3].kind, 13);
}

// Damaged files: a named error, no crash, no hang.
TEST_F(CharSetTest, DamagedSetsAreReportedAndEnd) {
    const auto good = ZeiOps().Point(2, 'A', 1, 0, 1, 0).Point(2, 'E', 2, 0, 2, 0).b;
    std::vector<u8> zeroLength = good;
    // A length of 0 would never move a reader forward, so this one guards against an endless loop.
    zeroLength.insert(zeroLength.end(), {0, 2, 0, 0});
    std::vector<u8> oversize = good;
    // The record claims 200 bytes where the slot has 5 left.
    oversize.insert(oversize.end(), {200, 2, 1, 0, 0});
    std::vector<u8> unknown = good;
    // Both length bytes are right, so the op code 77 alone has to be refused.
    unknown.insert(unknown.end(), {4, 77, 0, 4});
    std::vector<u8> longCurve = ZeiOps().Point(2, 'A', 0, 0, 0, 0).CurveOn().b;
    // About 30,000 bytes, which a load still takes whole; what is tested is the number of points.
    for (int k = 1; k <= 3000; ++k) {
        const auto p = ZeiOps().Point(2, 'E', u16(k), 0, u16(k % 7), 0).b;
        longCurve.insert(longCurve.end(), p.begin(), p.end());
    }
    longCurve.insert(longCurve.end(), {3, 27, 3});
    // 10,000 points do not fit the 50,000 bytes a load reads: the slot's
    // range leaves the bytes loaded.
    std::vector<u8> hugeCurve = ZeiOps().Point(2, 'A', 0, 0, 0, 0).CurveOn().b;
    for (int k = 1; k <= 10000; ++k) {
        const auto p = ZeiOps().Point(2, 'E', u16(k), 0, u16(k % 7), 0).b;
        hugeCurve.insert(hugeCurve.end(), p.begin(), p.end());
    }
    hugeCurve.insert(hugeCurve.end(), {3, 27, 3});
    // 1100 rectangles of 5 records each (the move to a corner replaces the
    // move back to the centre): more than a glyph takes.
    std::vector<u8> manyRecords = ZeiOps().Point(2, 'A', 10, 0, 10, 0).b;
    // 1100 * 5 gives 5500 records from some 11,000 bytes, so the record limit is reached long
    // before the size limit.
    for (int k = 0; k < 1100; ++k) manyRecords.insert(manyRecords.end(), {10, 22, u8(1 + k % 200), 0, 0, 1, 0, 0, 'i', 10});

    const std::string base = ZeiFile({{0, good}});
    std::string pastEnd = base;  // slot 0's end beyond the bytes of the file
    // Slot 0 ends where slot 1 starts, so the bytes changed are those of slot 1's entry. The end
    // becomes 0x7FFF = 32767 in a file of 648 bytes.
    pastEnd[21 + 6 + 4] = char(0xFF);
    pastEnd[21 + 6 + 5] = char(0x7F);
    std::string decreasing = ZeiFile({{0, good}, {1, good}});
    // Starts 0, 20, 40 become 0, 20, 10, so slot 1 would end before it begins. The high byte is
    // already 0.
    decreasing[21 + 12 + 4] = 10;  // slot 2 starts before slot 1

    struct Case {
        const char* what;
        std::string bytes;
        bool drawingDamaged, fontDamaged;
    };
    // The drawing and the font have separate expectations because their limits differ.
    const std::vector<Case> cases = {
        {"zero-length record", ZeiFile({{0, zeroLength}}), true, true},
        {"record past its slot", ZeiFile({{0, oversize}}), true, true},
        {"unknown op", ZeiFile({{0, unknown}}), true, true},
        {"offset past the end", pastEnd, true, true},
        // A curve holds 100 points for the drawing; the font takes them all.
        {"curve of 3000 points", ZeiFile({{0, longCurve}}), true, false},
        {"curve of 10000 points", ZeiFile({{0, hugeCurve}}), true, true},
        {"more than 5000 records", ZeiFile({{0, manyRecords}}), true, true},
        {"cut inside the ops", base.substr(0, base.size() - 8), true, true},
    };
    for (const Case& c : cases) {
        WriteAll(RunPath("D.ZEI"), c.bytes);
        // Needed for each case, since the conversion at the end of the previous one freed the set.
        LoadCharSetFile("D.ZEI");
        bool whole = true;
        DecodeSlot(0, &whole);
        EXPECT_EQ(whole, !c.drawingDamaged) << c.what;
        // Leaves only the conversion's own messages to be counted.
        ClearBoxes();
        const TCharSetFontResult res = ConvertCharSetToFont("D.ZEI", "D.QZE", true);
        EXPECT_EQ(res.damaged, c.fontDamaged) << c.what;
        EXPECT_TRUE(Exists(RunPath("D.QZE"))) << "the font is written in any case";
        if (!c.fontDamaged) continue;
        ASSERT_EQ(Boxes().size(), 1u) << c.what;
        EXPECT_NE(Boxes()[0].find("Error in the character set!"), std::string::npos) << c.what;
    }
    // Decreasing offsets: slot 1 is empty, slot 0 decodes whole.
    WriteAll(RunPath("D.ZEI"), decreasing);
    LoadCharSetFile("D.ZEI");
    EXPECT_FALSE(CharSetHasSlot(1));
    bool whole = false;
    EXPECT_FALSE(DecodeSlot(0, &whole).empty());
    // A missing file leaves an empty set.
    LoadCharSetFile("MISSING.ZEI");
    // The set loaded just before had ops in slot 0, so a failed load must also clear what was
    // there.
    for (int s = 0; s < kCharSetSlots; ++s) EXPECT_FALSE(CharSetHasSlot(s));
}

TEST_F(CharSetTest, RefusedDiskCheckStopsTheExport) {
    WriteVectors("DRAW.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 1, 1)});
    faults::SetFakeDiskFree(100);
    AnswerNo();
    int number = 1;
    bool error = false;
    EncodeVectorFileToCharSets("DRAW.TMP", "LOW", number, error);
    // The fake value outlives the call, so it is taken back before the checks; otherwise later
    // exports would see a nearly full disk too.
    faults::SetFakeDiskFree(-1);
    EXPECT_TRUE(error);
    EXPECT_FALSE(Exists(RunPath("LOW01.ZEI")));
    ASSERT_EQ(Boxes().size(), 1u);
    // A file number outside 1..99 is an error too.
    number = 100;
    EncodeVectorFileToCharSets("DRAW.TMP", "LOW", number, error);
    EXPECT_TRUE(error);
}

// Mutated sets through loading, slot decoding and the font conversion.
std::string MutateZei(std::string bytes, std::mt19937& rng) {
    const int edits = 1 + int(rng() % 4);
    // An edit may cut the file down to nothing, and a remainder by size 0 would be undefined, so
    // the loop stops there.
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        switch (rng() % 6) {
        case 0: bytes[rng() % bytes.size()] ^= char(1u << (rng() % 8)); break;
        case 1: bytes.resize(rng() % bytes.size()); break;
        case 2:  // a slot start or width anywhere
            if (bytes.size() > 627) {
                const std::size_t slot = rng() % 101;
                // Reaches bytes 1 to 5 of an entry, that is, its width and start. The highest
                // index is 21 + 600 + 5 = 626, the last byte of the table.
                const std::size_t at = 21 + 6 * slot + 1 + rng() % 5;
                bytes[at] = char(rng());
            }
            break;
        case 3:  // a record length
            // Hits any byte from the op area on, not just lengths. Zero is drawn more often than
            // chance would give it, because a zero length is what could stall a reader.
            if (bytes.size() > 628) bytes[627 + rng() % (bytes.size() - 627)] = char(rng() % 3 == 0 ? 0 : rng());
            break;
        case 4: {
            // Drawn in a statement of its own: the order in which function arguments are evaluated
            // is not fixed, and two draws in one call could differ between compilers.
            const std::size_t len = std::size_t(rng() % 64);
            bytes.append(len, char(rng()));
            break;
        }
        default:  // an op code
            // Values below 30 take in most of the op codes used here, so these edits often turn
            // one op into another with the wrong length.
            if (bytes.size() > 629) bytes[628 + rng() % (bytes.size() - 628)] = char(rng() % 30);
            break;
        }
    }
    return bytes;
}

TEST_F(CharSetTest, FuzzedSetsNeverCrashOrHang) {
    const char* env = std::getenv("QUOR_ZEI_FUZZ_CASES");
    // Text that is not a number gives 0 from atoi, and the lower bound of 1 keeps the test from
    // passing without a case.
    const int cases = env ? std::max(1, std::atoi(env)) : 300;
    const auto drawing = ZeiOps()
                             .Point(2, 'A', 1, 0, 1, 0)
                             .Point(1, 'E', 2, 0, 0, 0)
                             .Arc(2, 0, 90, 100, 90, 0)
                             .CurveOn()
                             .Point(2, 'E', 3, 0, 3, 0)
                             .Point(2, 'E', 4, 0, 4, 0)
                             .Point(2, 'E', 5, 0, 4, 0)
                             .Point(2, 'E', 6, 0, 3, 0)
                             .CurveOff()
                             .Point3D(1, 0, 1, 0, 0, 150)
                             .Circle(1, 50)
                             .Raw({11, 22, 2, 0, 0, 0, 1, 0, 0, 'i', 11})
                             .b;
    // The first seed has one slot with a width, the second three slots, whose starts depend on one
    // another. 95 is the last slot that reaches the font.
    const std::vector<std::string> seeds = {ZeiFile({{0, drawing, 5, 0}}), ZeiFile({{0, drawing}, {33, drawing}, {95, drawing}})};
    // The standard fixes the output of mt19937, so a fixed seed gives the same cases on each
    // platform and a failing number `c` can be run again.
    std::mt19937 rng(20261214u);
    for (int c = 0; c < cases; ++c) {
        const std::string bytes = MutateZei(seeds[std::size_t(c) % seeds.size()], rng);
        WriteAll(RunPath("Z.ZEI"), bytes);
        LoadCharSetFile("Z.ZEI");
        for (int s : {0, 33, 95}) DecodeSlot(s);
        ClearBoxes();
        // The seeds alternate in step with the flag: even cases convert the one-slot seed with
        // true, odd cases the three-slot seed with false.
        ConvertCharSetToFont("Z.ZEI", "Z.QZE", c % 2 == 0);
        // However much is damaged, one conversion shows one message at most. A crash or a hang
        // needs no check of its own, as it would stop the run.
        EXPECT_LE(Boxes().size(), 1u) << c;
        ASSERT_TRUE(Exists(RunPath("Z.QZE"))) << c;
        // Even from a set with nothing usable in it, the font must have a complete header.
        EXPECT_GE(ReadAll(RunPath("Z.QZE")).size(), std::size_t(kQzeHeaderSize)) << c;
    }
}

}  // namespace
}  // namespace quor::test
