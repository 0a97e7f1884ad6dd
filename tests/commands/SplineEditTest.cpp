// The spline edit kernels: loading refusals, the curve through every
// support point, doubling at thirds and its limit, the reduction's kept
// points and tolerance (shapely), deleting limits, the written records
// with their depths, and mutated contours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "commands/SplineEdit.h"
#include "drawing/DrawingFixture.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "TurningFixtures.h"

namespace quor {
namespace {

using test::Records;

Records Wave(int n, f32 step = 3.0f) {
    Records r;
    for (int i = 0; i < n; ++i)
        r.push_back(MakeRecord(i == 0 ? 11 : 10, f32(i * step), f32(10 * std::sin(i * 0.3)), 0.0f));
    return r;
}

class SplineEdit : public test::RunDirTest {};

TEST_F(SplineEdit, LoadRefusals) {
    Records nan = Wave(6);
    nan[3].x = std::numeric_limits<f32>::quiet_NaN();
    Records same = Wave(6);
    same[1] = same[0];
    same[1].kind = 10;
    Records sameEnd = Wave(6);
    sameEnd[5].x = sameEnd[4].x;
    sameEnd[5].y = sameEnd[4].y;
    struct TCase {
        const char* what;
        Records r;
        bool ok;
    } cases[] = {
        {"a wave", Wave(6), true},
        {"three points", Wave(3), true},
        {"two points", Wave(2), false},
        {"two contours", Wave(5) + Wave(5), false},
        {"no number", nan, false},
        {"first points coincide", same, false},
        {"last points coincide", sameEnd, false},
        {"4997 points", Wave(4997, 0.01f), true},
        {"4998 points", Wave(4998, 0.01f), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSplinePoints s;
        EXPECT_EQ(LoadSplinePoints(c.r, s), c.ok);
    }
}

TEST_F(SplineEdit, CurvePassesThroughEverySupportPoint) {
    const Records closed = {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(10, 12, 8), MakeRecord(10, 3, 11),
                            MakeRecord(10, 0, 0)};
    for (const Records& r : {Wave(9), Wave(3), closed}) {
        TSplinePoints s;
        ASSERT_TRUE(LoadSplinePoints(r, s));
        for (int seg : {2, 8, 80}) {
            SCOPED_TRACE(seg);
            const std::vector<TSplinePoint> c = SplineCurve(s, seg);
            ASSERT_EQ(int(c.size()), (s.N() - 1) * seg);
            for (int k = 2; k <= s.N(); ++k) {
                const TSplinePoint& q = c[std::size_t((k - 1) * seg - 1)];
                EXPECT_NEAR(+q.x, +s.p[std::size_t(k)].x, 1e-4) << k;
                EXPECT_NEAR(+q.y, +s.p[std::size_t(k)].y, 1e-4) << k;
            }
        }
    }
    // The handles lie 2 mm from their end points.
    TSplinePoints s;
    ASSERT_TRUE(LoadSplinePoints(Wave(9), s));
    EXPECT_NEAR(std::hypot(s.p[0].x - s.p[1].x, s.p[0].y - s.p[1].y), 2.0, 1e-5);
    EXPECT_NEAR(std::hypot(s.p[10].x - s.p[9].x, s.p[10].y - s.p[9].y), 2.0, 1e-5);
}

TEST_F(SplineEdit, DoublingCutsCornersAtThirds) {
    TSplinePoints s;
    ASSERT_TRUE(LoadSplinePoints(Wave(6), s));
    const TSplinePoints before = s;
    ASSERT_TRUE(DoubleSplinePoints(s));
    ASSERT_EQ(s.N(), 2 * 6 - 2);
    auto at = [&](int a, int b, double t) {
        return std::pair<double, double>{before.p[a].x + (before.p[b].x - before.p[a].x) * t,
                                         before.p[a].y + (before.p[b].y - before.p[a].y) * t};
    };
    const std::vector<std::pair<double, double>> want = {
        {before.p[1].x, before.p[1].y}, at(1, 2, 2.0 / 3), at(2, 3, 1.0 / 3), at(2, 3, 2.0 / 3), at(3, 4, 1.0 / 3),
        at(3, 4, 2.0 / 3), at(4, 5, 1.0 / 3), at(4, 5, 2.0 / 3), at(5, 6, 1.0 / 3), {before.p[6].x, before.p[6].y}};
    for (int k = 1; k <= s.N(); ++k) {
        EXPECT_NEAR(+s.p[std::size_t(k)].x, want[std::size_t(k - 1)].first, 1e-4) << k;
        EXPECT_NEAR(+s.p[std::size_t(k)].y, want[std::size_t(k - 1)].second, 1e-4) << k;
    }
    // Three points double to four; the limit lies between 2500 and 2501.
    ASSERT_TRUE(LoadSplinePoints(Wave(3), s));
    EXPECT_TRUE(DoubleSplinePoints(s));
    EXPECT_EQ(s.N(), 4);
    ASSERT_TRUE(LoadSplinePoints(Wave(2500, 0.01f), s));
    EXPECT_TRUE(DoubleSplinePoints(s));
    EXPECT_EQ(s.N(), 4998);
    ASSERT_TRUE(LoadSplinePoints(Wave(2501, 0.01f), s));
    EXPECT_FALSE(DoubleSplinePoints(s));
    EXPECT_EQ(s.N(), 2501);
}

TEST_F(SplineEdit, DeleteAndReduceLimits) {
    TSplinePoints s;
    ASSERT_TRUE(LoadSplinePoints(Wave(3), s));
    EXPECT_FALSE(DeleteSplinePoint(s, 2));
    EXPECT_FALSE(ReduceSplinePoints(s, 0.1f));
    ASSERT_TRUE(LoadSplinePoints(Wave(5), s));
    EXPECT_FALSE(DeleteSplinePoint(s, 1));
    EXPECT_FALSE(DeleteSplinePoint(s, 5));
    EXPECT_FALSE(ReduceSplinePoints(s, 0.1f));  // L = 6
    EXPECT_TRUE(DeleteSplinePoint(s, 2));
    EXPECT_EQ(s.N(), 4);
}

TEST_F(SplineEdit, ReductionKeepsItsPointsAndStaysWithinTheTolerance) {
    // A finely sampled arc and a line with noise.
    Records arc, line;
    for (int i = 0; i < 200; ++i) {
        const double a = i * 0.01;
        arc.push_back(MakeRecord(i == 0 ? 11 : 10, f32(50 * std::cos(a)), f32(50 * std::sin(a))));
        line.push_back(MakeRecord(i == 0 ? 11 : 10, f32(i * 0.5), f32(0.01 * ((i * 7) % 5))));
    }
    for (const Records& r : {arc, line}) {
        for (const f32 t : {0.005f, 0.05f, 0.5f}) {
            SCOPED_TRACE(t);
            TSplinePoints s;
            ASSERT_TRUE(LoadSplinePoints(r, s));
            const TSplinePoints before = s;
            ASSERT_TRUE(ReduceSplinePoints(s, t));
            const int n0 = before.N(), n = s.N();
            EXPECT_LT(n, n0);
            // Points 1, 3, N-1 and N are kept.
            auto has = [&](int k) {
                for (int j = 1; j <= n; ++j)
                    if (s.p[std::size_t(j)].x == before.p[std::size_t(k)].x &&
                        s.p[std::size_t(j)].y == before.p[std::size_t(k)].y)
                        return true;
                return false;
            };
            for (int k : {1, 3, n0 - 1, n0}) EXPECT_TRUE(has(k)) << k;
            std::ostringstream q;
            q.precision(9);
            q << "result";
            for (int j = 1; j <= n; ++j) q << ' ' << s.p[std::size_t(j)].x << ' ' << s.p[std::size_t(j)].y;
            q << "\npoints";
            for (int j = 1; j <= n0; ++j) q << ' ' << before.p[std::size_t(j)].x << ' ' << before.p[std::size_t(j)].y;
            q << "\ntolerance " << t << "\n";
            EXPECT_EQ(test::RunTurningOracle(RunDir(), "within", q.str()), "within 1\n");
        }
    }
}

TEST_F(SplineEdit, WrittenRecordsKeepTheMoveValueAndTheDepths) {
    Records r = Wave(5);
    r[0].value = -1234.0f;  // a property link on the move record
    TSplinePoints s;
    ASSERT_TRUE(LoadSplinePoints(r, s));
    Records w = SplineSupportRecords(s);
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[0].kind, 11);
    EXPECT_EQ(+w[0].value, -1234.0f);
    for (std::size_t k = 1; k < w.size(); ++k) {
        EXPECT_EQ(w[k].kind, 10);
        EXPECT_EQ(+w[k].value, 0.0f);
    }
    const Records c = SplineCurveRecords(s, 4);
    ASSERT_EQ(c.size(), 1u + 4 * 4);
    EXPECT_EQ(+c[0].value, -1234.0f);
    // Depths: kind 12 with the depth between the support points'.
    Records d = Wave(4);
    for (std::size_t k = 1; k < d.size(); ++k) {
        d[k].kind = 12;
        d[k].value = -f32(k);
    }
    ASSERT_TRUE(LoadSplinePoints(d, s));
    w = SplineSupportRecords(s);
    for (std::size_t k = 1; k < w.size(); ++k) {
        EXPECT_EQ(w[k].kind, 12);
        EXPECT_EQ(+w[k].value, -f32(k));
    }
    const Records cd = SplineCurveRecords(s, 2);
    ASSERT_EQ(cd.size(), 1u + 3 * 2);
    EXPECT_EQ(cd[1].kind, 12);
    EXPECT_NEAR(+cd[1].value, -0.5, 1e-5);  // halfway along the first span (0 -> -1)
    EXPECT_NEAR(+cd[2].value, -1.0, 1e-5);
    EXPECT_NEAR(+cd[6].value, -3.0, 1e-5);
}

TEST_F(SplineEdit, MutatedContoursNeverCrash) {
    const char* env = std::getenv("QUOR_FUZZ_RUNS");
    const int runs = env ? std::atoi(env) : 300;
    std::mt19937 rng(649);
    const std::string seed = test::Pack(Wave(12));
    for (int i = 0; i < runs; ++i) {
        const Records r = test::Unpack(test::MutateOutsideBytes(seed, rng));
        TSplinePoints s;
        if (!LoadSplinePoints(r, s)) continue;
        const std::vector<TSplinePoint> c = SplineCurve(s, 2 + i % 10);
        for (const TSplinePoint& q : c) ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << i;
        DoubleSplinePoints(s);
        ReduceSplinePoints(s, 0.01f * f32(1 + i % 7));
        SplineCurveRecords(s, 5);
    }
}

}  // namespace
}  // namespace quor
