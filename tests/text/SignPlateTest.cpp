// Sign plates, text fitting and the text-list range without a window: the
// grid and the places of the signs, the dealing of the store's lines out to
// the signs, borders and cutting lines, and the factors of the fitting.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fonts/FontFixture.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "text/AutoSignMenu.h"
#include "text/SignFitting.h"
#include "text/SignPlate.h"
#include "text/SignSets.h"

namespace quor {
namespace {

// The plate of the examples: 100 x 100, margins 5, distances 5, signs
// 40 x 25.
TSignSetParams ExamplePlate(int signs, i16 fillOrder = kPlateFillAlternate) {
    // Starts from the stored parameters and sets what the grid and the borders depend on. The room
    // inside the margins is 90 x 90, which holds two columns and three rows, so six signs at most.
    TSignSetParams p = ReadSignSetParams();
    p.width = 40;
    p.height = 25;
    // These are the margins inside each sign; the plate's own margins and the distances between
    // signs follow separately.
    p.left = p.right = p.top = p.bottom = 2;
    p.plateWidth = p.plateHeight = 100;
    p.plateLeft = p.plateBottom = p.plateRight = p.plateTop = 5;
    p.plateDx = p.plateDy = 5;
    p.signCount = signs;
    p.fillOrder = fillOrder;
    p.borderKind = kSignBorderNone;
    p.borderLayer = 3;
    return p;
}

// WritePlateLines needs the line table held by the auto-sign state, so the state is created for
// each test and released before the base class cleans up.
class SignPlate : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::ResetFontTestState();
        CreateAutoSignState();
    }
    void TearDown() override {
        FreeAutoSignState();
        RunDirTest::TearDown();
    }
    // Reads the store back from its file, which must hold at least a header. The size check wants
    // whole slots, and only the line part of each slot is copied.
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
    // Writes lines T1 to Tn with a matching count in the header, so a text tells which stored line
    // it came from. With n = 0 the store is a bare header.
    void StoreTexts(int n) {
        std::vector<TTextLine> lines;
        for (int k = 0; k < n; ++k) lines.push_back(test::TestLine("T" + std::to_string(k + 1)));
        WriteAll(RunPath(kTextStoreName), test::StoreBytes(test::TestHeader(n), lines));
    }
    // A single sign of n lines in the line table.
    TSignSetParams SingleSignPlate(int n, int signs) {
        TSignSetParams p = ExamplePlate(signs);
        p.lineCount = n;
        p.textShare = 50;
        // The cells are set up from p, so the line count and the text share must be set before
        // this call.
        InitLineCells(EnsureSignLineTable(), p);
        return p;
    }
};

TEST_F(SignPlate, GridAndPlacesInTheThreeFillOrders) {
    TSignSetParams p = ExamplePlate(5);
    const TPlateGrid g = PlateGridSize(p);
    EXPECT_EQ(g.columns, 2);  // (90 + 5) / 45 = 2.1
    EXPECT_EQ(g.rows, 3);     // ceil(5 / 2), 3 fit: (90 + 5) / 30 = 3.2
    // Five signs on six places leave (50, 10) free in all three orders. The alternate order runs
    // the second row from right to left, which puts the third sign at x 50 and the fourth at x 5.
    struct Case {
        i16 order;
        std::vector<std::pair<f32, f32>> places;
    };
    // Top row at 100 - 5 - 25 = 70, rows 30 apart; columns at 5 and 50.
    const Case cases[] = {
        {kPlateFillAlternate, {{5, 70}, {50, 70}, {50, 40}, {5, 40}, {5, 10}}},
        {kPlateFillRows, {{5, 70}, {50, 70}, {5, 40}, {50, 40}, {5, 10}}},
        {kPlateFillColumns, {{5, 70}, {5, 40}, {5, 10}, {50, 70}, {50, 40}}},
    };
    for (const Case& c : cases) {
        p.fillOrder = c.order;
        const std::vector<TPlateSignPlace> places = PlateSignPlaces(p);
        ASSERT_EQ(places.size(), c.places.size()) << c.order;
        for (std::size_t k = 0; k < places.size(); ++k) {
            EXPECT_NEAR(places[k].x, c.places[k].first, 1e-4) << "order " << c.order << " sign " << k + 1;
            EXPECT_NEAR(places[k].y, c.places[k].second, 1e-4) << "order " << c.order << " sign " << k + 1;
        }
    }
    // Fewer signs than columns: one column each; a cell of no size: no grid.
    p.signCount = 1;
    // Two columns would fit, but the number of columns does not exceed the number of signs.
    EXPECT_EQ(PlateGridSize(p).columns, 1);
    p.width = 0;
    // The grid divides by width plus distance. Only with both at 0 is that step 0, and the grid
    // must then be empty instead of dividing.
    p.plateDx = 0;
    EXPECT_EQ(PlateGridSize(p).rows, 0);
    EXPECT_TRUE(PlateSignPlaces(p).empty());
}

