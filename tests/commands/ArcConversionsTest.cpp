// Arcs merged into full circles and arcs turned into Bezier pieces: pieces
// sampled against the circle, pieces per sweep, the sense of merged circles,
// runs that must not merge and the line record after an arc.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "commands/ArcConversions.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using ArcRecs = std::vector<TVectorRecord>;
constexpr double kArcPi = std::numbers::pi;

TVectorRecord ArcRec(f64 r, f64 start, f64 sweep) { return MakeRecord(13, f32(r), f32(start), f32(sweep)); }

// The point of a Bezier piece at t.
void BezierAt(const TVectorRecord& p0, const TVectorRecord& c1, const TVectorRecord& c2, const TVectorRecord& p3,
              double t, double& x, double& y) {
    const double u = 1 - t;
    x = u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x;
    y = u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y;
}

// The cubic through the arc's ends and its points at 1/2.93 and 1.93/2.93
// of the sweep strays from the circle by 3.9e-5 r over 30 degrees and
// 7.2e-5 r over 35 degrees.
constexpr double kPieceError = 7.5e-5;

TEST(ArcConversions, BezierPiecesStayOnTheCircleAndCoverTheSweep) {
    struct TCase {
        double radius, sweepDeg;
        int pieces;
    };
    // 35 degrees is one piece; past it trunc(sweep / 35) + 1 pieces.
    const TCase cases[] = {{10, 90, 3}, {10, 35, 1}, {10, 36, 2}, {5, -90, 3}, {25, 340, 10}, {0.5, 180, 6}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sweepDeg);
        const double start = 0.3, sweep = c.sweepDeg * kArcPi / 180;
        const double cx = 2, cy = -1;
        const TVectorRecord s = MakeRecord(11, f32(cx + c.radius * std::cos(start)), f32(cy + c.radius * std::sin(start)));
        const ArcRecs out = ArcsToBezierRecords({s, ArcRec(c.radius, start, sweep)});
        ASSERT_EQ(out.size(), std::size_t(1 + 3 * c.pieces));
        TVectorRecord from = out[0];
        for (int k = 0; k < c.pieces; ++k) {
            const TVectorRecord &c1 = out[std::size_t(1 + 3 * k)], &c2 = out[std::size_t(2 + 3 * k)],
                                &p3 = out[std::size_t(3 + 3 * k)];
            ASSERT_EQ(c1.kind, 14);
            ASSERT_EQ(c2.kind, 15);
            ASSERT_EQ(p3.kind, 16);
            for (double t = 0; t <= 1.0; t += 0.05) {
                double x, y;
                BezierAt(from, c1, c2, p3, t, x, y);
                EXPECT_NEAR(std::hypot(x - cx, y - cy), c.radius, kPieceError * c.radius + 2e-6) << k << " " << t;
            }
            from = p3;
        }
        EXPECT_NEAR(+from.x, cx + c.radius * std::cos(start + sweep), 1e-4);
        EXPECT_NEAR(+from.y, cy + c.radius * std::sin(start + sweep), 1e-4);
    }
}

TEST(ArcConversions, ShortArcsBecomeTwoLinesAndTheLineAfterAnArcIsTakenOnlyAtItsEnd) {
    // 0.05 mm of arc: the middle and the end as line records.
    const ArcRecs shortArc = ArcsToBezierRecords({MakeRecord(11, 1, 0), ArcRec(1, 0, 0.05)});
    ASSERT_EQ(shortArc.size(), 3u);
    EXPECT_EQ(shortArc[1].kind, 10);
    EXPECT_NEAR(+shortArc[1].x, std::cos(0.025), 1e-6);
    EXPECT_NEAR(+shortArc[2].y, std::sin(0.05), 1e-6);
    // The arc's own end point as a line record: taken into the curve.
    const ArcRecs ended = ArcsToBezierRecords({MakeRecord(11, 1, 0), ArcRec(1, 0, kArcPi / 2), MakeRecord(10, 0, 1),
                                               MakeRecord(10, -3, 1)});
    ASSERT_EQ(ended.size(), 1u + 9u + 1u);
    EXPECT_EQ(ended[9].kind, 16);
    EXPECT_EQ(ended[10].kind, 10);
    EXPECT_FLOAT_EQ(+ended[10].x, -3.0f);
    // A line going on elsewhere stays, and the curve ends at the arc's end.
    const ArcRecs onward =
        ArcsToBezierRecords({MakeRecord(11, 1, 0), ArcRec(1, 0, kArcPi / 2), MakeRecord(10, 4, 4), MakeRecord(0, 9, 9)});
    ASSERT_EQ(onward.size(), 1u + 9u + 1u);  // the kind-0 record is not written
    EXPECT_NEAR(+onward[9].x, 0.0, 1e-6);
    EXPECT_NEAR(+onward[9].y, 1.0, 1e-6);
    EXPECT_EQ(onward[10].kind, 10);
    EXPECT_FLOAT_EQ(+onward[10].x, 4.0f);
}

