// The ridge curve editor headless, step by step: two curves drawn, a
// control point moved (typed, and dragged with typed numbers after the
// release), one curve deleted with yes (and kept with no), a
// height scrolled with the wheel, a height typed; after each step the
// buffer and the curve file written from it. The height signs: circles for
// positive heights, squares for negative ones, nothing for 0; the nearest
// control point at any distance below 10000 mm.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/view/View.h"
#include "relief_forms/PolyEqualiseForm.h"
#include "relief_forms/RidgeCurveEditor.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_forms/SurfaceRunScripts.h"

namespace quor {
namespace {

using test::Rec;

class RidgeCurveEditor : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        RidgeCurveBuffer.clear();
        RidgeCurveCopy.clear();
    }
    void TearDown() override {
        RidgeCurveBuffer.clear();
        RidgeCurveCopy.clear();
        test::FormToolTest::TearDown();
    }
    // A point typed into the input line.
    static std::string Typed(const std::string& xy) { return "wait 100\ntext " + xy + "\nkey Enter\nwait 200\n"; }
    // The buffer as the file holds it after a write.
    void ExpectFileHoldsBuffer() {
        ASSERT_TRUE(WriteRidgeCurves(RidgeCurveBuffer, RunPath(kRidgeCurveFile)));
        EXPECT_EQ(ReadAll(RunPath(kRidgeCurveFile)), test::RecordBytes(RidgeCurveRecords(RidgeCurveBuffer)));
        EXPECT_EQ(ReadRidgeCurveFile(RunPath(kRidgeCurveFile)).size(), RidgeCurveBuffer.size());
    }
};

TEST_F(RidgeCurveEditor, CurvesAreDrawnMovedDeletedAndTheirHeightsScrolledAndTyped) {
    // Two curves: start, end, then the two inner points.
    Script(Typed("2 2") + Typed("12 2") + Typed("5 4") + Typed("9 4") + Typed("3 10") + Typed("15 12") +
           Typed("6 13") + Typed("11 13") + RightClick());
    EXPECT_TRUE(AddRidgeCurves());
    test::Drain(Backend());
    ASSERT_EQ(RidgeCurveBuffer.size(), 2u);
    for (const TRidgeCurve& c : RidgeCurveBuffer)
        for (const TVectorRecord& p : c) EXPECT_EQ(f32(p.value), kRidgeNewHeight);
    EXPECT_EQ(f32(RidgeCurveBuffer[1][3].x), 15.0f);
    EXPECT_EQ(f32(RidgeCurveBuffer[0][1].y), 4.0f);
    ExpectFileHoldsBuffer();
    const std::vector<TVectorRecord> records = RidgeCurveRecords(RidgeCurveBuffer);
    ASSERT_EQ(records.size(), 10u);
    EXPECT_EQ(records[0].kind, 11);
    EXPECT_EQ(f32(records[0].value), 0.0f);
    EXPECT_EQ(records[1].kind, 12);

    // P3 of the first curve (12, 2) moves to (13, 3).
    Script(Typed("12.2 2.1") + Typed("13 3") + RightClick());
    EXPECT_TRUE(MoveControlPoints());
    test::Drain(Backend());
    EXPECT_EQ(f32(RidgeCurveBuffer[0][3].x), 13.0f);
    EXPECT_EQ(f32(RidgeCurveBuffer[0][3].y), 3.0f);
    ExpectFileHoldsBuffer();
    // P2 (9, 4) pressed, dragged and let go at (10, 6): two numbers typed
    // after the release set x and y instead.
    Script(test::RsrDrag(9, 4, 10, 6) + Typed("9.5 4.5") + RightClick());
    EXPECT_TRUE(MoveControlPoints());
    test::Drain(Backend());
    EXPECT_EQ(f32(RidgeCurveBuffer[0][2].x), 9.5f);
    EXPECT_EQ(f32(RidgeCurveBuffer[0][2].y), 4.5f);

    // Delete the second curve: no keeps it, yes removes it.
    Script(Typed("15 12") + "answer no\n");
    EXPECT_FALSE(DeleteRidgeCurve());
    test::Drain(Backend());
    EXPECT_EQ(RidgeCurveBuffer.size(), 2u);
    Script(Typed("15 12") + "answer yes\n");
    EXPECT_TRUE(DeleteRidgeCurve());
    test::Drain(Backend());
    ASSERT_EQ(RidgeCurveBuffer.size(), 1u);
    EXPECT_EQ(f32(RidgeCurveBuffer[0][0].x), 2.0f);
    ExpectFileHoldsBuffer();

    // Three notches up from 0.5 in steps of 0.1 on P0: 0.8.
    Script(Typed("2 2") + "wait 100\nwheel 120\nwait 50\nwheel 120\nwait 50\nwheel 120\nwait 50\nkey ;\nwait 100\n" +
           RightClick());
    EXPECT_TRUE(ScrollControlPointHeight(0.1f));
    test::Drain(Backend());
    EXPECT_NEAR(f32(RidgeCurveBuffer[0][0].value), 0.8f, 1e-5);
    ExpectFileHoldsBuffer();

    // P1 typed to -1.25: a square sign.
    Script(Typed("5 4") + "wait 100\ntext -1.25\nkey Enter\nwait 200\n" + RightClick());
    EXPECT_TRUE(TypeControlPointHeight());
    test::Drain(Backend());
    EXPECT_EQ(f32(RidgeCurveBuffer[0][1].value), -1.25f);
    ExpectFileHoldsBuffer();

    // Without curves the point actions do nothing.
    RidgeCurveBuffer.clear();
    EXPECT_FALSE(MoveControlPoints());
    EXPECT_FALSE(DeleteRidgeCurve());
    EXPECT_FALSE(ScrollControlPointHeight(0.1f));
    EXPECT_FALSE(TypeControlPointHeight());
}

