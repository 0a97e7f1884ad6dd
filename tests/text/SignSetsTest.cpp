// Automatic sign sets without a window: the rules that share a sign's room
// among lines and columns (pure functions over the cell tables), and the
// text-store lines a laid-out sign leaves in HS01.TMP.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fonts/FontFixture.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "text/SignSets.h"

namespace quor {
namespace {

// The single sign of the examples: usable height 80, share 45, 4 lines.
TSignSetParams SingleSign(int lines = 4) {
    TSignSetParams p = ReadSignSetParams();
    p.height = 100;
    p.top = 10;
    p.bottom = 10;
    p.textShare = 45;
    p.lineCount = lines;
    return p;
}

// The table sign of the examples: usable width 80, rows area 60, 3 x 5.
TSignSetParams TableSign() {
    TSignSetParams p = ReadSignSetParams();
    p.width = 100;
    p.left = p.right = 10;
    p.height = 80;
    p.top = p.bottom = 10;
    p.columns = 3;
    p.rows = 5;
    p.textShare = 45;
    p.headerHeight = p.headerGap = p.footerGap = p.footerHeight = 0;
    return p;
}

class SignSets : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::ResetFontTestState();
        lines = std::make_unique<TSignLineTable>();
        columns = std::make_unique<TSignColumnTable>();
    }
    void ExpectLines(const TSignSetParams& p, std::vector<f32> heights, std::vector<f32> gaps) {
        for (std::size_t k = 0; k < heights.size(); ++k) {
            EXPECT_NEAR((*lines)[k].height, heights[k], 0.005) << "line " << k;
            EXPECT_NEAR((*lines)[k].gap, gaps[k], 0.005) << "line " << k;
        }
        f64 sum = 0;
        for (int k = 0; k < p.lineCount; ++k) sum += f64((*lines)[std::size_t(k)].height) + (*lines)[std::size_t(k)].gap;
        EXPECT_NEAR(sum, f64(p.height) - p.top - p.bottom, 0.01);
    }
    std::vector<TTextLine> Stored() {
        const std::string bytes = ReadAll(RunPath(kTextStoreName));
        TTextBlockHeader h;
        std::memcpy(&h, bytes.data(), kTextHeaderSize);
        EXPECT_EQ(bytes.size(), std::size_t(kTextHeaderSize) + std::size_t(h.lineCount) * kTextSlotSize);
        std::vector<TTextLine> out(std::size_t(h.lineCount));
        for (int i = 0; i < h.lineCount; ++i)
            std::memcpy(&out[std::size_t(i)], bytes.data() + kTextHeaderSize + i * kTextSlotSize, kTextLineSize);
        return out;
    }
    std::unique_ptr<TSignLineTable> lines;
    std::unique_ptr<TSignColumnTable> columns;
};

TEST_F(SignSets, EqualLinesAndAFixedHeight) {
    const TSignSetParams p = SingleSign();
    InitLineCells(*lines, p);
    ExpectLines(p, {9, 9, 9, 9}, {11, 11, 11, 11});
    EXPECT_FALSE(SetLineHeight(*lines, p, 0, 12));
    ExpectLines(p, {12, 8, 8, 8}, {14.667f, 9.778f, 9.778f, 9.778f});
    EXPECT_FLOAT_EQ((*lines)[0].weight, 1.5f);
    EXPECT_FLOAT_EQ((*lines)[1].weight, 1.0f);
    EXPECT_EQ((*lines)[0].heightFixed, 1);
    // A weight frees the height again and shares the rest by the weights.
    EXPECT_FALSE(SetLineWeight(*lines, p, 0, 2));
    ExpectLines(p, {14.4f, 7.2f, 7.2f, 7.2f}, {17.6f, 8.8f, 8.8f, 8.8f});
    EXPECT_EQ((*lines)[0].heightFixed, 0);
}

