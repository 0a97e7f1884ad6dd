/*
 * Pins down the small text and number helpers: code page conversion, expression and number
 * parsing, short string functions, colour shading and time texts. Most checks are tables of input
 * and expected result, with the error position beside the value where a parser reports one.
 * DosTextMode and CylinderDiameter are globals that change results, so the tests set them before
 * the calls that depend on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"

using namespace quor;

TEST(CodePage, ElevenPairsBothWaysAndDosTextMode) {
    const u8 pairs[11][2] = {{129, 252}, {132, 228}, {142, 196}, {148, 246}, {153, 214}, {154, 220},
                             {225, 223}, {227, 182}, {241, 177}, {248, 176}, {253, 178}};
    // The conversion from DOS works only while this is set. With 0, the strings and characters
    // further down come back unchanged.
    DosTextMode = 1;
    for (const auto& p : pairs) {
        EXPECT_EQ(AnsiCharToDos(p[1]), p[0]);
        EXPECT_EQ(DosCharToAnsi(p[0]), p[1]);
    }
    EXPECT_EQ(AnsiCharToDos('A'), 'A');
    EXPECT_EQ(AnsiCharToDos(0xE9), 0xE9);  // e-acute has no pair
    std::string s = "\x81\x84x";
    DosStrToAnsi(s);
    EXPECT_EQ(s, "\xfc\xe4x");
    DosTextMode = 0;
    std::string t = "\x81";
    DosStrToAnsi(t);
    EXPECT_EQ(t, "\x81");
    EXPECT_EQ(DosCharToAnsi(129), 129);
    EXPECT_EQ(ToCStringDos("\x94"), "\x94");
    DosTextMode = 1;
    EXPECT_EQ(ToCStringDos("\x94"), "\xf6");
}

TEST(EvalNumberExpr, LeftToRightWithoutPrecedence) {
    struct Case { const char* s; f32 want; i32 err; };
    // Operators apply as they come: 2+3*4 is (2+3)*4 = 20. A colon divides, x multiplies and a
    // comma is a decimal point. A blank starts a new number, so "12 3" gives 3 and "7 " counts as
    // empty with error 255. Division by zero keeps the 4 and sets error 1.
    const Case cases[] = {
        {"2+3*4", 20.0f, 0}, {"10:4", 2.5f, 0}, {"1,5", 1.5f, 0}, {"", 0.0f, 255},
        {"12 3", 3.0f, 0},   {"-5", -5.0f, 0},   {"3*", 3.0f, 0},  {"7 ", 0.0f, 255},
        {"2x3", 6.0f, 0},    {"8/2/2", 2.0f, 0}, {"1.2.3", 0.0f, 4}, {"4/0", 4.0f, 1},
        {"*5", 5.0f, 0},     {"1e2", 100.0f, 0},
    };
    for (const Case& c : cases) {
        i32 err = -1;
        EXPECT_FLOAT_EQ(EvalNumberExpr(c.s, err), c.want) << c.s;
        EXPECT_EQ(err, c.err) << c.s;
    }
    // W turns degrees into the length of arc on the cylinder: 100 * pi * 90 / 360 = 78.5398.
    CylinderDiameter = -100.0f;  // the magnitude counts
    i32 err = -1;
    EXPECT_NEAR(EvalNumberExpr("W90", err), 78.5398f, 1e-3);
    EXPECT_EQ(err, 0);
    // Put back to 0 so that later tests do not inherit the diameter.
    CylinderDiameter = 0.0f;
}

TEST(Val, PositionsOfTheFirstBadCharacter) {
    struct Case { const char* s; i64 v; i32 pos; };
    // Positions count from 1 and 0 means success; a failed parse gives the value 0. An overflow is
    // reported at the digit that causes it, the tenth of 2147483648. Leading blanks are accepted,
    // trailing ones are not.
    const Case ints[] = {{"123", 123, 0}, {" -42", -42, 0}, {"12a", 0, 3}, {"", 0, 1}, {"$1F", 31, 0},
                         {"2147483647", 2147483647, 0}, {"2147483648", 0, 10}, {"-2147483648", -2147483647 - 1, 0},
                         {"+", 0, 2}, {"1 ", 0, 2}};
    for (const Case& c : ints) {
        i32 pos = -1;
        EXPECT_EQ(ValInt(c.s, pos), c.v) << c.s;
        EXPECT_EQ(pos, c.pos) << c.s;
    }
    i32 pos = -1;
    EXPECT_EQ(ValInt64("9223372036854775807", pos), INT64_MAX);
    EXPECT_EQ(pos, 0);
    struct FCase { const char* s; double v; i32 pos; };
    // Unlike EvalNumberExpr, a comma is an error here, and an exponent without digits fails just
    // past the end.
    const FCase floats[] = {{"1.5", 1.5, 0}, {"-.25", -0.25, 0}, {"1e3", 1000.0, 0}, {"1e", 0, 3},
                            {"1,5", 0, 2},   {"", 0, 1},          {"3.", 3.0, 0},     {"x", 0, 1}};
    for (const FCase& c : floats) {
        EXPECT_DOUBLE_EQ(ValFloat(c.s, pos), c.v) << c.s;
        EXPECT_EQ(pos, c.pos) << c.s;
    }
}

TEST(ShortStrings, Helpers) {
    EXPECT_EQ(Blanks(3), "   ");
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(PadLeft("ab", 4), "  ab");
    EXPECT_EQ(PadLeft("abcde", 4), "abcde");
    EXPECT_EQ(TrimLeftStr("  a "), "a ");
    std::string u = "\xe4\xf6\xfc\xdfxy";
    UpperCaseUml(u);
    EXPECT_EQ(u, "\xc4\xd6\xdc\xdfXY");  // sharp s stays
    EXPECT_EQ(LastPosOfChar('\\', "C:\\A\\B"), 5);
    EXPECT_EQ(LastPosOfChar('\\', "\\AB"), 1);
    // A character not found gives 1, the same as a hit at the first place; only an empty string
    // gives 0.
    EXPECT_EQ(LastPosOfChar('x', "ab"), 1);
    EXPECT_EQ(LastPosOfChar('x', ""), 0);
    std::string s = "abcdef";
    // 33 / 8 leaves room for 4 whole characters. The left variant keeps the end of the text, and a
    // negative width cuts nothing.
    CutToPixelWidth(s, 33);  // 8 pixels a character without the drawing layer
    EXPECT_EQ(s, "abcd");
    CutToPixelWidthLeft(s, 16);
    EXPECT_EQ(s, "cd");
    CutToPixelWidth(s, -1);
    EXPECT_EQ(s, "cd");
    EXPECT_EQ(CStringToShort(std::string(300, 'q').c_str()).Length(), 255);
    EXPECT_EQ(MulLong(2000000000, 3), 6000000000LL);
    // The shade is added to each colour byte by itself and held within 0..255: FF stays FF, 10
    // becomes 30 and 80 becomes A0.
    EXPECT_EQ(ShadeRgb(0x00FF1080, 0x20), 0x00FF30A0u);
    EXPECT_EQ(ShadeRgb(0x00051080, -0x10), 0x00000070u);
}

TEST(TimeTexts, Formats) {
    EXPECT_EQ(FormatTimeText(9, 5, 0), "09:05:00 h ");
    EXPECT_EQ(FormatDateText(7, 3, 2026), "07.03.26  ");
    // The lengths include the trailing blanks, as in the fixed texts above.
    EXPECT_EQ(TimeText().size(), 11u);
    EXPECT_EQ(DateText().size(), 10u);
}
