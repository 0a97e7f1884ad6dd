// The text tools' operations on a store of six lines: marks, the rubber
// band's click/box threshold, delete and compaction, mirror, the template
// (line gap, size factor), fonts by height, centring on an object and
// converting into layer vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "fonts/FontFixture.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextStore.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "text/TextToolsWorkspace.h"

namespace quor {
namespace {

// Runs the text tools' operations directly, without scripted input, on a store of six lines that
// climb from 10, 10 in steps of 15 in x and 10 in y. SetUp writes the store, then loads its header
// and the frame table. The tests mark lines, which fills the shared TextTools.marks, call an
// operation that works on those marks, and read the result back from the store or the layer files.
// The order of marking matters, as stacking and converting follow it.
class TextTools6 : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        test::ResetFontTestState();
        WriteAll(RunPath("T.QZE"), test::TestFontBytes());
        FreeFontCache();
        test::PlaceView(test::kView640);
        for (int k = 0; k < 6; ++k) lines_[k] = test::TestLine("AB", 76, 10.0f + 15 * k, 10.0f + 10 * k);
        lines_[5].text = "";  // a line without text is never valid
        WriteAll(RunPath(kTextStoreName), test::StoreBytes(test::TestHeader(), {lines_, lines_ + 6}));
        LoadTextBlockHeader();
        LoadTextFrames();
    }
    void TearDown() override {
        // The frames go before the base fixture is torn down, the reverse of the order in SetUp.
        FreeTextFrames();
        HeadlessTest::TearDown();
    }
    TTextLine Line(int n) {
        TTextLine l{};
        EXPECT_GE(ReadStoredTextLine(kTextStoreName, n, l), kTextLineSize);
        return l;
    }
    std::string StoreLines() {
        const std::string all = ReadAll(RunPath(kTextStoreName));
        std::string out;
        // Takes only the line record at the start of each slot, so the header and the rest of the
        // slot stay out of the comparison.
        for (int n = 0; n < 6; ++n) out += all.substr(std::size_t(kTextHeaderSize + n * kTextSlotSize), kTextLineSize);
        return out;
    }
    TTextLine lines_[6];
};

TEST_F(TextTools6, MarksKeepOneEntryPerLineAndSkipInvalidLines) {
    EXPECT_FALSE(TextTools.noText);
    MarkTextLine(2);
    MarkTextLine(2);
    MarkTextLine(4);
    EXPECT_EQ(TextTools.marks, (std::vector<i16>{2, 4}));
    MarkAllTextLines();
    // Marks keep the order in which they were set: 2 and 4 stay in front, and the lines still
    // missing are appended by number.
    EXPECT_EQ(TextTools.marks, (std::vector<i16>{2, 4, 1, 3, 5})) << "line 6 has no text";
    UnmarkAllTextLines();
    EXPECT_TRUE(TextTools.marks.empty());
    // A mark is held twice, in the list and as a flag in the frame table, and both have to be
    // cleared.
    for (const TTextFrameEntry& e : TextTools.table) EXPECT_EQ(e.marked, 0);
}

TEST_F(TextTools6, RubberBandOfSixPixelsIsAClickAndAClickTakesTheNearestLine) {
    const f32 scale = 4;  // pixels per mm
    struct Case {
        // A box needs more than 6 pixels along one axis, whatever the sign. 6 by 6 pixels is still
        // a click although its diagonal is about 8.5, so the axes are tested one by one.
        f32 dx, dy;
        bool box;
    } cases[] = {{5 / scale, 0, false}, {0, 5 / scale, false}, {6 / scale, 6 / scale, false},
                 {7 / scale, 0, true},  {0, -7 / scale, true}, {-7 / scale, 1, true}};
    for (const Case& c : cases) EXPECT_EQ(RubberBandIsBox(c.dx, c.dy, scale), c.box) << c.dx << " " << c.dy;

    EXPECT_EQ(MarkNearestTextLine(26, 21, 5), 2);
    EXPECT_EQ(MarkNearestTextLine(26, 21, 5), 0) << "a marked line is not taken again";
    EXPECT_EQ(MarkNearestTextLine(200, 200, 5), 0);
    MarkTextLinesInBox(MakeBox(40, 30, 55, 40));  // lines 3 and 4, bounds included
    EXPECT_EQ(TextTools.marks, (std::vector<i16>{2, 3, 4}));
}