TEST_F(SignSets, OverConstrainedEditsRaiseTheProblemFlag) {
    TSignSetParams p = SingleSign();
    InitLineCells(*lines, p);
    // Fixed gaps of 10 on lines 1 and 2 leave 24 of the 44.
    EXPECT_FALSE(SetLineGap(*lines, p, 1, 10));
    EXPECT_FALSE(SetLineGap(*lines, p, 2, 10));
    EXPECT_TRUE(SetLineGap(*lines, p, 0, 30));
    EXPECT_NEAR((*lines)[0].gap, 24, 1e-4);
    EXPECT_NEAR((*lines)[3].gap, 0, 1e-4);
    // A height above the text total is cut to it; the others get nothing.
    InitLineCells(*lines, p);
    EXPECT_TRUE(SetLineHeight(*lines, p, 2, 50));
    EXPECT_NEAR((*lines)[2].height, 36, 1e-4);
    // One line finds no other line to take the rest of the gaps.
    p = SingleSign(1);
    InitLineCells(*lines, p);
    EXPECT_TRUE(SetLineHeight(*lines, p, 0, 20));
    EXPECT_TRUE(RedistributeGaps(*lines, p, 0, 1.0));
    EXPECT_TRUE(SetLineWeight(*lines, p, 0, 0));
}

TEST_F(SignSets, LineCountAndShareChanges) {
    TSignSetParams p = SingleSign();
    InitLineCells(*lines, p);
    p.lineCount = 6;
    SetLineCount(*lines, p);
    ExpectLines(p, {6, 6, 6, 6, 6, 6}, {44.0f / 6, 44.0f / 6, 44.0f / 6, 44.0f / 6, 44.0f / 6, 44.0f / 6});
    // Weights survive a count change; a new share scales what is there.
    SetLineWeight(*lines, p, 0, 3);
    p.lineCount = 4;
    SetLineCount(*lines, p);
    ExpectLines(p, {18, 6, 6, 6}, {11, 11, 11, 11});
    p.textShare = 60;
    SetLineShare(*lines, p);
    ExpectLines(p, {24, 8, 8, 8}, {8, 8, 8, 8});
}

TEST_F(SignSets, ColumnRedistribution) {
    TSignSetParams p = TableSign();
    InitColumnCells(*columns, p, kSignColumnShare);
    EXPECT_NEAR((*columns)[0].width, 21.333f, 1e-3);
    EXPECT_NEAR((*columns)[0].gap, 8, 1e-4);
    EXPECT_EQ((*columns)[100].alignment, 'Z');
    struct Case {
        f32 widen;
        f32 gaps, others;
        bool cut;
    } cases[] = {{6, 5, 21.333f, false}, {20, 0, 19.333f, false}, {80, 0, 21.333f, true}};
    for (const Case& c : cases) {
        InitColumnCells(*columns, p, kSignColumnShare);
        EXPECT_EQ(SetColumnWidth(*columns, 3, 0, 21.333f + c.widen), c.cut) << c.widen;
        EXPECT_NEAR((*columns)[0].gap, c.gaps, 1e-3) << c.widen;
        EXPECT_NEAR((*columns)[1].gap, c.gaps, 1e-3) << c.widen;
        EXPECT_NEAR((*columns)[1].width, c.others, 1e-3) << c.widen;
        f64 sum = 0;
        for (int k = 0; k < 3; ++k) sum += (*columns)[std::size_t(k)].width + (k < 2 ? (*columns)[std::size_t(k)].gap : 0);
        EXPECT_NEAR(sum, 80, 1e-3) << c.widen;
    }
    // A gap takes from the free widths down to 1 mm each, then the other gap.
    InitColumnCells(*columns, p, kSignColumnShare);
    EXPECT_FALSE(SetColumnGap(*columns, 3, 0, 14));
    EXPECT_NEAR((*columns)[2].width, 19.333f, 1e-3);
    InitColumnCells(*columns, p, kSignColumnShare);
    EXPECT_FALSE(SetColumnGap(*columns, 3, 0, 8 + 61 + 4));
    EXPECT_NEAR((*columns)[1].width, 1, 1e-4);
    EXPECT_NEAR((*columns)[1].gap, 4, 1e-3);
    InitColumnCells(*columns, p, kSignColumnShare);
    (*columns)[1].gapFixed = 1;
    EXPECT_TRUE(SetColumnGap(*columns, 3, 0, 100));
    EXPECT_NEAR((*columns)[0].gap, 8 + 61, 1e-3);
    // The last column's gap stays 0.
    EXPECT_FALSE(SetColumnGap(*columns, 3, 2, 5));
    EXPECT_EQ(+(*columns)[2].gap, 0);
}

