#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Pascal.h"

using namespace quor;

TEST(Pascal, RoundIsHalfToEvenAndSaturates) {
    struct Case { double v; i32 want; };
    const Case cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {-2.6, -3},
        {1e12, std::numeric_limits<i32>::max()}, {-1e12, std::numeric_limits<i32>::min()},
        {std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Round(c.v), c.want) << c.v;
}

TEST(Pascal, TruncCutsTowardZeroAndSaturates) {
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Trunc(1e20), std::numeric_limits<i32>::max());
    EXPECT_EQ(Trunc(-1e20), std::numeric_limits<i32>::min());
    EXPECT_EQ(Trunc(std::nan("")), 0);
}

TEST(Pascal, ShortStringZeroFillsAndCuts) {
    ShortString<5> s = "abcdef";
    EXPECT_EQ(s.Length(), 5);
    EXPECT_EQ(s.Str(), "abcde");
    s = "xy";
    EXPECT_EQ(s.Length(), 2);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(s.chars[i], 0);
    EXPECT_EQ(s.At(1), 'x');
    EXPECT_EQ(s.At(3), '\0');
    static_assert(sizeof(ShortString<11>) == 12);
}

TEST(Pascal, OneBasedStringHelpers) {
    EXPECT_EQ(PCopy("abcdef", 2, 3), "bcd");
    EXPECT_EQ(PCopy("abc", 3, 10), "c");
    EXPECT_EQ(PCopy("abc", 4, 1), "");
    EXPECT_EQ(PPos("cd", "abcdcd"), 3);
    EXPECT_EQ(PPos("x", "abc"), 0);
    std::string s = "abcdef";
    PDelete(s, 2, 2);
    EXPECT_EQ(s, "adef");
    PInsert("XY", s, 2);
    EXPECT_EQ(s, "aXYdef");
}

TEST(Pascal, Real48KnownBytesAndRoundTrip) {
    // 1.0 is exponent 129 with an empty fraction.
    Real48 one = EncodeReal48(1.0);
    const u8 oneBytes[6] = {0x81, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(one.b, oneBytes, 6), 0);
    Real48 minusHalf = EncodeReal48(-0.5);
    const u8 mhBytes[6] = {0x80, 0, 0, 0, 0, 0x80};
    EXPECT_EQ(std::memcmp(minusHalf.b, mhBytes, 6), 0);
    for (double v : {0.0, 1.0, -0.5, 3.14159265358979, 1e-10, 12345.678, -1e30})
        EXPECT_NEAR(DecodeReal48(EncodeReal48(v)), v, std::fabs(v) * 1e-11) << v;
}
