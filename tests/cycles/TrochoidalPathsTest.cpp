// The trochoid kernels on work files: resampling keeps move-tos and drops
// vertices; the loops of radius F advance E per 100 points in either sense;
// the start helix comes to rest where the first loop point continues; the
// errors of empty contours, refused helices and full buffers; the clearing
// offset per method.
#include <gtest/gtest.h>

#include <cmath>

#include "VectorFileTest.h"
#include "cycles/TrochoidalPaths.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"

namespace quor::test {
namespace {

class TrochoidalPathsTest : public VectorFileTest {
protected:
    void SetUp() override {
        VectorFileTest::SetUp();
        CamError = 0;
    }
    void TearDown() override {
        CamError = 0;
        VectorFileTest::TearDown();
    }
};

TEST_F(TrochoidalPathsTest, ResampleKeepsMoveTosAndStepsInsideEverySegment) {
    // Segment 1: length 1 at step 0.3 gives 0.3, 0.6, 0.9 (0.1 left is not
    // more than a step); segment 2 (length 0.7) rises in z and is walked
    // from its own first vertex: 0.3, 0.6; a second contour's move-to is
    // copied, its segment of 0.2 gives nothing.
    const Records in = {MakeRecord(11, 0, 0, 0), MakeRecord(10, 1, 0, 0), MakeRecord(12, 1, 0.7f, 0.7f),
                        MakeRecord(11, 5, 5, 0), MakeRecord(10, 5, 5.2f, 0)};
    std::vector<TVectorRecord> out;
    i32 n = -1;
    ResampleContour(in.data(), i32(in.size()), out, 0.3, n);
    ASSERT_EQ(n, 7);
    const float want[7][4] = {{11, 0, 0, 0}, {10, 0.3f, 0, 0}, {10, 0.6f, 0, 0}, {10, 0.9f, 0, 0},
                              {12, 1, 0.3f, 0.3f}, {12, 1, 0.6f, 0.6f}, {11, 5, 5, 0}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(+out[i].kind, u8(want[i][0])) << i;
        EXPECT_NEAR(+out[i].x, want[i][1], 1e-5) << i;
        EXPECT_NEAR(+out[i].y, want[i][2], 1e-5) << i;
        EXPECT_NEAR(+out[i].value, want[i][3], 1e-5) << i;
    }
}

TEST_F(TrochoidalPathsTest, LoopsOfRadiusFAdvanceEPerHundredPointsInBothSenses) {
    // Tool radius 2, loop factor 1, horizontal pitch 50: F = 2, E = 1.
    const Records line = {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0)};
    for (bool ccw : {true, false}) {
        Write("L.TMP", {});
        TExtent3D e{};
        WriteTrochoidalPath(line.data(), 2, kTrochoidLoopPoints, -1, e, "L.TMP", 'N', 1.5f, 0.5f, ccw, 1.0f, 2.0f);
        EXPECT_EQ(CamError, 0);
        const Records out = Read("L.TMP");
        ASSERT_GT(out.size(), 900u);
        EXPECT_EQ(+out[0].kind, 11);
        EXPECT_NEAR(+out[0].x, 2, 1e-5);
        EXPECT_NEAR(+out[0].y, 0, 1e-5);
        EXPECT_EQ(+out[0].value, 0);
        const double sense = ccw ? 1 : -1;
        for (std::size_t k = 1; k < out.size(); ++k) {
            ASSERT_EQ(+out[k].kind, 12) << k;
            ASSERT_FLOAT_EQ(+out[k].value, 1.5f) << k;
            const double t = sense * 2 * 3.14159265358979 * double(k % 100) / 100;
            ASSERT_NEAR(+out[k].x, 0.01 * double(k) + 2 * std::cos(t), 1e-4) << k;
            ASSERT_NEAR(+out[k].y, 2 * std::sin(t), 1e-4) << k;
            if (k >= 100) {
                ASSERT_NEAR(+out[k].x - +out[k - 100].x, 1.0, 1e-4) << k;
            }
        }
        // The last centre is the last step before the end of the line.
        EXPECT_NEAR(0.01 * double(out.size() - 1), 9.99, 0.011);
        EXPECT_NEAR(+e.min.y, -2, 1e-4);
        EXPECT_NEAR(+e.max.y, 2, 1e-4);
        // Leftmost: near the middle of the first loop, 0.01 k + 2 cos(2 pi k / 100).
        EXPECT_NEAR(+e.min.x, -1.506, 0.002);
        EXPECT_NEAR(+e.max.value, 1.5f, 1e-6);
    }
}

TEST_F(TrochoidalPathsTest, StartHelixComesToRestWhereTheFirstLoopContinues) {
    // Depth 1.2 at 0.5 per turn (2.4 turns) and depth 1.5 (3 whole turns):
    // the helix of radius F = 2 around the contour's first point (3, 4)
    // ends at angle 0 and depth d, where the loops go on at depth d.
    for (float d : {1.2f, 1.5f}) {
        Write("H.TMP", {});
        const Records line = {MakeRecord(11, 3, 4), MakeRecord(10, 13, 4)};
        TExtent3D e{};
        WriteTrochoidalPath(line.data(), 2, kTrochoidLoopPoints, -1, e, "H.TMP", 'J', d, 0.5f, true, 1.0f, 2.0f);
        EXPECT_EQ(CamError, 0);
        const Records out = Read("H.TMP");
        ASSERT_EQ(+out[0].kind, 11);
        EXPECT_EQ(+out[0].value, 0);
        const double a0 = std::atan2(out[0].y - 4.0, out[0].x - 3.0);
        const double turns = d / 0.5;
        const double wantA0 = (1 - (turns - std::floor(turns))) * 2 * 3.14159265358979;
        EXPECT_NEAR(std::remainder(a0 - wantA0, 2 * 3.14159265358979), 0, 1e-3) << d;
        // The helix: every point on radius 2, depth never rising, turning
        // counter-clockwise; its last point near angle 0 at depth d.
        std::size_t k = 1;
        double prevZ = 0;
        while (k < out.size() && !(out[k].value == d && std::fabs(out[k].x - 5) < 1e-4 && std::fabs(out[k].y - 4) < 1e-4)) {
            EXPECT_NEAR(std::hypot(+out[k].x - 3.0, +out[k].y - 4.0), 2, 1e-4);
            EXPECT_GE(+out[k].value, prevZ - 1e-6);
            prevZ = out[k].value;
            ++k;
        }
        ASSERT_LT(k, out.size()) << "no loop point 0 at (F, 0) and depth d";
        EXPECT_NEAR(prevZ, d, 0.5 * 0.0698 / (2 * 3.14159265358979) * 2 + 1e-5);
        const double aEnd = std::atan2(out[k - 1].y - 4.0, out[k - 1].x - 3.0);
        EXPECT_NEAR(std::remainder(aEnd, 2 * 3.14159265358979), 0, 0.15) << d;
        // The helix turns d / D times.
        EXPECT_NEAR(double(k) * 0.0698 / (2 * 3.14159265358979), turns, 0.1) << d;
        for (; k < out.size(); ++k) ASSERT_EQ(+out[k].kind, 12);
    }
}

TEST_F(TrochoidalPathsTest, ErrorsSkipOnlyWhatCannotBeDone) {
    // A contour of length 0 is skipped with 121; the next one is written.
    const Records two = {MakeRecord(11, 1, 1), MakeRecord(10, 1, 1), MakeRecord(11, 0, 0), MakeRecord(10, 2, 0)};
    TExtent3D e{};
    WriteTrochoidalPath(two.data(), 4, kTrochoidLoopPoints, -1, e, "Z.TMP", 'N', 1, 1, true, 1, 1);
    EXPECT_EQ(CamError, kTrochoidZeroLength);
    Records out = Read("Z.TMP");  // created when missing
    ASSERT_FALSE(out.empty());
    EXPECT_NEAR(+out[0].x, 1, 1e-5);
    EXPECT_NEAR(+out[0].y, 0, 1e-5);
    // Too many loop points (a 1 km line at 0.001 per loop): 122, nothing.
    CamError = 0;
    const Records far = {MakeRecord(11, 0, 0), MakeRecord(10, 1000000, 0)};
    WriteTrochoidalPath(far.data(), 2, kTrochoidLoopPoints, -1, e, "F.TMP", 'N', 1, 1, true, 0.001f, 1);
    EXPECT_EQ(CamError, kTrochoidTooManyPoints);
    EXPECT_TRUE(Read("F.TMP").empty());
    // A helix with no depth per turn is refused: 120.
    CamError = 0;
    EXPECT_FALSE(WriteStartHelix(-1, "S.TMP", 2, 0, 1, 0, 0));
    EXPECT_EQ(CamError, kTrochoidHelixFailed);

    // LoadFileIntoBuffer: a file that fits is read whole; one record too
    // many is 123 and leaves the buffer as it was.
    CamError = 0;
    Write("B.TMP", two);
    TRecordBuffer b;
    AllocRecordBufferN(b, 4);
    b.count = 0;
    LoadFileIntoBuffer("B.TMP", b);
    EXPECT_EQ(CamError, 0);
    ASSERT_EQ(b.count, 4);
    EXPECT_FLOAT_EQ(+b.records[3].x, 2);
    Records five = two;
    five.push_back(MakeRecord(10, 9, 9));
    Write("B.TMP", five);
    b.records[0].x = 77;
    LoadFileIntoBuffer("B.TMP", b);
    EXPECT_EQ(CamError, kTrochoidBufferFull);
    EXPECT_EQ(b.count, 4);
    EXPECT_FLOAT_EQ(+b.records[0].x, 77);
    FreeRecordBuffer(b);
}

// The signed distance of a point from the 20 mm square at (10, 10):
// positive inside.
double TrSquareDepth(const TVectorRecord& r) {
    const double dx = std::max({10.0 - r.x, 0.0, r.x - 30.0});
    const double dy = std::max({10.0 - r.y, 0.0, r.y - 30.0});
    if (dx == 0 && dy == 0) return std::min({r.x - 10.0, 30.0 - r.x, r.y - 10.0, 30.0 - r.y});
    return -std::hypot(dx, dy);
}

// The outline offset (r = 1) and the loop centre line (o = 3) of a 20 mm
// square lie at their distances inside it for the inside cut, whichever
// the cutting direction; ring clearing (method 3) on the inside stays at
// least the clearance b = o + r x 0.8 inside the square.
TEST_F(TrochoidalPathsTest, PocketOffsetsAtOutlineLoopAndClearingDistances) {
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 100, 100};
    Records square = {MakeRecord(11, 10, 10), MakeRecord(10, 30, 10), MakeRecord(10, 30, 30), MakeRecord(10, 10, 30),
                      MakeRecord(10, 10, 10)};
    bool insideFor[3] = {};
    for (i16 sideCode : {1, 2}) {
        SCOPED_TRACE(sideCode);
        Write("VekArZw.TMP", square);
        TCamCycleParams params{};
        params.orientation = 2;
        params.sideCode = sideCode;
        params.areaClearing = 4;
        params.overlap = 20;
        params.roundingAngle = 20;
        TRecordBuffer p, q, c;
        AllocRecordBufferN(p, 10000);
        AllocRecordBufferN(q, 10000);
        AllocRecordBufferN(c, 30000);
        p.count = q.count = c.count = 0;
        TExtent2D e{};
        PrepareTrochoidOffsets(p, q, c, e, -1, 'J', 3, 'J', 1, params, "");
        ASSERT_EQ(CamError, 0);
        EXPECT_FLOAT_EQ(+e.max.x, 30);
        ASSERT_GE(p.count, 5);
        ASSERT_GE(q.count, 5);
        EXPECT_EQ(c.count, 0);
        const bool inside = TrSquareDepth(p.records[1]) > 0;
        insideFor[sideCode] = inside;
        for (i32 i = 0; i < p.count; ++i) EXPECT_NEAR(std::fabs(TrSquareDepth(p.records[i])), 1, 0.02) << i;
        for (i32 i = 0; i < q.count; ++i) {
            EXPECT_NEAR(std::fabs(TrSquareDepth(q.records[i])), 3, 0.03) << i;
            EXPECT_EQ(TrSquareDepth(q.records[i]) > 0, inside) << i;
        }
        if (inside) {
            params.areaClearing = 3;
            Write("VekArZw.TMP", square);
            PrepareTrochoidOffsets(p, q, c, e, -1, 'J', 3, 'J', 1, params, "");
            ASSERT_EQ(CamError, 0);
            ASSERT_GE(c.count, 5);
            for (i32 i = 0; i < c.count; ++i) {
                if (c.records[i].kind < 10 || c.records[i].kind > 12) continue;
                EXPECT_GT(TrSquareDepth(c.records[i]), 4.6 - 0.03) << i;
            }
        }
        FreeRecordBuffer(p);
        FreeRecordBuffer(q);
        FreeRecordBuffer(c);
    }
    // The cutting direction changes the sense, never the side.
    EXPECT_TRUE(insideFor[1] && insideFor[2]);
}

TEST_F(TrochoidalPathsTest, ClearanceGrowsByTheMethodsStepover) {
    TCamCycleParams p{};
    p.overlap = 20;
    const struct {
        i16 method;
        float want;
    } cases[] = {{1, 10 + 2 * 1.6f}, {2, 10 + 2 * 1.6f}, {3, 10 + 2 * 0.8f}, {4, 10}};
    for (const auto& c : cases) {
        p.areaClearing = c.method;
        EXPECT_NEAR(TrochoidClearance(10, 2, p), c.want, 1e-5) << c.method;
    }
}

}  // namespace
}  // namespace quor::test
