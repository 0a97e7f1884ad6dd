// Text lines beside the drawing: the store's presence, the extent of arc and
// straight texts, and lines moved and scaled with a transform (an arc text's
// radius scales with its height).
#include <gtest/gtest.h>

#include "drawing/DrawingFixture.h"
#include "drawing/TextLineHelpers.h"
#include "drawing/VectorExtents.h"
#include "fonts/TextLayoutSupport.h"

namespace quor::test {
namespace {

class TextLineHelpers : public LayoutTest {
protected:
    void Store(const std::vector<TTextLine>& lines) { WriteAll(RunPath("HS01.TMP"), StoreBytes(header_, lines)); }
    TTextLine Line(int n) {
        TTextLine l{};
        ReadStoredTextLine(kTextStoreName, n, l);
        return l;
    }
    // The extent a line's strokes give when laid out alone.
    TExtent2D StrokeExtent(const TTextLine& line) {
        WriteAll(RunPath("ONE.TMP"), Pack(LaidOut(line)));
        TExtent2D e;
        FileExtent2D("ONE.TMP", e);
        return e;
    }
};

TEST_F(TextLineHelpers, StorePresentNeedsAHeaderWithLines) {
    EXPECT_FALSE(TextStorePresent()) << "no store";
    WriteAll(RunPath("HS01.TMP"), std::string(100, '\0'));
    EXPECT_FALSE(TextStorePresent()) << "shorter than its header";
    Store({});
    EXPECT_FALSE(TextStorePresent()) << "no lines";
    Store({TestLine("AB")});
    EXPECT_TRUE(TextStorePresent());
    EXPECT_EQ(i16(TextBlockHeader.lineCount), 1);
}

TEST_F(TextLineHelpers, ExtentOfAStraightTextIsItsFrameAndOfAnArcTextItsStrokes) {
    TTextLine straight = TestLine("AB", 76, 10, 20);
    TTextLine arc = TestLine("AB", 76, 100, 100);
    arc.radius = 40;
    arc.layer = 2;
    Store({straight, arc});

    TExtent2D e;
    TextLinesExtent(1, e);
    const TTextFrame f = Frame(straight);
    const f32 xs[] = {f.c0.x, f.c1.x, f.c2.x, f.c3.x}, ys[] = {f.c0.y, f.c1.y, f.c2.y, f.c3.y};
    EXPECT_EQ(f32(e.min.x), *std::min_element(xs, xs + 4));
    EXPECT_EQ(f32(e.max.x), *std::max_element(xs, xs + 4));
    EXPECT_EQ(f32(e.min.y), *std::min_element(ys, ys + 4));
    EXPECT_EQ(f32(e.max.y), *std::max_element(ys, ys + 4));

    TextLinesExtent(2, e);
    const TExtent2D strokes = StrokeExtent(arc);
    EXPECT_EQ(f32(e.min.x), f32(strokes.min.x));
    EXPECT_EQ(f32(e.max.y), f32(strokes.max.y));

    TExtent2D both;
    TextLinesExtent(-1, both);
    EXPECT_EQ(f32(both.min.x), std::min(f32(strokes.min.x), *std::min_element(xs, xs + 4)));
    EXPECT_EQ(f32(both.max.x), std::max(f32(strokes.max.x), *std::max_element(xs, xs + 4)));

    TextLinesExtent(7, e);
    EXPECT_EQ(f32(e.min.x), kEmptyExtentMin) << "no line on layer 7";
}

TEST_F(TextLineHelpers, MoveAndScaleTheLinesOfALayer) {
    TTextLine arc = TestLine("AB", 76, 10, 20);
    arc.radius = 30;
    TTextLine other = TestLine("AB", 76, 5, 5);
    other.layer = 3;
    Store({arc, other});

    TransformTextLines(1, MakeRecord(10, 2, 3), MakeRecord(10, 0, 0), kTextMove);
    EXPECT_EQ(f32(Line(1).x), 12.0f);
    EXPECT_EQ(f32(Line(1).y), 23.0f);
    EXPECT_EQ(f32(Line(2).x), 5.0f) << "another layer's line stays";

    TransformTextLines(-1, MakeRecord(10, 2, 2), MakeRecord(10, 10, 10), kTextScale);
    const TTextLine scaled = Line(1);
    EXPECT_EQ(f32(scaled.x), 14.0f);
    EXPECT_EQ(f32(scaled.y), 36.0f);
    EXPECT_EQ(f32(scaled.height), 20.0f);
    EXPECT_EQ(f32(scaled.radius), 60.0f) << "the arc scales with the text";
    EXPECT_EQ(f32(Line(2).x), 0.0f);

    // The stored frame is the one of the changed line.
    u8 extra[kTextExtraSize];
    TTextLine l;
    ReadStoredTextLine(kTextStoreName, 1, l, extra);
    const TTextFrame expected = Frame(l);
    EXPECT_EQ(std::memcmp(extra, &expected, sizeof expected), 0);
}

}  // namespace
}  // namespace quor::test
