// The value tokens of property lines, written and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/base/RealText.h"
#include "toolpath/PropertyValues.h"

namespace quor {
namespace {

TEST(PropertyValuesTest, NumberTokens) {
    struct Case {
        f32 x;
        const char* number;
        const char* fixed;
    } cases[] = {
        {1.5f, "1.5", "   1.500"},  {2.0f, "2", "   2.000"},       {-0.25f, "-0.25", "  -0.250"},
        {0.0f, "0", "   0.000"},   {0.5f, "0.5", "   0.500"},     {12345.678f, "12345.678", "12345.67"},
        {3.0f, "3", "   3.000"},   {100.01f, "100.01", " 100.010"}, {1e9f, "1000000000", "10000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberToken(c.x), c.number) << c.x;
        EXPECT_EQ(FixedNumberToken(c.x), c.fixed) << c.x;
        std::string v = NumberToken(c.x);
        EXPECT_FLOAT_EQ(TakeReal(v), f32(std::round(double(c.x) * 1000.0) / 1000.0)) << "reads back to three decimals";
    }
    // Within the dialogs' range the token is FormatReal's trimmed text.
    for (f32 x = -9999.5f; x < 9999.9f; x += 37.125f) EXPECT_EQ(NumberToken(x), FormatReal(0, 3, x)) << x;
}

TEST(PropertyValuesTest, ReadingNumbers) {
    // Reals: characters before the run are skipped; a run that does not convert gives the default.
    std::string v = "  1.5 x2 -0.25 1,5 7";
    EXPECT_FLOAT_EQ(TakeReal(v), 1.5f);
    EXPECT_FLOAT_EQ(TakeReal(v), 2.0f);
    EXPECT_FLOAT_EQ(TakeReal(v), -0.25f);
    EXPECT_FLOAT_EQ(TakeRealDefault(v, 9.0f), 9.0f) << "a decimal comma";
    EXPECT_FLOAT_EQ(TakeRealDefault(v, 9.0f), 7.0f) << "reading continues after the run";
    EXPECT_FLOAT_EQ(TakeRealDefault(v, 9.0f), 9.0f) << "no run left";
    EXPECT_EQ(v, "");

    std::string none = "abc";
    EXPECT_FLOAT_EQ(TakeReal(none), 0.0f);
    EXPECT_EQ(none, "abc") << "no run consumes nothing";

    std::string huge = "1e99 3";  // 'e' ends the run: "1" then "99"
    EXPECT_FLOAT_EQ(TakeReal(huge), 1.0f);
    std::string overflow = std::string(50, '9') + " 3";
    EXPECT_FLOAT_EQ(TakeRealDefault(overflow, -1.0f), -1.0f) << "beyond a 32-bit float";
    EXPECT_FLOAT_EQ(TakeReal(overflow), 3.0f);

    // Bytes: halves to even, outside 0..255 the default.
    struct ByteCase {
        const char* text;
        u8 byte, byteDefault;
    } bytes[] = {{"0.5", 0, 0},   {"1.5", 2, 2},   {"2.5", 2, 2},   {"255", 255, 255}, {"255.4", 255, 255},
                 {"255.5", 0, 77}, {"256", 0, 77}, {"-1", 0, 77},   {"-0.4", 0, 0},    {"x", 0, 77}};
    for (const ByteCase& c : bytes) {
        std::string a = c.text, b = c.text;
        EXPECT_EQ(TakeByte(a), c.byte) << c.text;
        EXPECT_EQ(TakeByteDefault(b, 77), c.byteDefault) << c.text;
    }
    // Small integers: a magnitude of 32767 or more gives 0.
    struct IntCase {
        const char* text;
        i16 n;
    } ints[] = {{"32766", 32766}, {"32767", 0}, {"-32766", -32766}, {"-32767", 0}, {"1e9", 1}, {"2.5", 2},
                {"99999999999", 0}};
    for (const IntCase& c : ints) {
        std::string a = c.text;
        EXPECT_EQ(TakeSmallInt(a), c.n) << c.text;
    }
}

TEST(PropertyValuesTest, Texts) {
    EXPECT_EQ(QuoteText("Arial Bold"), "\"Arial Bold\"");
    std::string v = QuoteText("Arial Bold") + " plain " + QuoteText("") + " 2.5 " + QuoteText("z") + " \"open";
    EXPECT_EQ(TakeText(v), "Arial Bold");
    EXPECT_EQ(TakeText(v), "plain");
    EXPECT_EQ(TakeText(v), "") << "an empty quoted text";
    EXPECT_FLOAT_EQ(TakeReal(v), 2.5f);
    EXPECT_EQ(TakeText(v), "z") << "the empty text did not shift the following ones";
    EXPECT_EQ(TakeText(v), "open") << "an unclosed quote runs to the end";
    EXPECT_EQ(TakeText(v), "");
    EXPECT_EQ(v, "");

    // A number after an empty text is still found: number reading skips the quotes.
    std::string w = "\"\" 4";
    EXPECT_FLOAT_EQ(TakeReal(w), 4.0f);
    // A letter token is read as a text; its first character is the letter.
    std::string letter = "L 1";
    EXPECT_EQ(TakeText(letter).front(), 'L');
    EXPECT_FLOAT_EQ(TakeReal(letter), 1.0f);
}

}  // namespace
}  // namespace quor
