// The corner restoration of traced contours on staircases traced in the
// test from a square, an L and a triangle turned by 0-30 degrees at 300
// dpi, measured with shapely against the true polygons; corners cut by
// one-pixel steps, specks, lines that never cross, the refused inputs, and
// the curve smoother the writer runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "commands/TracedCorners.h"
#include "commands/TracedFixtures.h"
#include "foundation/base/CamState.h"
#include "foundation/geometry/CurveSmoother.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::TTruePoint;
using TracedRecs = std::vector<TVectorRecord>;

constexpr double kTracedP = 25.4 / 300.0;

class TracedCornersTest : public test::RunDirTest {
protected:
    void Write(const std::string& name, const TracedRecs& recs) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
    }
    TracedRecs Read(const std::string& name) {
        const std::string b = Exists(RunPath(name)) ? ReadAll(RunPath(name)) : std::string();
        TracedRecs r(b.size() / 13);
        if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * 13);
        return r;
    }
    u8 Restore(const TracedRecs& in, u8 mode, TracedRecs& out) {
        Write("SRC.TMP", in);
        const u8 status = RestoreTracedCorners("SRC.TMP", "DST.TMP", mode, f32(kTracedP), 2);
        out = Read("DST.TMP");
        for (const TVectorRecord& r : out) EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
        return status;
    }
};

TVectorRecord TracedAt(u8 kind, double x, double y) { return MakeRecord(kind, f32(x), f32(y)); }

bool HasPointNear(const TracedRecs& recs, double x, double y, double tol) {
    for (const TVectorRecord& r : recs)
        if (std::hypot(r.x - x, r.y - y) <= tol) return true;
    return false;
}

TEST_F(TracedCornersTest, TurnedStaircasesFollowTheTruePolygons) {
    struct TShape {
        const char* name;
        std::vector<TTruePoint> poly;
    };
    const TShape shapes[] = {
        {"square", test::TracedSquare()}, {"ell", test::TracedEll()}, {"triangle", test::TracedTriangle()}};
    // Mode 0 keeps the most corners; the coarser modes smooth steps up to
    // three pixels long away and round corners whose sides they shorten.
    struct TModeLimits {
        u8 mode;
        double hausdorff, corner;  // in pixels
    };
    const TModeLimits modes[] = {{0, 1.5, 1.0}, {3, 4.0, 4.5}};
    for (const TShape& s : shapes)
        for (double deg : {0.0, 10.0, 20.0, 30.0})
            for (const TModeLimits& m : modes) {
                SCOPED_TRACE(std::string(s.name) + " turned " + std::to_string(deg) + " mode " + std::to_string(m.mode));
                const std::vector<TTruePoint> poly = test::TurnedPolygon(s.poly, deg);
                const TracedRecs staircase = test::TraceStaircase(poly, kTracedP);
                TracedRecs out;
                ASSERT_EQ(Restore(staircase, m.mode, out), kTracedOk);
                OptimiseAfterTracing("DST.TMP", m.mode, f32(kTracedP));
                const test::TTracedReading r = test::CompareWithTruth(RunPath("DST.TMP"), poly);
                EXPECT_EQ(r.contours, 1);
                EXPECT_LE(r.hausdorff, m.hausdorff * kTracedP);
                EXPECT_LE(r.corner, m.corner * kTracedP);
                // Fewer points than the staircase had steps along its sides.
                if (deg > 0.0) {
                    EXPECT_LT(Read("DST.TMP").size(), staircase.size() * 5);
                }
            }
}

// A square of 60 pixels whose corners were cut by one-pixel steps: the
// modes that take steps of a pixel (1-3) rebuild the four corners at the
// intersections of its sides; mode 0 takes only steps below half a pixel.
TEST_F(TracedCornersTest, CornersCutByOnePixelStepsComeOutExact) {
    const double p = kTracedP, s = 60 * p;
    const TracedRecs cut = {
        TracedAt(11, p, 0),     TracedAt(10, s - p, 0), TracedAt(10, s - p, p), TracedAt(10, s, p),
        TracedAt(10, s, s - p), TracedAt(10, s - p, s - p), TracedAt(10, s - p, s), TracedAt(10, p, s),
        TracedAt(10, p, s - p), TracedAt(10, 0, s - p), TracedAt(10, 0, p),     TracedAt(10, p, p),
        TracedAt(10, p, 0)};
    for (u8 mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(int(mode));
        TracedRecs out;
        ASSERT_EQ(Restore(cut, mode, out), kTracedOk);
        ASSERT_GE(out.size(), 5u);
        EXPECT_EQ(out.front().kind, 11);
        for (const auto& c : {TTruePoint{0, 0}, TTruePoint{s, 0}, TTruePoint{s, s}, TTruePoint{0, s}})
            EXPECT_TRUE(HasPointNear(out, c.x, c.y, 0.001)) << c.x << " " << c.y;
        // Every point on a side, the contour closed.
        for (const TVectorRecord& r : out) {
            const double d = std::min(std::min(std::fabs(f64(r.x)), std::fabs(f64(r.y))),
                                      std::min(std::fabs(r.x - s), std::fabs(r.y - s)));
            EXPECT_LE(d, 0.001) << +r.x << " " << +r.y;
        }
        EXPECT_NEAR(+out.back().x, +out.front().x, 0.001);
        EXPECT_NEAR(+out.back().y, +out.front().y, 0.001);
    }
}