TEST_F(SignPlate, CountLoweredToTheGrid) {
    TSignSetParams p = ExamplePlate(9);
    TPlateGrid g;
    // The result is true when the call had to lower the count: 9 signs on 2 x 3 places become 6.
    // The second call finds 6 in order, returns false and changes nothing.
    EXPECT_TRUE(PlateCountFits(p, g));
    EXPECT_EQ(+i32(p.signCount), 6);
    EXPECT_FALSE(PlateCountFits(p, g));
    EXPECT_EQ(+i32(p.signCount), 6);
}

TEST_F(SignPlate, LinesDealtOutToTheSigns) {
    // Four lines a sign, three signs, six stored lines: sign 1 takes lines
    // 1-4, sign 2 lines 5-6 and two placeholders, sign 3 four placeholders.
    const TSignSetParams p = SingleSignPlate(4, 3);
    StoreTexts(6);
    // The new lines take the current layer, the placeholders included.
    CurrentLayer = 2;
    TPlateOutcome out;
    // The fourth argument is false here, so the border is not written into a layer;
    // BorderWrittenIntoTheLayer passes true.
    ASSERT_TRUE(WritePlateLines(kPlateSingleSigns, p, false, out));
    const std::vector<TTextLine> got = Stored();
    ASSERT_EQ(got.size(), 12u);
    EXPECT_EQ(out.lines, 12);
    for (int k = 0; k < 12; ++k) {
        if (k < 6) {
            EXPECT_EQ(got[std::size_t(k)].text.Str(), "T" + std::to_string(k + 1));
        } else {
            EXPECT_TRUE(IsSignPlaceholder(got[std::size_t(k)])) << k;
        }
        EXPECT_EQ(+got[std::size_t(k)].layer, 2);
        EXPECT_EQ(got[std::size_t(k)].widthMode, 'T');
    }
    // Each sign's lines sit at the single sign's places moved to its corner
    // (fill order 1: the third sign in row 2 on the right).
    const std::vector<TSignLinePlace> sign = SignLinePlacesS(p, *AutoSignState->lines);
    const f32 corner[3][2] = {{5, 70}, {50, 70}, {50, 40}};
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 4; ++k) {
            const TTextLine& l = got[std::size_t(s * 4 + k)];
            EXPECT_NEAR(l.x, sign[std::size_t(k)].x + corner[s][0], 1e-4);
            EXPECT_NEAR(l.y, sign[std::size_t(k)].y + corner[s][1], 1e-4);
        }
}

TEST_F(SignPlate, EmptyStoreAndFullStore) {
    TSignSetParams p = SingleSignPlate(4, 3);
    StoreTexts(0);
    TPlateOutcome out;
    // A store without lines is no failure: the call returns true but makes neither placeholders
    // nor a border.
    ASSERT_TRUE(WritePlateLines(kPlateSingleSigns, p, false, out));
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(out.border.empty());
    // 2 x 3 signs of 700 lines need 4200: the store stops at its 4001 lines,
    // and every line in it is whole.
    p = SingleSignPlate(700, 6);
    // One stored line is enough to fill the plate, because the rest is made up with placeholders.
    StoreTexts(1);
    ASSERT_TRUE(WritePlateLines(kPlateSingleSigns, p, false, out));
    EXPECT_TRUE(out.tooManyLines);
    const std::vector<TTextLine> got = Stored();
    // Unlike a serial run, the plate stops inside a sign: five signs take 3500 lines, and the
    // sixth gets 501 of its 700.
    ASSERT_EQ(got.size(), std::size_t(kMaxTextLines));
    for (const TTextLine& l : got) ASSERT_FALSE(TextLineInvalid(l));
    // No table of the plate's kind: nothing happens.
    EXPECT_FALSE(WritePlateLines(kPlateTableSigns, p, false, out));
}

