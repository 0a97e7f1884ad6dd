/*
 * Covers field splitting, 16.16 fixed-point conversion, number formatting and a few conversions
 * with special limits. The functions take plain values and the tests share no state, so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/SmallHelpers.h"

using namespace quor;

TEST(SmallHelpers, SplitAtChar) {
    std::vector<std::string> f;
    i32 n = 0;
    // A closing separator adds no field, while two in a row give an empty one.
    SplitAtChar("a;;b;", ';', f, n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(f, (std::vector<std::string>{"a", "", "b"}));
    SplitAtChar("x;y", ';', f, n);
    EXPECT_EQ(f, (std::vector<std::string>{"x", "y"}));
    SplitAtChar(std::string(30, ';') + "tail", ';', f, n);
    // The number of fields is capped at 21, so the tail is lost here.
    EXPECT_EQ(n, 21);
    SplitAtChar("", ';', f, n);
    EXPECT_EQ(n, 0);
}

TEST(SmallHelpers, TabFields) {
    const std::string t = "a\tb\tc";
    EXPECT_EQ(TabField(t, 0), "a");
    EXPECT_EQ(TabField(t, 1), "b");
    EXPECT_EQ(TabField(t, 2), "");  // no closing tab
    EXPECT_EQ(TabField("", 0), "");
    EXPECT_EQ(TabFieldInt("12\tx\t", 0), 12);
    EXPECT_EQ(TabFieldInt("12\tx\t", 1), 0);
}

TEST(SmallHelpers, FixedPointPoints) {
    TPointFx p;
    // The whole part is rounded down and the fraction added: -0.5 is -1 + 32768/65536. 40000
    // exceeds the 16-bit whole part and is held at 32767.
    FloatsToPointFx(p, -0.5f, 40000.0f);
    EXPECT_EQ(p.xInt, -1);
    EXPECT_EQ(p.xFract, 32768);
    EXPECT_EQ(p.yInt, 32767);
    EXPECT_EQ(p.yFract, 0);
    EXPECT_FLOAT_EQ(PointFxX(p), -0.5f);
    for (f32 v : {0.0f, 1.25f, -3.7f, 123.456f, -32768.0f}) {
        FloatsToPointFx(p, v, -v);
        f32 x, y;
        PointFxToFloats(p, x, y);
        EXPECT_NEAR(x, v, 1.0 / 65536) << v;
        EXPECT_NEAR(y, -v > 32767 ? 32767 : -v, 1.0 / 65536) << v;
    }
}

TEST(SmallHelpers, FormattingAndTrimming) {
    std::string s;
    FormatThousandths(s, 12345);
    EXPECT_EQ(s, " 12.345");
    FormatThousandths(s, 5);
    EXPECT_EQ(s, " 0.005");
    FormatThousandths(s, -1500);
    EXPECT_EQ(s, " -1.500");
    EXPECT_EQ(ContrastGreyColor(274), 15);
    EXPECT_EQ(ContrastGreyColor(261), 8);
    // Only the low byte decides, so 0x100 is false.
    EXPECT_TRUE(ByteToBool(0x101));
    EXPECT_FALSE(ByteToBool(0x100));
    ShortStr t = "ab  ";
    // Trimming starts before the given position, here one past the end.
    TrimBlanksFrom(t, t.Length() + 1);
    EXPECT_EQ(t.Str(), "ab");
    ShortStr u = "   ";
    TrimBlanksFrom(u, 4);
    EXPECT_EQ(u.Length(), 0);
    EXPECT_THROW(AbortPreview(), TPreviewAbort);
}