TEST_F(TracedCornersTest, SpecksGoAndContoursShorterThanTheLeastCountGo) {
    const double p = kTracedP;
    const TracedRecs speck = {TracedAt(11, 100, 100), TracedAt(10, 100 + p, 100), TracedAt(10, 100 + p, 100 + p),
                              TracedAt(10, 100, 100 + p), TracedAt(10, 100, 100)};
    const TracedRecs square = test::TraceStaircase(test::TracedSquare(), p);
    const TracedRecs lone = {TracedAt(11, 50, 50), TracedAt(10, 51, 50)};
    TracedRecs in = square;
    in.insert(in.end(), speck.begin(), speck.end());
    in.insert(in.end(), lone.begin(), lone.end());
    for (u8 mode : {1, 2, 3}) {
        TracedRecs out;
        Write("SRC.TMP", in);
        ASSERT_EQ(RestoreTracedCorners("SRC.TMP", "DST.TMP", mode, f32(p), 3), kTracedOk);
        out = Read("DST.TMP");
        int moves = 0;
        for (const TVectorRecord& r : out) {
            moves += r.kind == 11;
            EXPECT_LT(+r.x, 90.0f) << "the speck or the short contour was written";
        }
        EXPECT_EQ(moves, 1) << int(mode);
    }
}

// Steps along one straight line: the neighbouring segments are parallel
// and never cross, repeated points give directions of length zero.
TEST_F(TracedCornersTest, ParallelAndZeroLengthStepsWriteOnlyNumbers) {
    const double p = kTracedP;
    TracedRecs line = {TracedAt(11, 0, 0)};
    for (int k = 1; k <= 40; ++k) {
        line.push_back(TracedAt(10, k * p / 2, 0));
        if (k % 5 == 0) line.push_back(TracedAt(10, k * p / 2, 0));
    }
    TracedRecs closed = line;
    closed.push_back(TracedAt(10, 20 * p, 3 * p));
    closed.push_back(TracedAt(10, 0, 0));
    for (const TracedRecs* in : {&line, &closed})
        for (u8 mode = 0; mode <= 3; ++mode) {
            TracedRecs out;
            EXPECT_EQ(Restore(*in, mode, out), kTracedOk);
        }
}

TEST_F(TracedCornersTest, RefusedInputsStopWithTheirStatus) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const TracedRecs good = {TracedAt(11, 0, 0), TracedAt(10, 5, 0), TracedAt(10, 5, 5), TracedAt(10, 0, 0)};
    TracedRecs tooLong = {TracedAt(11, 0, 0)};
    for (int k = 0; k < kTracedPointsMax; ++k) tooLong.push_back(TracedAt(10, 0.01 * (k % 500), 0.01 * (k / 500)));
    struct TCase {
        const char* what;
        TracedRecs tail;
        u8 status;
        bool first = false;  // the records come before the good contour
    };
    const TCase cases[] = {
        {"z point", {TracedAt(11, 9, 9), MakeRecord(12, 9, 10, -1)}, kTracedZPoint},
        {"line without move", {TracedAt(10, 9, 9)}, kTracedLineWithoutMove, true},
        {"no number", {TracedAt(11, 9, 9), MakeRecord(10, nan, 3)}, kTracedTooLarge},
        {"too many points", tooLong, kTracedTooLarge},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TracedRecs in = c.first ? c.tail : good;
        const TracedRecs& rest = c.first ? good : c.tail;
        in.insert(in.end(), rest.begin(), rest.end());
        TracedRecs out;
        EXPECT_EQ(Restore(in, 0, out), c.status);
        // The contours before the fault were written, nothing after it.
        int moves = 0;
        for (const TVectorRecord& r : out) moves += r.kind == 11;
        EXPECT_EQ(moves, c.first ? 0 : 1);
    }
}

TEST_F(TracedCornersTest, SmootherFillsItsWindowThenGivesOneSpanPerPoint) {
    TCurveSmoother sm;
    InitCurveSmoother(sm, 3, 5);
    std::vector<TVectorRecord> out;
    const int n = 12;
    const u8 states[] = {kSmootherOnePoint, kSmootherTwoPoints, kSmootherFull, kSmootherProducing};
    for (int k = 0; k < n; ++k) {
        const double a = k * 0.25;
        AddSmootherPoint(sm, MakeRecord(10, f32(10 * std::cos(a)), f32(10 * std::sin(a))));
        EXPECT_EQ(sm.state, states[std::min(k, 3)]);
        EXPECT_EQ(sm.count, k >= 3 ? 5 : 0);
        out.insert(out.end(), sm.out, sm.out + sm.count);
    }
    FlushSmoother(sm);
    EXPECT_EQ(sm.count, 10);
    out.insert(out.end(), sm.out, sm.out + sm.count);
    // A span for every pair of points after the first, ending on the last.
    ASSERT_EQ(out.size(), std::size_t(5 * (n - 1)));
    EXPECT_NEAR(+out.back().x, 10 * std::cos(0.25 * (n - 1)), 1e-4);
    // Nearer the circle than its chords (0.078 mm at their middles).
    for (const TVectorRecord& r : out) EXPECT_NEAR(std::hypot(r.x, r.y), 10.0, 0.04);
    // Flushing a smoother that never produced gives nothing.
    InitCurveSmoother(sm, 3, 5);
    AddSmootherPoint(sm, MakeRecord(10, 0, 0));
    AddSmootherPoint(sm, MakeRecord(10, 1, 0));
    AddSmootherPoint(sm, MakeRecord(10, 2, 1));
    FlushSmoother(sm);
    EXPECT_EQ(sm.count, 0);
}

}  // namespace
}  // namespace quor
