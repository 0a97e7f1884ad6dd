// The live line and the block rule on the store's bytes: loading or making
// line n, the block a line belongs to, a property carried through a block,
// growing the store at its limit, the default line and the count after a
// compaction.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fonts/TextLayoutSupport.h"
#include "fonts/TextPicking.h"
#include "fonts/TextStore.h"
#include "foundation/settings/ParamStore.h"
#include "text/TextBlocks.h"

namespace quor {
namespace {

using test::StoreBytes;
using test::TestHeader;
using test::Below;
using test::TestLine;

class TextBlocks : public test::LayoutTest {
protected:
    void WriteStore(const std::vector<TTextLine>& lines) {
        WriteAll(RunPath(kTextStoreName), StoreBytes(TestHeader(), lines));
        LoadTextBlockHeader();
    }
    std::string Store() { return ReadAll(RunPath(kTextStoreName)); }
    TTextLine Stored(int n) {
        TTextLine l{};
        EXPECT_EQ(ReadStoredTextLine(kTextStoreName, n, l), kTextSlotSize) << n;
        return l;
    }
};

TEST_F(TextBlocks, LoadOrCreateReadsOnlyWholeLinesWithinTheCount) {
    TTextLine one = TestLine("ONE", 76, 5, 50), two = TestLine("TWO", 76, 5, 30);
    struct Case {
        const char* what;
        std::string bytes;
        i16 n;
        const char* text;  // what CurrentTextLine holds afterwards
        i64 size;          // the store's size afterwards
    };
    const std::string full = StoreBytes(TestHeader(), {one, two});
    const Case cases[] = {
        {"an empty store gets header and line 1", "", 1, "", kTextHeaderSize + kTextSlotSize},
        {"line 2 of two", full, 2, "TWO", i64(full.size())},
        {"count + 1 is made, the count stays", full, 3, "", i64(full.size()) + kTextSlotSize},
        {"a store ending inside line 2's extra block", full.substr(0, full.size() - 1), 2, "",
         i64(full.size())},
    };
    for (const Case& c : cases) {
        WriteAll(RunPath(kTextStoreName), c.bytes);
        CurrentTextLine = TTextLine{};
        i16 n = c.n;
        LoadOrCreateTextLine(n);
        EXPECT_EQ(CurrentTextLine.text.Str(), c.text) << c.what;
        EXPECT_FALSE(TextLineInvalid(CurrentTextLine)) << c.what;
        EXPECT_EQ(i64(Store().size()), c.size) << c.what;
        TTextBlockHeader h{};
        ReadTextBlockHeader(h);
        EXPECT_EQ(+h.lineCount, c.bytes.empty() ? 0 : 2) << c.what;
        if (c.n == 1 && c.bytes.empty()) {
            TTextLine written{};
            ASSERT_EQ(ReadStoredTextLine(kTextStoreName, 1, written), kTextSlotSize);
            EXPECT_EQ(std::memcmp(&written, &CurrentTextLine, sizeof written), 0);
        }
    }
}

TEST_F(TextBlocks, BlocksFollowTheStackingRule) {
    const TTextLine a = TestLine("A", 76, 10, 80);
    const TTextLine b = Below(a, TestLine("B", 76));
    TTextLine arc = Below(b, TestLine("C", 76));
    arc.radius = -50;
    TTextLine centred = Below(b, TestLine("D", 90));
    TTextLine reversed = Below(b, TestLine("E", 76));
    reversed.direction = 'N';
    const TTextLine c = Below(b, TestLine("F", 76));
    TTextLine off = c;
    off.y += 0.003f;
    struct Case {
        const char* what;
        TTextLine third;
        int first, last;  // block of line 2
    };
    const Case cases[] = {
        {"three stacked lines", c, 1, 3},
        {"an arc line is never in a block", arc, 1, 2},
        {"another alignment starts a block", centred, 1, 2},
        {"another direction starts a block", reversed, 1, 2},
        {"0.003 mm off the stacked place", off, 1, 2},
    };
    for (const Case& k : cases) {
        WriteStore({a, b, k.third});
        int first = 0, last = 0;
        FindTextBlock(2, true, first, last);
        EXPECT_EQ(first, k.first) << k.what;
        EXPECT_EQ(last, k.last) << k.what;
        FindTextBlock(2, false, first, last);
        EXPECT_EQ(first, 2) << k.what;
        EXPECT_EQ(last, 2) << k.what;
    }
}

TEST_F(TextBlocks, PropertiesCarryThroughTheBlock) {
    const TTextLine a = TestLine("A", 76, 10, 80);
    const TTextLine b = Below(a, TestLine("B", 76));
    const TTextLine c = Below(b, TestLine("C", 76));
    struct Case {
        const char* what;
        u8 code;
        bool blockMode;
        u8 alignments[3];
        f32 heights[3];
    };
    // Line 2 is written with height 5 and alignment 90 (centre); the code
    // says which of them the other lines get.
    const Case cases[] = {
        {"height in block mode", kPropHeight, true, {76, 90, 76}, {5, 5, 5}},
        {"height always counts as block mode", kPropHeight, false, {76, 90, 76}, {5, 5, 5}},
        {"alignment in block mode", kPropAlignment, true, {90, 90, 90}, {10, 5, 10}},
        {"alignment of line 2 alone", kPropAlignment, false, {76, 90, 76}, {10, 5, 10}},
    };
    for (const Case& k : cases) {
        WriteStore({a, b, c});
        TTextLine record = b;
        record.height = 5;
        record.alignment = 90;
        record.text = "NEW";
        int first = 0, last = 0;
        CarryLineProperty(2, record, k.code, k.blockMode, first, last);
        const TTextLine got[3] = {Stored(1), Stored(2), Stored(3)};
        EXPECT_EQ(Stored(2).text.Str(), "NEW") << k.what;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(got[i].alignment, k.alignments[i]) << k.what << " line " << i + 1;
            EXPECT_FLOAT_EQ(got[i].height, k.heights[i]) << k.what << " line " << i + 1;
        }
        // The first line keeps its place; the others are stacked again.
        EXPECT_FLOAT_EQ(+got[0].y, +a.y) << k.what;
        if (k.blockMode || k.code == kPropHeight) {
            const TTextLine b2 = Below(got[0], got[1]), c2 = Below(got[1], got[2]);
            EXPECT_NEAR(+got[1].y, +b2.y, 1e-4) << k.what;
            EXPECT_NEAR(+got[2].y, +c2.y, 1e-4) << k.what;
        }
    }
}

TEST_F(TextBlocks, NewLinesStopAtTheStoreLimit) {
    // A store at its limit: the header says so; the slots need not exist.
    WriteStore({TestLine("A", 76, 10, 80)});
    TextBlockHeader.lineCount = i16(kMaxTextLines);
    WriteTextBlockHeader(TextBlockHeader, 0);
    const std::string before = Store();
    CurrentTextLine = TestLine("A", 76, 10, 80);
    CurrentTextLineNo = i16(kMaxTextLines + 1);
    EXPECT_FALSE(EnsureTextLine());
    EXPECT_EQ(Store(), before);
    EXPECT_EQ(CurrentTextLineNo, kMaxTextLines);
    EXPECT_EQ(Boxes(), std::vector<std::string>{MessageText(2283, -kMessageTextLength)});

    // Below the limit the line in memory is stacked below itself, emptied
    // and written; the count follows.
    WriteStore({TestLine("A", 76, 10, 80)});
    CurrentTextLine = Stored(1);
    CurrentTextLineNo = 2;
    EXPECT_TRUE(EnsureTextLine());
    const TTextLine two = Stored(2);
    EXPECT_EQ(two.text.len, 0);
    EXPECT_NEAR(+two.y, 80 - 15, 1e-4);
    TTextBlockHeader h{};
    ReadTextBlockHeader(h);
    EXPECT_EQ(+h.lineCount, 2);
}

TEST_F(TextBlocks, TheDefaultLineIsLineOneWithoutPlaceAndText) {
    TTextLine one = TestLine("HELLO", 90, 40, 60);
    one.widthMode = 'T';
    one.lineWidth = 50;
    WriteStore({one});
    StoreDefaultTextLine();
    TTextLine stored{};
    ReadParamRecord(38, &stored, kTextLineSize);
    TTextLine expected = one;
    expected.x = expected.y = 0;
    expected.text = "";
    expected.widthMode = 'V';
    // Only the text's length counts; the bytes after it are left over.
    EXPECT_EQ(stored.text.len, 0);
    TTextLine got = stored;
    std::memset(got.text.chars, 0, sizeof got.text.chars);
    std::memset(expected.text.chars, 0, sizeof expected.text.chars);
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);

    // An invalid line 1 leaves record 38 as it was.
    TTextLine bad = one;
    bad.height = 0;
    WriteStore({bad});
    StoreDefaultTextLine();
    TTextLine again{};
    ReadParamRecord(38, &again, kTextLineSize);
    EXPECT_EQ(std::memcmp(&again, &stored, sizeof again), 0);
}

TEST_F(TextBlocks, CompactionRefreshesTheLiveCount) {
    WriteStore({TestLine("A"), TestLine(""), TestLine("C"), TestLine("")});
    ASSERT_EQ(+TextBlockHeader.lineCount, 4);
    CompactTextStore();
    EXPECT_EQ(+TextBlockHeader.lineCount, 2);
    // A line written afterwards keeps the compacted count.
    TTextLine l = TestLine("B");
    WriteTextLine(2, l);
    TTextBlockHeader h{};
    ReadTextBlockHeader(h);
    EXPECT_EQ(+h.lineCount, 2);
}

}  // namespace
}  // namespace quor