TEST_F(SignPlate, BordersAndCuttingLines) {
    // Kinds 1-3 around one rectangle.
    EXPECT_EQ(SignBorderRecords(kSignBorderFrame, 0, 0, 40, 20).size(), 5u);
    const std::vector<TVectorRecord> corners = SignBorderRecords(kSignBorderCorners, 0, 0, 40, 20);
    ASSERT_EQ(corners.size(), 12u);
    // 0.45 x 20 would be 9, so the limit of 5 applies to both legs of the mark.
    EXPECT_NEAR(corners[0].x, 5, 1e-6);  // d = min(0.45 x 20, 5)
    EXPECT_NEAR(corners[2].y, 5, 1e-6);
    EXPECT_EQ(SignBorderRecords(kSignBorderPoints, 0, 0, 40, 20).size(), 8u);
    EXPECT_TRUE(SignBorderRecords(kSignBorderNone, 0, 0, 40, 20).empty());

    // A 2 x 2 plate with distances 4: three lines each way, the outer ones
    // 2 outside the signs.
    TSignSetParams p = ExamplePlate(4);
    p.plateDx = p.plateDy = 4;
    p.borderKind = kSignBorderCut;
    const std::vector<TPlateSignPlace> places = PlateSignPlaces(p);
    ASSERT_EQ(places.size(), 4u);
    const std::vector<TVectorRecord> cut = PlateBorderRecords(p, places);
    ASSERT_EQ(cut.size(), 12u);
    const f32 left = 5, right = 5 + 40 + 4 + 40, top = 95, bottom = 95 - 25 - 4 - 25;
    // With these numbers the horizontal lines lie at 97, 68 and 39 and the vertical ones at 91, 47
    // and 3. Half the distance is 2, so a line between two signs runs through the middle of the
    // gap.
    const f32 ys[3] = {top + 2, top - 25 - 2, bottom - 2}, xs[3] = {right + 2, left + 40 + 2, left - 2};
    for (int k = 0; k < 3; ++k) {
        // Each line is a pair of records, a start of kind 11 and an end of kind 10. The three
        // horizontal lines come first, from the top down, then the vertical ones from right to
        // left.
        const TVectorRecord& a = cut[std::size_t(2 * k)];
        const TVectorRecord& b = cut[std::size_t(2 * k + 1)];
        EXPECT_EQ(+a.kind, 11);
        EXPECT_EQ(+b.kind, 10);
        EXPECT_NEAR(a.y, ys[k], 1e-4);
        EXPECT_NEAR(b.y, ys[k], 1e-4);
        EXPECT_NEAR(a.x, left - 2, 1e-4);
        EXPECT_NEAR(b.x, right + 2, 1e-4);
        const TVectorRecord& v = cut[std::size_t(6 + 2 * k)];
        EXPECT_NEAR(v.x, xs[k], 1e-4);
    }
    // A plate 10,000 high keeps its top line.
    std::vector<TQ2RRecord> pts = {{0, 0, 9998}, {0, 50, 9998}, {0, 0, 10000}, {0, 50, 10000}};
    const std::vector<TVectorRecord> tall = PlateCuttingLines(pts, 50, 1);
    ASSERT_GE(tall.size(), 2u);
    // Steps between f32 values near 10000 are about 0.001, so a much tighter tolerance would
    // demand an exact match.
    EXPECT_NEAR(tall[0].y, 10000, 1e-3);
}

TEST_F(SignPlate, BorderWrittenIntoTheLayer) {
    TSignSetParams p = SingleSignPlate(2, 2);
    p.borderKind = kSignBorderFrame;
    StoreTexts(4);
    TPlateOutcome out;
    ASSERT_TRUE(WritePlateLines(kPlateSingleSigns, p, true, out));
    // Two signs with frames of five records each. The same ten records must reach the file of
    // layer 3, the border layer set in ExamplePlate.
    EXPECT_EQ(out.border.size(), 10u);
    EXPECT_EQ(ReadAll(RunPath("Layer3.TMP")).size(), 10u * sizeof(TVectorRecord));
}

TEST(SignFitFactors, TheFourCasesAndMeasuresOfNothing) {
    struct Case {
        const char* what;
        i16 mode;
        f64 available;
        std::vector<TSignFitLine> lines;
        std::vector<f32> factors;  // -1: unchanged
    };
    // The common factor is 80 / 100 = 0.8 from the widest line, and lines that all fit are left
    // alone. By height, each height has its own widest line and may also grow: 80 / 40 = 2. The
    // heights 5.0004 and 5.0001 count as one group. One invalid line leaves the whole common group
    // unchanged.
    const Case cases[] = {
        {"common factor", kSignFitCommon, 80, {{5, 60}, {5, 100}}, {0.8f, 0.8f}},
        {"all narrower", kSignFitCommon, 80, {{5, 60}, {5, 70}}, {-1, -1}},
        {"by height", kSignFitByHeight, 80, {{5, 100}, {8, 40}, {5, 50}}, {0.8f, 2.0f, 0.8f}},
        {"rounded heights", kSignFitByHeight, 80, {{5.0004f, 100}, {5.0001f, 40}}, {0.8f, 0.8f}},
        {"widest measures 0", kSignFitByHeight, 80, {{5, 0}, {8, 40}}, {1.0f, 2.0f}},
        {"all measure 0", kSignFitCommon, 80, {{5, 0}}, {-1}},
        {"invalid line", kSignFitCommon, 80, {{5, 60}, {5, 200, false}}, {-1, -1}},
        {"reset", kSignFitReset, 80, {{5, 200}}, {1.0f}},
        {"no room", kSignFitCommon, -4, {{5, 200}}, {-1}},
    };
    for (const Case& c : cases) {
        const std::vector<f32> got = SignFitFactors(c.mode, c.available, c.lines);
        ASSERT_EQ(got.size(), c.factors.size()) << c.what;
        // The -1 is the value the function itself returns, so a caller must test for it before
        // using a result as a factor.
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.factors[k], 1e-5) << c.what << " " << k;
    }
}