TEST_F(SignSets, RowsFromTheShare) {
    TSignSetParams p = TableSign();
    f32 h = 0, g = 0;
    LineFromShare(p, h, g);
    EXPECT_NEAR(h, 5.4f, 1e-5);
    EXPECT_NEAR(g, 8.25f, 1e-5);
    // A header of 10 and gap 2 takes 12 off the rows area.
    p.headerHeight = 10;
    p.headerGap = 2;
    EXPECT_NEAR(SignRowsArea(p), 48, 1e-5);
    // One row: no gap, the share of the whole area.
    p = TableSign();
    p.rows = 1;
    LineFromShare(p, h, g);
    EXPECT_EQ(g, 0);
    EXPECT_NEAR(h, 27, 1e-5);
    h = 30;
    EXPECT_FALSE(ShareFromLineHeight(p, h, g));
    EXPECT_NEAR(p.textShare, 50, 1e-4);
    EXPECT_EQ(g, 0);
    // A line height beyond the area holds the share at 99.
    p = TableSign();
    h = 13;
    EXPECT_TRUE(ShareFromLineHeight(p, h, g));
    EXPECT_EQ(+p.textShare, 99);
    EXPECT_NEAR(h, 11.88f, 1e-4);
    EXPECT_NEAR(g, 0.15f, 1e-4);
    // The rows field keeps the store's limit with header and footer.
    p.columns = 1;
    p.headerHeight = p.footerHeight = 5;
    EXPECT_EQ(SignMaxRows(p), 3999);
    p.columns = 3;
    EXPECT_EQ(SignMaxRows(p), 1333);
}

TEST_F(SignSets, SingleSignIntoTheStore) {
    TSignSetParams p = SingleSign();
    p.width = 100;
    p.left = 10;
    p.right = 20;
    p.alignment = 'R';
    p.font = "FONTNAME_LONGER.QZE";
    InitLineCells(*lines, p);
    SetLineHeight(*lines, p, 0, 12);
    // Two stored lines: the first keeps its text and layer, the second is
    // empty and gets the placeholder; a third past the sign is cut.
    std::vector<TTextLine> old = {test::TestLine("KEEP"), test::TestLine(""), test::TestLine("GONE")};
    old[0].layer = 7;
    WriteAll(RunPath(kTextStoreName), test::StoreBytes(test::TestHeader(3), old));
    CurrentLayer = 4;
    ASSERT_TRUE(LayOutLinesS(p, *lines));
    const std::vector<TTextLine> got = Stored();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].text.Str(), "KEEP");
    EXPECT_TRUE(IsSignPlaceholder(got[1]));
    EXPECT_TRUE(IsSignPlaceholder(got[3]));
    f32 top = 90;
    for (int k = 0; k < 4; ++k) {
        const TTextLine& l = got[std::size_t(k)];
        const TSignLineCell& c = (*lines)[std::size_t(k)];
        EXPECT_EQ(+l.layer, 4);
        EXPECT_NEAR(l.y, top - c.height - c.gap / 2, 1e-4) << k;
        EXPECT_NEAR(l.x, 80, 1e-5);
        EXPECT_NEAR(l.lineWidth, 70, 1e-5);
        EXPECT_NEAR(l.height, c.height, 1e-5);
        EXPECT_NEAR(l.lineGap, (c.gap + c.height) * 10 / c.height, 1e-3);
        EXPECT_EQ(l.alignment, 82);
        EXPECT_EQ(l.widthMode, 'T');
        EXPECT_EQ(l.font.Str(), "FONTNAME_LON");
        top -= c.height + c.gap;
    }
    EXPECT_EQ(got[3].caseMode, 'K');
    EXPECT_EQ(+got[3].spacing, 2.5f);
    EXPECT_EQ(+TextBlockHeader.lineCount, 4);
}