TEST_F(TextTools6, DeleteThenCompactDropsTheLines) {
    MarkTextLine(2);
    MarkTextLine(4);
    DeleteMarkedTextLines();
    EXPECT_TRUE(TextTools.marks.empty());
    // Deleting only empties the text, so the line numbers hold until the store is compacted.
    EXPECT_EQ(+Line(2).text.len, 0);
    EXPECT_TRUE(CompactIfDeleted());
    EXPECT_EQ(+TextBlockHeader.lineCount, 3) << "lines 2, 4 and the empty line 6 removed";
    EXPECT_EQ(+Line(2).x, +lines_[2].x);
}

TEST_F(TextTools6, MirrorTwiceRestoresTheBytesAndOnceNegates) {
    const std::string before = StoreLines();
    MarkTextLine(1);
    MarkTextLine(3);
    MirrorMarkedTextLines();
    EXPECT_EQ(+Line(1).widthFactor, -lines_[0].widthFactor);
    EXPECT_EQ(+Line(3).lineWidth, -lines_[2].lineWidth);
    EXPECT_EQ(+Line(2).widthFactor, +lines_[1].widthFactor);
    MirrorMarkedTextLines();
    EXPECT_EQ(StoreLines(), before);
}

TEST_F(TextTools6, LineGapStacksBelowTheFirstAndSizeFactorDoubles) {
    MarkTextLine(3);
    MarkTextLine(1);
    MarkTextLine(5);
    TTextLine tpl = Line(3);
    tpl.lineGap = 20;
    ASSERT_TRUE(ApplyTextTemplate(tpl, kTplLineGap, 1.0f));
    const TTextLine a = Line(3), b = Line(1), c = Line(5);
    EXPECT_EQ(+a.x, +lines_[2].x);
    EXPECT_EQ(+a.y, +lines_[2].y) << "the first stays";
    EXPECT_EQ(+b.x, +test::Below(a, b).x);
    EXPECT_EQ(+b.y, +test::Below(a, b).y);
    EXPECT_LT(+b.y, +a.y);
    EXPECT_EQ(+c.y, +test::Below(b, c).y);
    EXPECT_LT(+c.y, +b.y);

    EXPECT_FALSE(ApplyTextTemplate(tpl, 0, 1.0f)) << "no flag and factor 1 change nothing";
    // With no flag set only the factor acts, so the marked height goes from 10 to 20.
    ASSERT_TRUE(ApplyTextTemplate(tpl, 0, 2.0f));
    EXPECT_EQ(+Line(1).height, 20);
    EXPECT_EQ(+Line(2).height, 10) << "an unmarked line keeps its height";
}

TEST_F(TextTools6, FontsByHeightAndTheirStoredSettings) {
    // Both thresholds belong to the class below them: 5 is still class 1 and 11 still class 2,
    // while 11.5 is class 3.
    EXPECT_EQ(FontClassForHeight(5, 5, 11), 1);
    EXPECT_EQ(FontClassForHeight(8, 5, 11), 2);
    EXPECT_EQ(FontClassForHeight(11.5f, 5, 11), 3);
    EXPECT_EQ(FontClassForHeight(11, 5, 11), 2);
    const f32 heights[3] = {5, 8, 11.5f};
    for (int k = 0; k < 3; ++k) {
        TTextLine l = Line(k + 1);
        l.height = heights[k];
        ASSERT_TRUE(WriteTextLine(k + 1, l));
        MarkTextLine(k + 1);
    }
    for (const char* f : {"F1.QZE", "F2.QZE", "F3.QZE"}) WriteAll(RunPath(f), test::TestFontBytes());
    TFontsByHeight s;
    s.threshold1 = 5;
    s.threshold2 = 11;
    s.font1 = "F1.QZE";
    s.font2 = "F2.QZE";
    s.font3 = "F3.QZE";
    StoreFontsByHeight(s);
    const TFontsByHeight back = LoadFontsByHeight();
    EXPECT_EQ(+back.threshold2, 11);
    EXPECT_EQ(back.font3, "F3.QZE");
    // Applies the settings as read back, so a value lost in storing would show up in the font
    // names below.
    ApplyFontsByHeight(back);
    EXPECT_EQ(TextLineFontName(Line(1)), "F1.QZE");
    EXPECT_EQ(TextLineFontName(Line(2)), "F2.QZE");
    EXPECT_EQ(TextLineFontName(Line(3)), "F3.QZE");
    EXPECT_EQ(TextLineFontName(Line(4)), "T.QZE");
}

