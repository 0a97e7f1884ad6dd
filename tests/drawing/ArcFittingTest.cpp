// The arc fitter: the documented edge cases, an oracle run over random
// arcs, circles, straight runs and noisy polylines, output larger than the
// input, the feed brackets and Esc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "drawing/ArcFitting.h"
#include "drawing/DrawingFixture.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::Records;
using test::operator+;
using std::numbers::pi;

TArcFeedSettings NoFeed() {
    TArcFeedSettings s{};
    s.maxFeed = 10;
    for (int i = 0; i < kArcFeedSteps; ++i) {
        s.radius[i] = f32(i + 1);
        s.percent[i] = 100;
    }
    return s;
}

// A move-to and points on a circle about (cx, cy) from angle a0 in steps.
Records ArcPoints(double cx, double cy, double r, double a0, double step, int steps, u8 kind = 10, f32 z = 0) {
    Records v{MakeRecord(11, f32(cx + r * std::cos(a0)), f32(cy + r * std::sin(a0)), kind == 12 ? z : 0)};
    for (int i = 1; i <= steps; ++i) {
        const double a = a0 + step * i;
        v.push_back(MakeRecord(kind, f32(cx + r * std::cos(a)), f32(cy + r * std::sin(a)), kind == 12 ? z : 0));
    }
    return v;
}

Records Fit(const Records& in, u8 flags, f32 tol, f32 maxSweep = f32(2 * pi), f32 maxRadius = 10000,
            const TArcFeedSettings& feed = NoFeed()) {
    Records out;
    FitArcs(in.data(), i32(in.size()), out, flags | kArcNoProgress, maxRadius, tol, maxSweep, feed);
    return out;
}

std::string KindText(const Records& r) {
    std::string s;
    for (const TVectorRecord& x : r) s += std::to_string(int(x.kind)) + " ";
    return s;
}

// Points 10 degrees apart on a radius of 10 mm: their chords lie 0.038 mm
// inside the circle, which the segment-midpoint check allows from a
// tolerance of 0.026 mm on (1.5 x tolerance at this radius).
constexpr f32 kTol = 0.03f;

class ArcFittingTest : public test::RunDirTest {};

TEST_F(ArcFittingTest, HalfCircleAsArcRecordAndAsCentrePieces) {
    const Records half = ArcPoints(0, 0, 10, 0, pi / 18, 18);
    const Records arc = Fit(half, kArcModeArc, kTol);
    ASSERT_EQ(KindText(arc), "11 13 10 ");
    EXPECT_NEAR(+arc[1].x, 10, 1e-4);
    EXPECT_NEAR(+arc[1].y, 0, 1e-5);
    EXPECT_NEAR(+arc[1].value, pi, 1e-4);
    EXPECT_FLOAT_EQ(+arc[2].x, half.back().x);

    const Records pieces = Fit(half, kArcModeCentre, kTol, 1.0f);
    ASSERT_EQ(KindText(pieces), "11 19 10 19 10 19 10 19 10 ");
    for (int j = 1; j <= 3; ++j) {  // the split points lie on the circle at a quarter of pi each
        const TVectorRecord& p = pieces[2 * j];
        EXPECT_NEAR(std::atan2(p.y, +p.x), j * pi / 4, 1e-4);
        EXPECT_FLOAT_EQ(+pieces[2 * j - 1].value, 1.0f);  // counter-clockwise
        EXPECT_NEAR(+pieces[2 * j - 1].x, 0, 1e-3);
    }
    // Clockwise, in mode 2 with the sweep.
    Records back(half.rbegin(), half.rend());
    ASSERT_GE(back.size(), 2u);
    back[0].kind = 11;
    back[back.size() - 1].kind = 10;
    const Records swept = Fit(back, kArcModeCentreSweep, kTol);
    ASSERT_EQ(KindText(swept), "11 19 10 ");
    EXPECT_NEAR(+swept[1].value, -pi, 1e-4);
}