TEST_F(SignSets, AnInvalidStoredLineEndsTheStore) {
    TSignSetParams p = SingleSign(3);
    InitLineCells(*lines, p);
    std::vector<TTextLine> old = {test::TestLine("A"), test::TestLine("B"), test::TestLine("C")};
    old[1].height = 0;
    WriteAll(RunPath(kTextStoreName), test::StoreBytes(test::TestHeader(3), old));
    ASSERT_TRUE(LayOutLinesS(p, *lines));
    const std::vector<TTextLine> got = Stored();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text.Str(), "A");
    EXPECT_TRUE(IsSignPlaceholder(got[1]));
    EXPECT_TRUE(IsSignPlaceholder(got[2]));
}

TEST_F(SignSets, TableSignNumberingAndPlaces) {
    TSignSetParams p = TableSign();
    p.columns = 2;
    p.rows = 3;
    p.headerHeight = 10;
    p.headerGap = 2;
    p.footerHeight = 6;
    p.footerGap = 2;
    InitColumnCells(*columns, p, kSignColumnShare);
    (*columns)[0].alignment = 'L';
    (*columns)[1].alignment = 'R';
    f32 h = 0, g = 0;
    LineFromShare(p, h, g);
    EXPECT_EQ(SignTableLineCount(p), 8);
    EXPECT_EQ(SignGridLineK(p, 0, 0), 1);
    EXPECT_EQ(SignGridLineK(p, 1, 2), 6);
    std::vector<TTextLine> old = {test::TestLine("HEAD")};
    old[0].layer = 9;
    WriteAll(RunPath(kTextStoreName), test::StoreBytes(test::TestHeader(1), old));
    ASSERT_TRUE(LayOutLinesK(p, *columns, h, g));
    const std::vector<TTextLine> got = Stored();
    ASSERT_EQ(got.size(), 8u);
    // Header: centred over the usable width, its layer kept.
    EXPECT_EQ(got[0].text.Str(), "HEAD");
    EXPECT_EQ(+got[0].layer, 9);
    EXPECT_NEAR(got[0].y, 80 - 10 - 10, 1e-5);
    EXPECT_NEAR(got[0].x, 50, 1e-5);
    EXPECT_EQ(got[0].alignment, 90);
    // Grid: column by column from the top; store lines 2..7 (1-based).
    const f32 f = 10 + 12, w = (*columns)[0].width, gap = (*columns)[0].gap;
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 3; ++r) {
            const TTextLine& l = got[std::size_t(SignGridLineK(p, c, r))];
            EXPECT_NEAR(l.y, 80 - f - (r + 1) * h - r * g, 1e-4);
            EXPECT_NEAR(l.x, c == 0 ? 10 : 10 + w + gap + w, 1e-4);
            EXPECT_EQ(l.alignment, c == 0 ? 76 : 82);
            EXPECT_NEAR(l.lineWidth, w, 1e-5);
            EXPECT_EQ(+l.layer, 0);
            EXPECT_TRUE(IsSignPlaceholder(l));
            EXPECT_NEAR(l.lineGap, (g + h) * 10 / h, 1e-3);
        }
    // Footer: the last line, on the bottom margin.
    EXPECT_NEAR(got[7].y, 10, 1e-5);
    EXPECT_NEAR(got[7].height, 6, 1e-5);
    EXPECT_EQ(SignLineLabel(8), "<008>");
}

TEST_F(SignSets, StateAndPlateKind) {
    CreateAutoSignState();
    ASSERT_NE(AutoSignState, nullptr);
    TAutoSignState* first = AutoSignState;
    CreateAutoSignState();
    EXPECT_EQ(AutoSignState, first);
    EXPECT_EQ(AutoSignState->columnShare, 0.8f);
    EnsureSignColumnTable();
    EnsurePlateKind();
    EXPECT_EQ(AutoSignState->plateSignKind, kPlateTableSigns);
    EnsureSignLineTable();
    EnsurePlateKind();
    EXPECT_EQ(AutoSignState->plateSignKind, kPlateTableSigns);
    FreeAutoSignState();
    EXPECT_EQ(AutoSignState, nullptr);
}

}  // namespace
}  // namespace quor