TEST(SignFitRanges, ScopesAndPlateKinds) {
    TSignSetParams p{};
    p.lineCount = 3;
    p.columns = 2;
    p.rows = 2;
    p.headerHeight = 5;  // 2 x 2 + header = 5 lines a table sign
    p.signCount = 3;
    // With the common mode set, the scope alone decides how the lines are grouped.
    p.fitMode = kSignFitCommon;
    p.fitScope = kSignFitPerSign;
    auto ranges = [](const std::vector<TSignFitRange>& r) {
        std::string s;
        for (const TSignFitRange& x : r) s += std::to_string(x.first) + "-" + std::to_string(x.last) + " ";
        return s;
    };
    EXPECT_EQ(ranges(SignFitRanges(p, kPlateSingleSigns, true, 20)), "0-3 ");
    // The nine lines of three signs are covered and the other 11 of the 20 are left out. With true
    // in the call above, only one sign is taken.
    EXPECT_EQ(ranges(SignFitRanges(p, kPlateSingleSigns, false, 20)), "0-3 3-6 6-9 ");
    // Three signs would need 15 lines, but there are 12, so the last range ends early at 12.
    EXPECT_EQ(ranges(SignFitRanges(p, kPlateTableSigns, false, 12)), "0-5 5-10 10-12 ");
    p.fitScope = kSignFitAllLines;
    EXPECT_EQ(ranges(SignFitRanges(p, kPlateTableSigns, false, 12)), "0-12 ");
}

TEST_F(SignPlate, RangeAndNumberedTextList) {
    i32 first = 7, last = 3;
    // The first line is brought down to 5, and the last, which would then lie before it, is raised
    // to the same line. Line numbers start at 1, so 0 becomes 1 below.
    ClampLineRange(first, last, 5);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 5);
    first = 0;
    last = 0;
    ClampLineRange(first, last, 5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    StoreTexts(12);
    // Both ends of the range belong to the list. The numbers are padded to three digits, and the
    // second call replaces the file instead of adding to it.
    ASSERT_TRUE(WriteSignTextList("HS05.TMP", 9, 11, true));
    EXPECT_EQ(ReadAll(RunPath("HS05.TMP")), "009:T9\r\n010:T10\r\n011:T11\r\n");
    ASSERT_TRUE(WriteSignTextList("HS05.TMP", 2, 3, false));
    EXPECT_EQ(ReadAll(RunPath("HS05.TMP")), "T2\r\nT3\r\n");
}

TEST_F(SignPlate, AutoSignMenuEntryStates) {
    // Entries 4-8 by the set-up flags of the run (129 offered, 131 not).
    struct Case {
        TSignLayoutFlags flags;
        std::vector<i16> states;  // entries 4..8
    };
    // Entry 4 needs a sign laid out by S or K; the plate flag alone does not offer it. Entries 5
    // and 6 are offered after any of the flags. Entries 7 and 8 exclude each other: the plate flag
    // turns 7 off and 8 on.
    const Case cases[] = {
        {0, {131, 131, 131, 131, 131}},
        {kSignLaidOutS, {129, 129, 129, 129, 131}},
        {kSignLaidOutK, {129, 129, 129, 129, 131}},
        {kSignLaidOutS | kSignLaidOutPlate, {129, 129, 129, 131, 129}},
        {kSignLaidOutPlate, {131, 129, 129, 131, 129}},
    };
    for (const Case& c : cases) {
        const TMenuList m = AutoSignMenuList(c.flags);
        // States counts from 0, so entry 4 is at index 3. Entry 1, entry 9 and the keyword checked
        // below are the same for all flags.
        for (int k = 0; k < 5; ++k) EXPECT_EQ(m.States[std::size_t(3 + k)], c.states[std::size_t(k)]) << c.flags << " " << k + 4;
        EXPECT_EQ(m.States[0], 129);
        EXPECT_EQ(m.States[8], 49);
        EXPECT_EQ(m.Keywords[3].Str(), "_SCHILDMATRIX");
    }
}

}  // namespace
}  // namespace quor