TEST_F(ArcFittingTest, DocumentedRunsAndBreaks) {
    // A full circle of 36 points: the chord begins to shrink past half way.
    const Records circle = ArcPoints(5, 5, 10, 0, pi / 18, 36);
    const Records c = Fit(circle, kArcModeArc, kTol);
    int arcs = 0;
    for (const TVectorRecord& r : c) arcs += r.kind == 13;
    EXPECT_EQ(arcs, 2);
    EXPECT_FLOAT_EQ(c.back().x, circle.back().x);

    // A straight line of 200 points 0.01 mm apart: thinned, each kept point
    // more than 0.05 mm from the one before.
    Records line{MakeRecord(11, 0, 0)};
    for (int i = 1; i <= 200; ++i) line.push_back(MakeRecord(10, 0.01f * i, 0));
    const Records thin = Fit(line, kArcModeArc, 0.01f);
    EXPECT_LT(thin.size(), 60u);
    for (std::size_t i = 1; i < thin.size(); ++i) {
        EXPECT_EQ(thin[i].kind, 10);
        if (i + 1 < thin.size()) {
            EXPECT_GT(double(thin[i].x) - thin[i - 1].x, 0.05);
        }
    }
    EXPECT_FLOAT_EQ(thin.back().x, 2.0f);

    // A right angle in the middle of two straight legs: the corner point is
    // kept.
    Records corner{MakeRecord(11, 0, 0)};
    for (int i = 1; i <= 10; ++i) corner.push_back(MakeRecord(10, f32(i), 0));
    for (int i = 1; i <= 10; ++i) corner.push_back(MakeRecord(10, 10, f32(i)));
    const Records split = Fit(corner, kArcModeArc, 0.01f);
    bool hasCorner = false;
    for (const TVectorRecord& r : split) {
        EXPECT_NE(r.kind, 13);
        hasCorner |= r.x == 10 && r.y == 0;
    }
    EXPECT_TRUE(hasCorner);

    // A radius of 0.15 mm keeps every point.
    const Records tiny = ArcPoints(0, 0, 0.15, 0, pi / 18, 18);
    EXPECT_EQ(test::Pack(Fit(tiny, kArcModeArc, 0.001f)), test::Pack(tiny));

    // Kind-12 points on one circle whose z changes half way: two arcs, each
    // within one z.
    Records z1 = ArcPoints(0, 0, 10, 0, pi / 18, 9, 12, -1);
    Records z2 = ArcPoints(0, 0, 10, pi / 2, pi / 18, 9, 12, -2);
    z2.erase(z2.begin());
    const Records zs = Fit(z1 + z2, kArcModeArc, kTol);
    // The first kind-12 point after the move-to opens the z run.
    ASSERT_EQ(KindText(zs), "11 12 13 12 12 13 12 ");
    EXPECT_EQ(f32(zs[3].value), -1.0f);
    EXPECT_EQ(f32(zs[4].value), -2.0f);
    EXPECT_EQ(f32(zs[6].value), -2.0f);
}

// The end check shrinks an arc whose end lies past the run's last point
// within the last 0.2 degrees.
TEST_F(ArcFittingTest, ArcEndCheck) {
    const double deg = pi / 180;
    const struct {
        double lastAngle;  // degrees; the arc runs from 0 over sweep
        double sweep;
        bool kept;
        double sweepAfter;  // degrees
    } cases[] = {
        {90, 90, true, 90},         // the last point at the end
        {95, 90, true, 90},         // beyond the end
        {89.9, 90, true, 89.9},     // 0.1 degree short: one shrink
        {-89.9, -90, true, -89.9},  // clockwise alike
        {60, 90, true, 90},         // far short: the end point follows as a line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastAngle);
        double sweep = c.sweep * deg;
        const bool kept = ArcEndCheck(1, 2, 10, 0, sweep, 1 + 10 * std::cos(c.lastAngle * deg),
                                      2 + 10 * std::sin(c.lastAngle * deg));
        EXPECT_EQ(kept, c.kept);
        EXPECT_NEAR(sweep / deg, c.sweepAfter, 0.011);
    }
}