TEST_F(RidgeCurveEditor, HeightSignsAndTheNearestControlPoint) {
    const std::vector<TVectorRecord> circle = RidgeHeightSign(Rec(12, 5, 5, 2));
    ASSERT_EQ(circle.size(), 41u);
    EXPECT_EQ(circle[0].kind, 11);
    EXPECT_FLOAT_EQ(f32(circle[0].x), 7);
    EXPECT_FLOAT_EQ(f32(circle[10].y), 7);  // 90 degrees after ten steps of 9
    EXPECT_EQ(f32(circle[40].x), f32(circle[0].x));
    const std::vector<TVectorRecord> square = RidgeHeightSign(Rec(12, 5, 5, -3));
    ASSERT_EQ(square.size(), 5u);
    EXPECT_FLOAT_EQ(f32(square[0].x), 3.5f);
    EXPECT_FLOAT_EQ(f32(square[2].y), 6.5f);
    EXPECT_TRUE(RidgeHeightSign(Rec(12, 5, 5, 0)).empty());

    const TRidgeCurves curves = {{Rec(12, 0, 0), Rec(12, 1, 0), Rec(12, 2, 0), Rec(12, 3, 0)},
                                 {Rec(12, 3, 0), Rec(12, 4, 0), Rec(12, 5, 0), Rec(12, 6, 0)}};
    i32 curve = -1, type = 0;
    // Far away: still the nearest; equal distances: the first found.
    ASSERT_TRUE(NearestControlPoint(curves, 9000, 0, curve, type));
    EXPECT_EQ(curve, 1);
    EXPECT_EQ(type, 4);
    ASSERT_TRUE(NearestControlPoint(curves, 3, 1, curve, type));
    EXPECT_EQ(curve, 0);
    EXPECT_EQ(type, 4);
    EXPECT_FALSE(NearestControlPoint(curves, 20000, 0, curve, type));
    EXPECT_FALSE(NearestControlPoint({}, 0, 0, curve, type));
}

}  // namespace
}  // namespace quor
