/*
 * Pins the exact text that the NC word functions produce for each dialect number, from single
 * coordinates up to whole move words. A context from MakeNcContext fixes the dialect. The tests
 * then set the fields that matter, such as the wrap settings, the tool or the last written
 * position, and compare strings character by character. Number formatting comes first, because the
 * axis and move words are built on the same decimals, signs and length limits. The move and angle
 * tests also depend on state: a call updates what the context remembers as written, so the order
 * of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "nc/NcOutput.h"
#include "nc/NcWords.h"
#include "NcTestSupport.h"

namespace quor {
namespace {

using test::MakeNcContext;

// Values: 12, 12.5, 12.125, -0.125, 0, a negative value that rounds to
// zero, a tie at the last decimal, a large value (the float nearest to
// 123456.789 is 123456.7890625).
const double kValues[] = {12.0, 12.5, 12.125, -0.125, 0.0, -0.0004, 12.0625, double(123456.789f)};

// One dialect with its text for each entry of kValues, matched by index. A value added to kValues
// needs a new column here and a higher bound in the loop that reads the rows.
struct FormatRow {
    int dialect;
    const char* expected[8];
};

TEST(NcNumberFormat, TableOverDialectsAndValues) {
    // Three rows worked through: dialect 80 divides by 25.4, so 12 becomes 0.47244 and prints
    // "0.4724". Dialect 87 multiplies by 1000 and puts a sign on zero too; 12.0625 gives 12062.5,
    // a tie that goes to the even 12062. Dialect 48 cuts its text at 8 characters without
    // rounding, so "123456.789" ends as "123456.7", not "123456.8".
    const FormatRow rows[] = {
        {0, {"12", "12.5", "12.125", "-0.125", "0", "0", "12.062", "123456.789"}},
        {4, {"12.", "12.5", "12.125", "-0.125", "0.", "0.", "12.062", "123456.789"}},
        {116, {"12.", "12.5", "12.125", "-0.125", "0.", "0.", "12.062", "123456.789"}},
        {42, {"12.0", "12.5", "12.125", "-0.125", "0.0", "0.0", "12.062", "123456.789"}},
        {118, {"12.0", "12.5", "12.125", "-0.125", "0.0", "0.0", "12.062", "123456.789"}},
        {23, {"12.0", "12.5", "12.125", "-0.125", "0.0", "0.0", "12.062", "123456.789"}},
        {126, {"12.0", "12.5", "12.125", "-0.125", "0.0", "0.0", "12.062", "123456.789"}},
        {25, {"12.", "12.5", "12.125", "-0.125", "0.", "-0.0004", "12.0625", "123456.7891"}},
        {120, {"12.", "12.5", "12.125", "-0.125", "0.", "-0.0004", "12.0625", "123456.7891"}},
        {26, {"12.0", "12.5", "12.125", "-0.125", "0.0", "-0.0004", "12.0625", "123456.7891"}},
        {31, {"12.00", "12.50", "12.12", "-0.12", "0.00", "0.00", "12.06", "123456.79"}},
        {48, {"12", "12.5", "12.125", "-0.125", "0", "0", "12.062", "123456.7"}},
        {80, {"0.4724", "0.4921", "0.4774", "-0.0049", "0", "0", "0.4749", "4860.5035"}},
        {87, {"+12000", "+12500", "+12125", "-125", "+0", "+0", "+12062", "+123456789"}},
        {9, {"12000", "12500", "12125", "-125", "0", "0", "12062", "123456789"}},
        {106, {"12000", "12500", "12125", "-125", "0", "0", "12062", "123456789"}},
    };
    for (const FormatRow& row : rows) {
        auto ctx = MakeNcContext(row.dialect);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(FormatNcCoordinate(kValues[i], *ctx), row.expected[i])
                << "dialect " << row.dialect << " value " << kValues[i];
    }
}

TEST(NcNumberFormat, SpecialValues) {
    auto d0 = MakeNcContext(0);
    auto d80 = MakeNcContext(80);
    auto d87 = MakeNcContext(87);
    auto d48 = MakeNcContext(48);
    // 25.4f is only the float nearest to 25.4, so the division result must be rounded before
    // trailing zeros are dropped to give a plain "1".
    EXPECT_EQ(FormatNcCoordinate(25.4f, *d80), "1");
    EXPECT_EQ(FormatNcCoordinate(12.7f, *d80), "0.5");
    EXPECT_EQ(FormatNcCoordinate(-0.5, *d87), "-500");
    EXPECT_EQ(FormatNcCoordinateNeg(2.0, *d0), "-2");
    // Negating zero must not leave a minus sign in the text.
    EXPECT_EQ(FormatNcCoordinateNeg(0.0, *d0), "0");
    // The sign counts towards the 8 characters: "-12345.678" is cut to "-12345.6", where rounding
    // would give "-12345.7".
    EXPECT_EQ(FormatNcCoordinate(-12345.678f, *d48), "-12345.6");
    // A number is at most 12 characters.
    EXPECT_EQ(FormatNcCoordinate(1e12, *d0), "100000000000");
    // Values that are no 32-bit float take the general path and agree.
    EXPECT_EQ(FormatNcCoordinate(0.1 + 0.2, *d0), "0.3");
    EXPECT_EQ(FormatNcCoordinate(2.0004999, *d0), "2");
    EXPECT_EQ(FormatNcCoordinate(-1e-9, *d0), "0");
}

// The formatter's fast path must print exactly what ordinary fixed-point
// formatting prints, ties included.
TEST(NcNumberFormat, AgreesWithFixedPointFormattingOverManyFloats) {
    auto d31 = MakeNcContext(31);
    auto d0 = MakeNcContext(0);
    auto d87 = MakeNcContext(87);
    u32 seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps at 32 bits, and the fixed start value repeats the same
        // sequence on every run. The odd steps divide integers below 6400000 by 64, which a float
        // holds exactly, so their ties are real ones. Negative values come only from the even
        // steps.
        seed = seed * 1664525u + 1013904223u;
        // Mostly multiples of 1/64 (exact ties at 2 and 3 decimals), some arbitrary.
        float v = (i % 2) ? float(i32(seed >> 8) % 6400000) / 64.0f
                          : float(i32(seed) % 100000000) / 997.0f;
        char ref[64];
        std::snprintf(ref, sizeof ref, "%.2f", double(v));
        std::string want = ref;
        // snprintf keeps the sign of a negative value that rounds to zero, but the formatter
        // prints zero without it.
        if (want == "-0.00") want = "0.00";
        ASSERT_EQ(FormatNcCoordinate(v, *d31), want) << v;

        std::snprintf(ref, sizeof ref, "%.3f", double(v));
        want = ref;
        while (want.back() == '0') want.pop_back();
        // The zeros go first and the loop stops at the point, so "100.000" becomes "100." and then
        // "100". The "-0" check has to follow, since "-0.000" only takes that form after both
        // steps.
        if (want.back() == '.') want.pop_back();
        if (want == "-0") want = "0";
        ASSERT_EQ(FormatNcCoordinate(v, *d0), want.substr(0, 12)) << v;

        // A float times 1000 fits exactly in a double, so the product adds no rounding of its own
        // and ties stay ties.
        std::snprintf(ref, sizeof ref, "%.0f", double(v) * 1000.0);
        want = ref;
        if (want == "-0") want = "0";
        // Runs after "-0" has become "0", so that zero ends up as "+0".
        if (want[0] != '-') want = "+" + want;
        ASSERT_EQ(FormatNcCoordinate(v, *d87), want.substr(0, 12)) << v;
    }
}

TEST(NcNumberFormat, IntegerAndPaddedForms) {
    EXPECT_EQ(FormatNcInteger(2.5), "2");
    EXPECT_EQ(FormatNcInteger(3.5), "4");
    EXPECT_EQ(FormatNcInteger(-2.5), "-2");
    EXPECT_EQ(FormatNcInteger(12500.4), "12500");
    // 1e30 has 31 digits; integers are cut at 15 characters, not at the 12 used for coordinates.
    EXPECT_EQ(FormatNcInteger(1e30).size(), 15u);
    EXPECT_EQ(FormatZeroPadded(5, 3), "005");
    EXPECT_EQ(FormatZeroPadded(1234, 2), "1234");
    EXPECT_EQ(NcToolOffsetWord(7), " D+07");
    EXPECT_EQ(NcToolOffsetWord(12), " D+12");
    // The power is a fraction of 15000 held between 0 and 1: 0.5 gives 7500, 2.0 stops at 15000,
    // and negative or NaN input gives 0.
    EXPECT_EQ(NcPowerWord(-1.0), " S0");
    EXPECT_EQ(NcPowerWord(0.5), " S7500");
    EXPECT_EQ(NcPowerWord(2.0), " S15000");
    EXPECT_EQ(NcPowerWord(std::nan("")), " S0");
}

// The rounding step can differ from the printed decimals: dialect 48 rounds 2.125 to 2.12 here,
// yet the format table prints 12.125 in full for it.
TEST(NcNumberFormat, ResolutionRoundsTiesToEven) {
    struct Case { int dialect; float in; float out; };
    const Case cases[] = {
        {0, 2.0625f, 2.062f},    // exact tie at the third decimal
        {0, 2.1875f, 2.188f},
        {0, 1.0005f, 1.0f},      // the float lies below the tie
        {0, -0.0004f, 0.0f},
        {25, 1.00005f, 1.0f},
        {25, 2.03125f, 2.0312f},
        {48, 2.125f, 2.12f},
        {48, 2.375f, 2.38f},
    };
    for (const Case& c : cases) {
        auto ctx = MakeNcContext(c.dialect);
        float v = c.in;
        RoundToNcResolution(v, *ctx);
        // An exact comparison, so the result must be the very float nearest to the decimal. It
        // does not tell -0 from 0.
        EXPECT_EQ(v, c.out) << c.dialect << " " << c.in;
    }
}

// A dialect can change the letter, the sign and the scale of an axis. Dialect 103 doubles x, so 10
// is written as X20, and dialect 80 turns 12.7 into 0.5 and negates it.
TEST(NcAxisWords, XAndYPerDialect) {
    struct Case { int dialect; double x, y; const char* xw; const char* yw; };
    const Case cases[] = {
        {0, 10, 20, " X10", " Y20"},
        {11, 10, 20, " X-10", " Z20"},
        {44, 10, 20, " X 10", " Y 20"},
        {74, 10, 20, " Z10", " Y-20"},
        {80, 25.4f, 12.7f, " X1", " Y-0.5"},
        {100, 10, 20, " X10", " Z20"},
        {103, 10, 20, " X20", " C20"},
        {25, 10, 20, " X10.", " Y20."},
    };
    for (const Case& c : cases) {
        auto ctx = MakeNcContext(c.dialect);
        EXPECT_EQ(NcXWord(c.x, *ctx), c.xw) << c.dialect;
        EXPECT_EQ(NcYWord(c.y, *ctx), c.yw) << c.dialect;
    }
    auto d102 = MakeNcContext(102);
    // Dialect 102 scales y by this factor: 10 times -2 gives C-20.
    d102->WrapFactor = -2.0f;
    EXPECT_EQ(NcXWord(10, *d102), " Z10");
    EXPECT_EQ(NcYWord(10, *d102), " C-20");
}

// WrapAxis 1 replaces the X word and 2 the Y word, while the other axis stays linear. The rotary
// value is the coordinate times WrapFactor: 10 times 3.8197 gives 38.197.
TEST(NcAxisWords, RotarySubstitution) {
    auto ctx = MakeNcContext(0);
    ctx->WrapActive = true;
    ctx->WrapFactor = 3.8197f;
    struct Case { u8 axis; u8 letter; const char* xw; const char* yw; };
    const Case cases[] = {
        {2, 1, " X10", " A38.197"},
        {2, 3, " X10", " C38.197"},
        {1, 2, " B38.197", " Y10"},
        {2, 4, " X10", ""},  // no letter known: no word
    };
    for (const Case& c : cases) {
        ctx->WrapAxis = c.axis;
        ctx->RotaryLetter = c.letter;
        EXPECT_EQ(NcXWord(10, *ctx), c.xw);
        EXPECT_EQ(NcYWord(10, *ctx), c.yw);
    }
}

struct MoveCase {
    int dialect;
    TVectorRecord from;  // last written; x = y = -9999.999 for not set
    TVectorRecord to;
    const char* words;
};

// Most rows expect only the axes that differ from LastWritten, but dialect 31 repeats all three.
// The last row would be 41 characters long, so the cut at 40 drops the final 5 of the Z word.
TEST(NcMoveWords, ChangedAxesPerDialect) {
    const float ns = kNcPositionNotSet;
    const MoveCase cases[] = {
        {0, {0, 10, 5, 2}, {11, 10, 20, 2}, " Y20"},
        {0, {0, ns, ns, 0}, {11, 10, 20, 2}, " X10 Y20 Z-2"},
        {0, {0, 10, 20, 2}, {11, 10.0002f, 20, 2}, ""},     // same at the resolution
        {31, {0, 10, 20, 2}, {11, 10, 20, 2}, " X10.00 Y20.00 Z2.00"},
        {9, {0, 1, 1, 1}, {11, 10, 20, 2}, " X10000 Y20000 Z-2000"},
        {44, {0, ns, ns, 0}, {11, 10, 20, 2}, "X 10, Y 20, Z -2"},
        {44, {0, 10, 5, 2}, {11, 10, 20, 2}, "Y 20"},
        {44, {0, 10, 20, 0}, {11, 10, 20, 2}, "Z -2"},
        {87, {0, 10, 20, 0}, {11, 10, 20, 2}, " Z-2000 D+05"},
        {11, {0, ns, ns, 0}, {11, 10, 20, 2}, " X-10 Z20 Y-2"},
        {25, {0, ns, ns, 0}, {11, 10, 20, 2}, " X10. Y20. Z2."},
        {38, {0, 10, 20, 0}, {11, 10, 20, 2}, ""},
        {93, {0, 10, 20, 0}, {11, 10, 20, 2}, ""},
        {74, {0, ns, ns, 0}, {11, 10, 20, 2}, " Z10 Y-20 X-2"},
        {107, {0, 10, 20, 0}, {11, 10, 20, 0.5f}, " S7500"},
        {0, {0, ns, ns, 0}, {11, -1234567.125f, -1234567.125f, -1234567.125f},
         " X-1234567.125 Y-1234567.125 Z1234567.12"},  // cut to 40
    };
    for (const MoveCase& c : cases) {
        auto ctx = MakeNcContext(c.dialect);
        // Shows only in the dialect 87 row, where the Z word is followed by the tool offset "
        // D+05".
        ctx->CurrentTool = 5;
        ctx->LastWritten = c.from;
        TVectorRecord r = c.to;
        EXPECT_EQ(NcMoveWords(r, *ctx), c.words) << "dialect " << c.dialect;
        // Compared with r and not with c.to, because the call rounds r in place: 10.0002 is stored
        // as 10.
        EXPECT_EQ(f32(ctx->LastWritten.x), f32(r.x));
        EXPECT_EQ(f32(ctx->LastWritten.y), f32(r.y));
        EXPECT_EQ(f32(ctx->LastWritten.value), f32(r.value)) << "position kept even without a Z word";
    }
}

// The depth 2.0009 would round to 2.001 and count as a change, so the comparison has to come
// before the rounding. A dropped point leaves both the record and LastWritten as they were.
TEST(NcMoveWords, NearlyUnchangedPointIsDroppedWhole) {
    for (int dialect : {9, 12, 106}) {
        auto ctx = MakeNcContext(dialect);
        ctx->LastWritten = {0, 10, 20, 2};
        TVectorRecord r{11, 10.0004f, 19.9996f, 2.0009f};
        EXPECT_EQ(NcMoveWords(r, *ctx), "") << dialect;
        EXPECT_EQ(f32(r.x), 10.0004f) << "record left unrounded";
        EXPECT_EQ(f32(ctx->LastWritten.value), 2.0f);
    }
}

TEST(NcMoveWords, RotaryOutput) {
    // Y wrapped onto A: a move of 10 mm in y writes 10 f degrees.
    auto ctx = MakeNcContext(0);
    ctx->WrapActive = true;
    ctx->WrapAxis = 2;
    ctx->RotaryLetter = 1;
    ctx->WrapFactor = 2.0f;
    ctx->LastWritten = {0, 0, 0, 0};
    TVectorRecord r{10, 0, 10, 0};
    EXPECT_EQ(NcMoveWords(r, *ctx), " A20");

    // Dialect 32 on the turret: X as a Z word, the y change as an
    // incremental H word, Z as an X word.
    auto lathe = MakeNcContext(32);
    lathe->WrapActive = true;
    lathe->TurretWrap = true;
    lathe->WrapFactor = 2.0f;
    lathe->LastWritten = {0, 0, 5, 0};
    TVectorRecord t{10, 3, 15, 1};
    // The H word is the y change times the factor with its sign turned: 15 - 5 = 10, times 2,
    // gives -20.
    EXPECT_EQ(NcMoveWords(t, *lathe), " Z3. H-20. X-1.");
    // LastWritten keeps the absolute y even though the word is incremental. The next change is
    // measured from it, which is why the same point again gives no words.
    EXPECT_EQ(f32(lathe->LastWritten.y), 15.0f);
    TVectorRecord same{10, 3, 15, 1};
    EXPECT_EQ(NcMoveWords(same, *lathe), "");

    // Dialect 18 with rotary output writes Z before Y.
    auto d18 = MakeNcContext(18);
    d18->WrapActive = true;
    d18->WrapAxis = 2;
    d18->RotaryLetter = 1;
    d18->WrapFactor = 1.0f;
    d18->LastWritten = {0, 0, 0, 0};
    TVectorRecord m{10, 1, 2, 3};
    EXPECT_EQ(NcMoveWords(m, *d18), " X1 Z-3 A2");

    // Dialect 102: Z as diameter minus depth.
    auto d102 = MakeNcContext(102);
    d102->DinIsoSettings.CylinderDiameter = 30.0f;
    d102->LastWritten = {0, 1, 2, 0};
    TVectorRecord z{10, 1, 2, 2};
    // Diameter 30 minus depth 2 gives 28; x and y equal the last position and add nothing.
    EXPECT_EQ(NcMoveWords(z, *d102), " X28");
}

TEST(NcAngleWords, OnlyDialects39And108AndOnlyChanges) {
    auto ctx = MakeNcContext(39);
    // The record holds radians in x and y. The second angle is -45 degrees, and this factor turns
    // it into B45.
    ctx->AuxScaleB = -1.0f;
    const TVectorRecord a{131, float(M_PI / 2), float(-M_PI / 4), 0};
    EXPECT_EQ(NcAngleWords(a, *ctx), " A90 B45");
    EXPECT_EQ(NcAngleWords(a, *ctx), "");
    auto other = MakeNcContext(0);
    EXPECT_EQ(NcAngleWords(a, *other), "");
}

TEST(NcPointLines, XYWordsSafetyMoveAndRapidLines) {
    auto ctx = MakeNcContext(0);
    TVectorRecord p{11, 1.23449f, 2.5f, 7};
    EXPECT_EQ(NcXYWords(p, *ctx), " X1.234 Y2.5");
    EXPECT_EQ(f32(p.x), 1.234f);
    EXPECT_EQ(f32(ctx->LastWritten.x), 1.234f);
    EXPECT_EQ(NcXYWords(p, *ctx), " X1.234 Y2.5") << "both words always";

    ctx->MoveTarget = {11, 1.234f, 2.5f, 3};
    ctx->DinIsoSettings.SafetyHeight = 12.0f;
    // Only Z appears because the NcXYWords calls above left LastWritten at this same x and y; the
    // safety height 12 takes the place of the target's 3.
    EXPECT_EQ(NcSafetyMoveWords(*ctx), " Z12");
    EXPECT_EQ(f32(ctx->MoveTarget.value), 3.0f) << "works on a copy";

    TVectorRecord q{11, 4, 5, 0};
    NcRapidXYLine(q, *ctx);
    NcFmaxXYLine(q, *ctx);
    // Both calls append to the context's buffer in call order, each line ending in CR LF, and the
    // second repeats X and Y although the point is the same.
    EXPECT_EQ(test::Buffered(*ctx), "G0 X4 Y5\r\nL X4 Y5 FMAX\r\n");
}

}  // namespace
}  // namespace quor