// Random arcs, circles, straight runs, noisy polylines and z levels in
// modes 0, 1 and 2: every input point within the tolerance of the output
// path, sweeps with the sign of their points' turn, no arc across a z
// change (tests/drawing/oracles/arc_fit.py, shapely).
TEST_F(ArcFittingTest, OutputPathHoldsEveryInputPoint) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    const std::string in = RunPath("arcs.txt"), answers = RunPath("answers.txt");
    std::ofstream f(in);
    char line[128];
    auto put = [&](const TVectorRecord& r) {
        std::snprintf(line, sizeof line, "%d %.9g %.9g %.9g\n", int(r.kind), double(r.x), double(r.y),
                      double(r.value));
        f << line;
    };
    const int cases = 240;
    for (int c = 0; c < cases; ++c) {
        Records rec;
        const int shape = c % 4;
        const double r1 = u(rng);
        const double r2 = u(rng);
        const double r = 0.5 + 150 * r1 * r2;
        const double s1 = u(rng);
        const double s2 = u(rng);
        const double step = (0.01 + 0.25 * s1) * (s2 < 0.5 ? -1 : 1);
        if (shape == 0) {  // an arc, kind 10 or kind 12 on two levels
            const bool z = u(rng) < 0.5;
            const double a0 = u(rng);
            const double count = u(rng);
            rec = ArcPoints(0, 0, r, 6 * a0, step, 4 + int(40 * count), z ? 12 : 10, -1);
            if (z)
                for (std::size_t i = rec.size() / 2; i < rec.size(); ++i) rec[i].value = -2;
        } else if (shape == 1) {  // a full circle and a bit
            rec = ArcPoints(3, -2, r, 0, 2 * pi / (12 + int(60 * u(rng))), 80);
        } else if (shape == 2) {  // straight runs with bends
            rec = {MakeRecord(11, 0, 0)};
            double x = 0, y = 0, a = 6 * u(rng);
            for (int i = 0; i < 60; ++i) {
                if (i % 15 == 0) a += u(rng) - 0.5;
                x += 0.3 * std::cos(a);
                y += 0.3 * std::sin(a);
                rec.push_back(MakeRecord(10, f32(x), f32(y)));
            }
        } else {  // a noisy polyline along a wavy arc
            rec = ArcPoints(0, 0, r, 0, step, 50);
            for (std::size_t i = 1; i < rec.size(); ++i) {
                rec[i].x += f32(0.02 * (u(rng) - 0.5));
                rec[i].y += f32(0.02 * (u(rng) - 0.5));
            }
        }
        const u8 mode = u8(c % 3);
        const f32 tol = f32(0.05 + 0.2 * u(rng));
        const Records out = Fit(rec, mode, tol, f32(0.5 + 3 * u(rng)));
        std::snprintf(line, sizeof line, "case c%d %.9g %d\nin\n", c, double(tol) + 1e-4, int(mode));
        f << line;
        for (const TVectorRecord& x : rec) put(x);
        f << "out\n";
        for (const TVectorRecord& x : out) put(x);
        f << "end\n";
    }
    f.close();
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/drawing/oracles/arc_fit.py' '" + in + "' '" + answers + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream a(answers);
    std::string verdict;
    int c = 0;
    while (std::getline(a, verdict)) {
        EXPECT_EQ(verdict, "ok") << "case " << c;
        ++c;
    }
    EXPECT_EQ(c, cases);
}

// Scallops of quarter circles meeting in cusps: each run is three points
// and becomes more records than it had, in mode 1 split at 1.5629814 and in
// mode 7 flattened again, with a 1 mm tolerance.
TEST_F(ArcFittingTest, OutputLargerThanInput) {
    const int arcs = 20000;
    const double r = 12, half = pi / 4;
    Records in{MakeRecord(11, 0, 0)};
    for (int k = 0; k < arcs; ++k) {
        const double chord = 2 * r * std::sin(half), cx = k * chord + chord / 2, cy = -r * std::cos(half);
        for (int j = 1; j <= 2; ++j) {
            const double a = pi / 2 + half - j * half;
            in.push_back(MakeRecord(10, f32(cx + r * std::cos(a)), f32(cy + r * std::sin(a))));
        }
    }
    const Records pieces = Fit(in, kArcModeCentre, 1.0f, 1.5629814f);
    ASSERT_EQ(pieces.size(), 1 + 4u * arcs);
    for (int k = 0; k < arcs; ++k) {
        ASSERT_EQ(pieces[1 + 4 * k].kind, 19);
        ASSERT_EQ(pieces[3 + 4 * k].kind, 19);
        ASSERT_EQ(f32(pieces[4 + 4 * k].x), f32(in[2 + 2 * k].x));
    }
    const Records flat = Fit(in, kArcModePolyline, 1.0f);
    EXPECT_GT(flat.size(), 2 * in.size() + 100000);
    EXPECT_EQ(f32(flat.back().x), f32(in.back().x));
    // A largest sweep of 0 or less is a full turn: one piece per arc.
    EXPECT_EQ(Fit(in, kArcModeCentre, 1.0f, 0.0f).size(), 1 + 2u * arcs);
    EXPECT_EQ(Fit(in, kArcModeCentre, 1.0f, -1.0f).size(), 1 + 2u * arcs);
}

