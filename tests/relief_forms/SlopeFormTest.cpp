// The slope form: the three-point plane against the exact plane (heights
// 0, 0, 5 on a rectangle, random triples, a relief one row wide, a span of
// one column), the four-point surface cell for cell against the numpy
// transcription of its scan (random quadrilaterals, a corner on a scan
// line, unset corner heights), heights past the cells' range, the
// refusals with their boxes, a relative object moving with its contours
// and an absolute one staying, and CircleThrough3Alt's cases.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief_forms/SlopeBandTestSupport.h"
#include "relief_forms/SlopeForm.h"
#include "relief_forms/SlopeFormMenu.h"
#include "relief_tools/ReliefObjectTable.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::SlopeBandReals;

TSlopePoints Points(const std::vector<f32>& v) {
    TSlopePoints p{};
    for (std::size_t k = 0; k < 4; ++k)
        p[k] = k * 3 + 2 < v.size() ? MakeRecord(10, v[k * 3], v[k * 3 + 1], v[k * 3 + 2]) : TVectorRecord{};
    return p;
}

TEST(CircleThrough3Alt, ThePlaneIsDefinedOnlyForThreeDistinctNonCollinearPointsLeftOfTheEdge) {
    const TExtent2D e{TQ2RRecord{1, 0, 0}, TQ2RRecord{5, 10, 20}};
    const struct Case {
        const char* what;
        f32 p[6];
        bool ok;
    } cases[] = {
        {"a triangle", {0, 0, 10, 0, 0, 10}, true},
        {"two points within 0.001", {1, 1, 1.0005f, 1.0005f, 5, 7}, false},
        {"on one line", {0, 0, 1, 1, 3, 3}, false},
        {"on one horizontal line", {0, 2, 4, 2, 9, 2}, false},
        {"the left-most point at the right edge", {10, 0, 12, 5, 11, 9}, false},
        {"the left-most point just left of it", {9.9f, 0, 12, 5, 11, 9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TVectorRecord a = MakeRecord(10, c.p[0], c.p[1]), b = MakeRecord(10, c.p[2], c.p[3]),
                            d = MakeRecord(10, c.p[4], c.p[5]);
        f64 rx = 0, ry = 0, sx = 0, sy = 0;
        EXPECT_EQ(CircleThrough3Alt(a, b, d, 0, 1, 2, e, rx, ry, &sx, &sy), c.ok);
    }
    // z = 0.1 x + 0.2 y: rises of 1 over the width and 4 over the height.
    f64 rx = 0, ry = 0, sx = 0, sy = 0;
    ASSERT_TRUE(CircleThrough3Alt(MakeRecord(10, 0, 0), MakeRecord(10, 10, 0), MakeRecord(10, 0, 10), 0, 1, 2, e, rx,
                                  ry, &sx, &sy));
    EXPECT_NEAR(rx, 1.0, 1e-9);
    EXPECT_NEAR(ry, 4.0, 1e-9);
    EXPECT_NEAR(sx, 0.1, 1e-9);
    EXPECT_NEAR(sy, 0.2, 1e-9);
}

class SlopeForm : public test::SlopeBandTest {
protected:
    void SetUp() override {
        SlopeBandTest::SetUp();
        UseFlatRelief(test::SlopeBandSpec());
    }
    // Every set cell within one step of the plane through the points.
    void ExpectPlane(const std::vector<i16>& got, const std::vector<f32>& p, i32 setAtLeast) {
        std::vector<f64> pts(p.begin(), p.begin() + 9);
        const std::vector<f64> want = OracleReals("plane " + Grid() + " " + SlopeBandReals(pts));
        ASSERT_EQ(want.size(), got.size());
        i32 set = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            if (got[k] == -32767) continue;
            ++set;
            ASSERT_LE(std::fabs(got[k] * f64(spec_.dz) - want[k]), f64(spec_.dz) * 1.0001) << k;
        }
        EXPECT_GE(set, setAtLeast);
    }
    std::vector<i16> Quad4Model(const std::vector<f64>& rect, const std::vector<f32>& p) {
        const std::vector<f64> pts(p.begin(), p.end());
        const std::string b = Oracle("quad4 " + Grid() + " " + SlopeBandReals(rect) + " " + SlopeBandReals(pts),
                                     "quad4.raw");
        return test::FromRawI16(b);
    }
};

TEST_F(SlopeForm, HeightsZeroZeroFiveOnARectangleRiseAlongYOnly) {
    UseSelection(test::SlopeBandRect(5, 5, 20, 20));
    const std::vector<f32> p = {5, 25, 0, 25, 25, 0, 5, 5, 5};
    ComputeSlope3(Points(p), cmAdd, 'a', false);
    const std::vector<i16> relief = WorkRelief();
    // Rows 10..50 lie inside (y 5..25); each is constant along x.
    for (i32 j = 11; j < 50; ++j) {
        const i16 first = relief[std::size_t(j * 64 + 10)];
        for (i32 i = 10; i <= 50; ++i) ASSERT_EQ(relief[std::size_t(j * 64 + i)], first) << j << " " << i;
        EXPECT_NEAR(first * 0.01, 5.0 - (j * 0.5 + 0.05 - 5) / 4, 0.0101);
    }
    EXPECT_EQ(relief[std::size_t(5 * 64 + 30)], 0);  // outside stays
    ExpectPlane(Layer([&](TReliefRaster& l, i32& r) { FillSlope3Layer(Points(p), l, r); }), p, 1500);
}

TEST_F(SlopeForm, RandomTriplesGiveEveryCellWithinOneStepOfTheExactPlane) {
    // Edges on grid columns: the spans' ends are the columns' own x.
    UseSelection(test::SlopeBandRect(4, 6, 22, 18));
    std::mt19937 rng(222);
    std::uniform_real_distribution<f32> xy(0, 31), z(-5, 5);
    for (int n = 0; n < 6; ++n) {
        std::vector<f32> p;
        for (int k = 0; k < 3; ++k) p.insert(p.end(), {xy(rng), xy(rng), z(rng)});
        f64 rx = 0, ry = 0;
        const TExtent2D e{TQ2RRecord{1, 0, 0}, TQ2RRecord{5, 31.5f, 31.5f}};
        if (!CircleThrough3Alt(Points(p)[0], Points(p)[1], Points(p)[2], p[2], p[5], p[8], e, rx, ry)) continue;
        // Too steep a plane exceeds the 16-bit cells: keep it gentle.
        if (std::fabs(rx) > 100 || std::fabs(ry) > 100) continue;
        SCOPED_TRACE(n);
        ExpectPlane(Layer([&](TReliefRaster& l, i32& r) { FillSlope3Layer(Points(p), l, r); }), p, 1000);
    }
}

TEST_F(SlopeForm, AReliefOneRowHighStillGetsItsPlane) {
    const test::ReliefSpec s = test::SlopeBandSpec(1, 64);
    UseFlatRelief(s);
    UseSelection(test::SlopeBandRect(2, -1, 20, 2));
    // z = 0.1 x + 1, the third point off the row.
    const std::vector<f32> p = {0, 0, 1, 10, 0, 2, 0, 5, 1};
    const std::vector<i16> got = Layer([&](TReliefRaster& l, i32& r) { FillSlope3Layer(Points(p), l, r); });
    ASSERT_EQ(got.size(), 64u);
    for (i32 i = 4; i <= 44; ++i) EXPECT_EQ(got[std::size_t(i)], 100 + 5 * i) << i;
    EXPECT_EQ(CamError, 0);
}

TEST_F(SlopeForm, HeightsBeyondTheCellRangeSaturateInsteadOfWrapping) {
    UseSelection(test::SlopeBandRect(5, 5, 20, 20));
    // From -400 mm at the bottom to +400 mm at the top edge: -40000 and
    // 40000 steps, kept at -32766 and 32767 (never the unset -32767).
    const std::vector<f32> p = {5, 25, 400, 25, 25, 400, 5, 5, -400, 25, 5, -400};
    for (bool four : {false, true}) {
        SCOPED_TRACE(four);
        const std::vector<i16> got = Layer([&](TReliefRaster& l, i32& r) {
            if (four) FillSlope4Layer(Points(p), l, r);
            else FillSlope3Layer(Points(p), l, r);
        });
        EXPECT_EQ(got[std::size_t(49 * 64 + 30)], 32767);
        EXPECT_EQ(got[std::size_t(11 * 64 + 30)], -32766);
    }
}

TEST_F(SlopeForm, ASpanOfOneColumnIsSkippedByThreePointsButWrittenByFourPoints) {
    // x 10.1 .. 10.2: first and last column both round to 20.
    UseSelection(test::SlopeBandRect(10.1f, 5, 0.1f, 10));
    const std::vector<f32> p = {0, 20, 1, 30, 20, 1, 0, 0, 1, 30, 0, 1};
    const std::vector<i16> three = Layer([&](TReliefRaster& l, i32& r) { FillSlope3Layer(Points(p), l, r); });
    for (i16 v : three) ASSERT_EQ(v, -32767);
    const std::vector<i16> four = Layer([&](TReliefRaster& l, i32& r) { FillSlope4Layer(Points(p), l, r); });
    EXPECT_EQ(four[std::size_t(20 * 64 + 20)], 100);
}

TEST_F(SlopeForm, FourPointsMatchTheTranscriptionCellForCell) {
    const std::vector<f64> rect = {3.3, 4.2, 25.1, 22.7};
    UseSelection(test::SlopeBandRect(3.3f, 4.2f, 25.1f - 3.3f, 22.7f - 4.2f));
    std::mt19937 rng(2222);
    std::uniform_real_distribution<f32> d(-4, 4), z(-3, 3);
    std::vector<std::vector<f32>> cases;
    for (int n = 0; n < 5; ++n)
        cases.push_back({2 + d(rng), 24 + d(rng), z(rng), 26 + d(rng), 24 + d(rng), z(rng), 2 + d(rng), 3 + d(rng),
                         z(rng), 26 + d(rng), 3 + d(rng), z(rng)});
    // Corners on scan lines (0.05 above rows 40 and 20): two edge lines
    // meet the line at one x.
    cases.push_back({3, 20.05f, 1, 25, 24, 2, 4, 10.05f, -1, 26, 5, 0});
    // A horizontal edge gives no point.
    cases.push_back({3, 23, 1, 25, 23, 2, 3, 4, -1, 25, 4, 3});
    for (const std::vector<f32>& p : cases) {
        SCOPED_TRACE(p[1]);
        const std::vector<i16> got = Layer([&](TReliefRaster& l, i32& r) { FillSlope4Layer(Points(p), l, r); });
        EXPECT_EQ(got, Quad4Model(rect, p));
        EXPECT_EQ(CamError, 0);
    }
}

TEST_F(SlopeForm, UnsetCornerHeightsAreTakenFromTheRelief) {
    UseRelief(test::SlopeBandSpec(), std::vector<i16>(64 * 64, 200));
    UseSelection(test::SlopeBandRect(5, 5, 20, 20));
    const std::vector<f32> p = {5, 25, -10000, 25, 25, 0, 5, 5, 1, 25, 5, 3};
    const TSlopePoints filled = SlopeWithHeights(Points(p), 4);
    EXPECT_EQ(f32(filled[0].value), 2.0f);
    EXPECT_EQ(f32(filled[1].value), 0.0f);
    std::vector<f32> q = p;
    q[2] = 2;
    const std::vector<i16> got = Layer([&](TReliefRaster& l, i32& r) { FillSlope4Layer(filled, l, r); });
    EXPECT_EQ(got, Quad4Model({5, 5, 25, 25}, q));
}

TEST_F(SlopeForm, RefusalsShowTheirBoxAndLeaveTheReliefAlone) {
    const struct Case {
        const char* what;
        std::vector<TVectorRecord> contour;
        std::vector<f32> points;
        bool four;
        const char* box;
    } cases[] = {
        {"three points on a line", test::SlopeBandRect(5, 5, 20, 20), {5, 5, 0, 10, 10, 1, 20, 20, 2}, false,
         "No plane through these points."},
        {"two points in one", test::SlopeBandRect(5, 5, 20, 20), {5, 5, 0, 5, 5, 1, 20, 9, 2}, false,
         "No plane through these points."},
        {"all right of the relief", test::SlopeBandRect(5, 5, 20, 20), {40, 5, 0, 45, 9, 1, 42, 20, 2}, false,
         "No plane through these points."},
        {"three records", {test::Rec(11, 5, 5), test::Rec(10, 20, 5), test::Rec(10, 5, 5)},
         {5, 5, 0, 20, 5, 1, 5, 20, 2}, false, "Too few vectors in the work file"},
        {"the refused four-point layout", test::SlopeBandRect(5, 5, 20, 20),
         {20, 20, 0, 10, 20, 1, 5, 5, 2, 25, 15, 0}, true, "No plane through these points."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseFlatRelief(test::SlopeBandSpec());
        const std::string before = Relief();
        UseSelection(c.contour);
        test::BoxRecorder boxes;
        if (c.four) ComputeSlope4(Points(c.points), cmAdd, 'a', false);
        else ComputeSlope3(Points(c.points), cmAdd, 'a', false);
        EXPECT_EQ(Relief(), before);
        EXPECT_EQ(CamError, 0);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find(c.box), std::string::npos) << boxes.Texts()[0];
    }
}

TEST_F(SlopeForm, ARelativeObjectMovesWithItsContoursAnAbsoluteOneStays) {
    RegisterReliefObjectType(ptSchraeg, {.tool = nullptr, .reEdit = nullptr, .reapply = ReapplySlopeObject});
    // Rising 4 mm along x over the square 5..25; the contours then moved 4
    // mm to the right.
    const std::vector<f32> absolute = {5, 25, 0, 25, 25, 4, 5, 5, 0};
    const std::vector<f32> relative = {-10, 10, 0, 10, 10, 4, -10, -10, 0};
    const std::vector<f32> moved = {9, 25, 0, 29, 25, 4, 9, 5, 0};
    const struct Case {
        char letter;
        const std::vector<f32>& stored;
        const std::vector<f32>& expected;
    } cases[] = {{'r', relative, moved}, {'a', absolute, absolute}};
    i32 n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        ++n;
        UseFlatRelief(test::SlopeBandSpec());
        UseSelection(test::SlopeBandRect(5, 5, 20, 20));
        ASSERT_TRUE(WriteSchragProps(RunPath("VekAR1.TMP"), Points(c.stored), cmAdd, c.letter));
        std::vector<TVectorRecord> r = test::RecordsOf(ReadAll(RunPath("VekAR1.TMP")));
        for (TVectorRecord& q : r) q.x = f32(q.x + 4);
        UseSelection(r);
        EraseIfExists(Cache(n));
        ReapplySlopeObject(n);
        const std::vector<i16> want =
            Layer([&](TReliefRaster& l, i32& row) { FillSlope3Layer(Points(c.expected), l, row); });
        const std::vector<i16> got = WorkRelief();
        i32 compared = 0;
        for (std::size_t k = 0; k < want.size(); ++k)
            if (want[k] != -32767) {
                ++compared;
                ASSERT_EQ(got[k], want[k]) << k;
            }
        EXPECT_GT(compared, 1500);
    }
}

// Switching a new three-point slope to four points puts P4 at the bottom
// right of the contours' extent; the line keeps it relative to the centre.
TEST_F(SlopeForm, SwitchingToFourPointsPutsP4AtTheBottomRight) {
    RegisterReliefObjectType(ptSchraeg, {.tool = SlopeFormTool, .reEdit = nullptr, .reapply = ReapplySlopeObject});
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(test::Square(4, 6, 8)));
    Script(Entry(10) + Entry(13));
    NewSlope3();
    test::Drain(Backend());
    // Centre (8, 10): P1 (-4, 4), P2 (4, 4), P3 (-4, -4), P4 (4, -4).
    EXPECT_NE(Store().find(" -4 4 0 4 4 0 -4 -4 0 4 r 4 -4 0\r\n"), std::string::npos) << Store();
}

}  // namespace
}  // namespace quor