TEST_F(TextTools6, CentringOneLineRightOfAnObjectMovesItVerticallyToTheMiddle) {
    MarkTextLine(2);
    // An object left of line 2 (at 25, 20): its centre (-20, 0).
    f32 dx = 0, dy = 0;
    ASSERT_TRUE(MarkedTextsCentreOffset(-20, 0, dx, dy));
    ASSERT_GE(std::fabs(dx), 1.5f * std::fabs(dy)) << "dx dominates: the vertical offset remains";
    // Passing 0 for x keeps the line in its column; only the vertical offset is applied.
    CentreMarkedLines(-20, 0, 0, dy);
    const TTextLine l = Line(2);
    EXPECT_EQ(+l.x, +lines_[1].x);
    EXPECT_EQ(+l.y, 0);
    // The top two bits change with the move, and the low six bits must survive it.
    EXPECT_EQ(l.alignment & 0xC0, 0x80);
    EXPECT_EQ(+l.alignment & 0x3F, +lines_[1].alignment & 0x3F);
}

TEST_F(TextTools6, ConvertToAMissingTargetLayerCreatesItWithTheLaidOutLines) {
    // The layer files lie in the run directory (the program names them in
    // its own path form).
    std::remove("Layer7.TMP");
    MarkTextLine(4);
    MarkTextLine(1);
    // Here -1 stands for each line's own layer, which is layer 1, so -1 and 1 give the same
    // answer.
    EXPECT_TRUE(ConvertWouldDuplicate(-1));
    EXPECT_FALSE(ConvertWouldDuplicate(7));
    EXPECT_TRUE(ConvertWouldDuplicate(1));
    ASSERT_EQ(ConvertMarkedLines(7, false), 2);
    const test::Records got = test::ReadRecords("Layer7.TMP");
    // The same lines laid out one by one.
    test::Records want;
    // The same order as the marks, since the records are compared in sequence.
    for (int n : {4, 1}) {
        TTextLine l = Line(n);
        TTextFrame f{};
        ComputeTextLineFrame(TextBlockHeader, l, f, false, 0, 0);
        i32 ch = 0;
        OpenChannel("Expect.TMP", 2, ch, 2);
        ASSERT_NE(ch, 0);
        ASSERT_TRUE(TextLineToVectors(TextBlockHeader, l, f, ch));
        CloseChannel(ch);
        const test::Records one = test::ReadRecords("Expect.TMP");
        want.insert(want.end(), one.begin(), one.end());
    }
    // Without this check, two empty results would compare as equal.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(test::Show(got), test::Show(want));
    EXPECT_EQ(Line(1).text.Str(), "AB") << "kept";

    // The first conversion kept texts and marks, so the same two lines are converted again; true
    // now deletes their texts.
    ASSERT_EQ(ConvertMarkedLines(-1, true), 2);
    EXPECT_EQ(+Line(4).text.len, 0);
    EXPECT_TRUE(TextTools.marks.empty());
    EXPECT_EQ(test::ReadRecords("Layer1.TMP").size(), want.size()) << "appended to each line's own layer";
}

}  // namespace
}  // namespace quor