// Points all but on one line far apart: the circle through them is larger
// than any float; the fitter still answers, a line through every point.
TEST_F(ArcFittingTest, NearlyCollinearPointsOfAHugeCircle) {
    const Records in = {MakeRecord(11, 0, 0), MakeRecord(10, 250000, 1e-30f), MakeRecord(10, 500000, 2e-30f),
                        MakeRecord(10, 750000, 1e-30f), MakeRecord(10, 999999, 0)};
    for (u8 mode : {kArcModeArc, kArcModeCentre, kArcModePolyline}) {
        const Records out = Fit(in, mode, 0.01f);
        ASSERT_FALSE(out.empty()) << int(mode);
        EXPECT_EQ(f32(out.back().x), 999999.0f) << int(mode);
    }
}

TEST_F(ArcFittingTest, FeedBrackets) {
    TArcFeedSettings s = NoFeed();
    s.radius[0] = 1;
    s.percent[0] = 30;
    s.radius[1] = 10;
    s.percent[1] = 80;
    for (int i = 2; i < kArcFeedSteps; ++i) {
        s.radius[i] = f32(10 * i);
        s.percent[i] = f32(80 + i);
    }
    const struct {
        f32 r;
        i32 percent;
    } cases[] = {{0.5f, 30}, {1, 30}, {5.5f, 55}, {10, 80}, {15, 81}, {130, 93}, {131, 93}, {19999.99f, 93}};
    for (const auto& c : cases) EXPECT_EQ(ArcFeedPercent(s, c.r), c.percent) << c.r;

    // A run of radius 5.5 with feed records on: 55 % of the maximum feed,
    // capped at the path's own feed; plain points restore the path's feed.
    s.feedRecords = 1;
    s.maxFeed = 20;
    auto run = [&](f32 pathFeed) {
        Records in{MakeRecord(156, pathFeed, 3, 4)};
        in = in + ArcPoints(0, 0, 5.5, 0, 0.1, 10);
        return Fit(in, kArcFeedMode, 0.01f, f32(2 * pi), 10000, s);
    };
    const Records fast = run(18);
    ASSERT_EQ(KindText(fast), "156 11 156 10 10 10 10 10 10 10 10 10 10 ");
    EXPECT_FLOAT_EQ(+fast[2].x, 11.0f);
    EXPECT_EQ(f32(fast[2].y), 3.0f);
    EXPECT_EQ(f32(fast[2].value), 4.0f);
    EXPECT_EQ(KindText(run(8)), "156 11 10 10 10 10 10 10 10 10 10 10 ");  // 11 capped at the path's 8

    // The stored table: a nearly straight run (radius 19999.99) keeps the
    // path's full feed.
    NewParamBlock();
    DefaultAllParams();
    TArcFeedSettings stored;
    ReadArcFeedSettings(stored);
    stored.feedRecords = 1;
    Records line{MakeRecord(156, 10, 0, 0), MakeRecord(11, 0, 0)};
    for (int i = 1; i <= 20; ++i) line.push_back(MakeRecord(10, f32(i), 0));
    for (const TVectorRecord& r : Fit(line, kArcFeedMode, 0.01f, f32(2 * pi), 10000, stored)) {
        if (r.kind == 156) {
            EXPECT_FLOAT_EQ(+r.x, 10.0f);
        }
    }
}

TEST_F(ArcFittingTest, EscKeepsWhatWasMade) {
    Records in{MakeRecord(11, 0, 0)};
    for (int i = 1; i < 2000; ++i) in.push_back(MakeRecord(10, f32(i), f32(i % 2)));
    test::WriteRecords(RunPath("IN.TMP"), in);
    static int polls;
    polls = 0;
    KernelSignals.escPressed = [] { return ++polls == 3; };
    FitArcsToFile("IN.TMP", "OUT.TMP", kArcModeArc, 10000, 0.01f, f32(2 * pi));
    KernelSignals.escPressed = nullptr;
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(polls, 3);
    // The poll before record 512 stopped it: records 0..511 and nothing else.
    const Records out = test::ReadRecords(RunPath("OUT.TMP"));
    ASSERT_EQ(out.size(), 512u);
    EXPECT_EQ(f32(out.back().x), f32(in[511].x));

    // An empty source writes no target.
    test::WriteRecords(RunPath("EMPTY.TMP"), {});
    FitArcsToFile("EMPTY.TMP", "NONE.TMP", kArcModeArc, 10000, 0.01f, 1);
    EXPECT_FALSE(Exists(RunPath("NONE.TMP")));
    EXPECT_EQ(CamError, 0);
}

}  // namespace
}  // namespace quor