TEST(ArcConversions, ClosedRunsOfArcsOfOneCircleBecomeOneCircleOfTheirSense) {
    const double r = 3, cx = 10, cy = 5;
    auto at = [&](u8 kind, double a) { return MakeRecord(kind, f32(cx + r * std::cos(a)), f32(cy + r * std::sin(a))); };
    for (double sense : {1.0, -1.0}) {
        SCOPED_TRACE(sense);
        const ArcRecs circle = {at(11, 0.2), ArcRec(r, 0.2, sense * kArcPi), at(10, 0.2 + sense * kArcPi),
                                ArcRec(r, 0.2 + sense * kArcPi, sense * kArcPi), at(10, 0.2)};
        ArcRecs in = circle;
        in.push_back(MakeRecord(11, 50, 50));
        in.push_back(MakeRecord(10, 60, 50));
        const ArcRecs out = MergeArcsToCircleRecords(in, 0.01f);
        ASSERT_EQ(out.size(), 5u);
        EXPECT_EQ(out[0].kind, 11);
        EXPECT_EQ(out[1].kind, 13);
        EXPECT_NEAR(+out[1].x, r, 1e-5);
        EXPECT_NEAR(+out[1].y, 0.2, 1e-6);
        EXPECT_NEAR(+out[1].value, sense * 2 * kArcPi, 1e-5);
        EXPECT_EQ(out[2].kind, 10);
        EXPECT_FLOAT_EQ(+out[2].x, +circle[0].x);
        EXPECT_EQ(out[3].kind, 11);
    }
    // Runs that stay: one arc only, mixed senses, nine records, an open run,
    // a second circle's arc.
    const ArcRecs single = {at(11, 0), ArcRec(r, 0, 2 * kArcPi), at(10, 0)};
    const ArcRecs mixed = {at(11, 0), ArcRec(r, 0, kArcPi), at(10, kArcPi), ArcRec(r, kArcPi, -kArcPi), at(10, 0)};
    ArcRecs nineRun = {at(11, 0)};
    for (int k = 1; k <= 4; ++k) {
        nineRun.push_back(ArcRec(r, (k - 1) * kArcPi / 2, kArcPi / 2));
        nineRun.push_back(at(10, k * kArcPi / 2));
    }
    const ArcRecs open = {at(11, 0), ArcRec(r, 0, kArcPi / 2), at(10, kArcPi / 2), ArcRec(r, kArcPi / 2, kArcPi / 2),
                          at(10, kArcPi)};
    const ArcRecs other = {at(11, 0), ArcRec(r, 0, kArcPi), at(10, kArcPi), ArcRec(r + 0.5, kArcPi, kArcPi), at(10, 0)};
    const ArcRecs& nine = nineRun;
    for (const ArcRecs* run : {&single, &mixed, &nine, &open, &other}) {
        const ArcRecs out = MergeArcsToCircleRecords(*run, 0.01f);
        EXPECT_EQ(out.size(), run->size());
    }
}

class ArcConversionFiles : public test::RunDirTest {
protected:
    void Write(const std::string& name, const ArcRecs& recs) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
    }
    std::string Bytes(const std::string& name) { return Exists(RunPath(name)) ? ReadAll(RunPath(name)) : ""; }
};

TEST_F(ArcConversionFiles, FilesAreRewrittenWithTheirBackupKept) {
    const ArcRecs circle = {MakeRecord(11, 4, 0), ArcRec(2, 0, kArcPi), MakeRecord(10, 0, 0), ArcRec(2, kArcPi, kArcPi),
                            MakeRecord(10, 4, 0)};
    Write("SOR.TMP", circle);
    const std::string before = Bytes("SOR.TMP");
    ASSERT_TRUE(MergeArcsToCircles("SOR.TMP", 0.01f));
    EXPECT_EQ(Bytes("SOR.TMP").size(), 3u * 13);
    EXPECT_EQ(Bytes("SOR.BAK"), before);
    // Fewer than four records stay as they are, without a backup.
    Write("SHORT.TMP", {MakeRecord(11, 4, 0), ArcRec(2, 0, kArcPi), MakeRecord(10, 0, 0)});
    const std::string shortBytes = Bytes("SHORT.TMP");
    EXPECT_TRUE(MergeArcsToCircles("SHORT.TMP", 0.01f));
    EXPECT_EQ(Bytes("SHORT.TMP"), shortBytes);
    EXPECT_FALSE(Exists(RunPath("SHORT.BAK")));
    // Bezier records in place; an empty file stays empty.
    Write("EPS.TMP", circle);
    ASSERT_TRUE(ArcsToBezierCurves("EPS.TMP"));
    EXPECT_EQ(Bytes("EPS.TMP").size(), (1u + 2 * 18) * 13);  // 180 degrees: 6 pieces of 3 records
    Write("EMPTY.TMP", {});
    EXPECT_TRUE(ArcsToBezierCurves("EMPTY.TMP"));
    EXPECT_EQ(Bytes("EMPTY.TMP"), "");
}

}  // namespace
}  // namespace quor
