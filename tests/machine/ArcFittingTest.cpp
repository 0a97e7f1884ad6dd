// The arc collector of the text drivers, both policies, with a sink that
// records what would go to the wire.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "machine/MachineArcFitting.h"

namespace quor {
namespace {

constexpr f64 kArcTestPi = 3.14159265358979323846;

struct ArcTestOut {
    // "S11 x y d", "S12 x y d" or "ARC sweepDeg r cx cy -> x y".
    std::vector<std::string> moves;
    std::vector<TArcParams> arcs;
};

std::string ArcTestNum(f64 v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", std::fabs(v) < 0.0005 ? 0.0 : v);
    return b;
}

void ArcTestAttach(TArcCollector& c, ArcTestOut& out, TArcPolicy policy, f32 tol) {
    c.sink.straight = [&out](u8 kind, f32 x, f32 y, f32 d) {
        out.moves.push_back("S" + std::to_string(kind) + " " + ArcTestNum(x) + " " + ArcTestNum(y) + " " +
                            ArcTestNum(d));
    };
    c.sink.arc = [&out](const TArcParams& a, const TVectorRecord& e) {
        out.arcs.push_back(a);
        out.moves.push_back("ARC " + ArcTestNum(a.sweep * 180 / kArcTestPi) + " -> " + ArcTestNum(e.x) + " " +
                            ArcTestNum(e.y));
    };
    VhfResetCollector(c, policy, tol);
}

TVectorRecord ArcTestPoint(u8 kind, f64 x, f64 y, f64 d) {
    TVectorRecord r{};
    r.kind = kind;
    r.x = f32(x);
    r.y = f32(y);
    r.value = f32(d);
    return r;
}

// Points of a circle about (cx, cy) from angle a0 over sweep (degrees) at
// chords of about step mm.
std::vector<TVectorRecord> ArcTestCircle(f64 cx, f64 cy, f64 r, f64 a0, f64 sweep, f64 step, f64 depth) {
    const int n = std::max(2, int(std::round(std::fabs(sweep) * kArcTestPi / 180 * r / step)));
    std::vector<TVectorRecord> v;
    for (int i = 0; i <= n; ++i) {
        const f64 a = (a0 + sweep * i / n) * kArcTestPi / 180;
        v.push_back(ArcTestPoint(12, cx + r * std::cos(a), cy + r * std::sin(a), depth));
    }
    return v;
}

class ArcFitting : public ::testing::TestWithParam<TArcPolicy> {
protected:
    void Feed(const std::vector<TVectorRecord>& pts) {
        for (const auto& p : pts) VhfCollectPoint(c, p);
    }
    void Rapid(f64 x, f64 y) { VhfCollectPoint(c, ArcTestPoint(11, x, y, 0)); }
    void SetUp() override { ArcTestAttach(c, out, GetParam(), 0.01f); }
    TArcCollector c;
    ArcTestOut out;
};

// A quarter circle of radius 20 at 1 mm chords leaves as one arc: the
// first point straight (it starts the run), then a counter-clockwise arc of
// 90 degrees ending on the last point.
TEST_P(ArcFitting, QuarterCircleIsOneArc) {
    Rapid(20, 0);
    Feed(ArcTestCircle(0, 0, 20, 0, 90, 1.0, 0.5));
    VhfForceOut(c);
    const std::vector<std::string> want = {"S11 20.000 0.000 0.000", "S12 20.000 0.000 0.500",
                                           "ARC 90.000 -> 0.000 20.000"};
    ASSERT_EQ(out.moves.size(), want.size()) << ::testing::PrintToString(out.moves);
    EXPECT_EQ(out.moves[0], want[0]);
    EXPECT_EQ(out.moves[1], want[1]);
    // The middle point lies on a chord, so the circle is the job's within
    // the sag of its chords (0.006 mm here), not exactly.
    EXPECT_NEAR(out.arcs[0].sweep * 180 / kArcTestPi, 90.0, 0.1);
    EXPECT_NEAR(out.arcs[0].radius, 20.0, 0.02);
    EXPECT_NEAR(out.arcs[0].centreX, 0.0, 0.02);
    EXPECT_NEAR(out.arcs[0].centreY, 0.0, 0.02);
    EXPECT_EQ(out.moves[2].substr(out.moves[2].find("->")), "-> 0.000 20.000");
    // Clockwise the other way round: a negative sweep.
    out.moves.clear();
    out.arcs.clear();
    Rapid(0, 20);
    Feed(ArcTestCircle(0, 0, 20, 90, -90, 1.0, 0.5));
    VhfForceOut(c);
    ASSERT_EQ(out.arcs.size(), 1u);
    EXPECT_NEAR(out.arcs[0].sweep * 180 / kArcTestPi, -90.0, 0.1);
}

// The rules that end or replace a run, one fixture each.
TEST_P(ArcFitting, RunEndings) {
    // A sweep of at most 1 degree leaves as one straight move to its end.
    Rapid(1000, 0);
    Feed(ArcTestCircle(0, 0, 1000, 0, 0.9, 2.0, 1.0));
    VhfForceOut(c);
    ASSERT_EQ(out.moves.size(), 3u) << ::testing::PrintToString(out.moves);
    EXPECT_EQ(out.moves[2].substr(0, 4), "S12 ");
    EXPECT_TRUE(out.arcs.empty());

    // A change of depth ends the run; the new point goes straight at once.
    out.moves.clear();
    Rapid(20, 0);
    auto pts = ArcTestCircle(0, 0, 20, 0, 45, 1.0, 0.5);
    Feed(pts);
    const std::size_t before = out.moves.size();
    VhfCollectPoint(c, ArcTestPoint(12, pts.back().x, pts.back().y, 1.0));
    ASSERT_EQ(out.moves.size(), before + 2) << ::testing::PrintToString(out.moves);
    EXPECT_EQ(out.moves[before].substr(0, 4), "ARC ");
    EXPECT_EQ(out.moves[before + 1], "S12 " + ArcTestNum(pts.back().x) + " " + ArcTestNum(pts.back().y) + " 1.000");

    // A right-angle corner ends the run before the corner: two straight
    // moves (each side collinear), never one across the corner.
    out.moves.clear();
    Rapid(0, 0);
    Feed({ArcTestPoint(12, 0, 0, 0.5), ArcTestPoint(12, 5, 0, 0.5), ArcTestPoint(12, 10, 0, 0.5),
          ArcTestPoint(12, 10, 5, 0.5), ArcTestPoint(12, 10, 10, 0.5)});
    VhfForceOut(c);
    const std::vector<std::string> corner = {"S11 0.000 0.000 0.000", "S12 0.000 0.000 0.500",
                                             "S12 10.000 0.000 0.500", "S12 10.000 10.000 0.500"};
    EXPECT_EQ(out.moves, corner);
}

// The 1000th point of a run forces the first 999 out (here a straight line
// of collinear points, which the collector merges into one move).
TEST_P(ArcFitting, FullBufferForcesRunOut) {
    Rapid(0, 0);
    for (int i = 0; i < 1000; ++i) VhfCollectPoint(c, ArcTestPoint(12, i * 0.1, 0, 0.5));
    const std::vector<std::string> want = {"S11 0.000 0.000 0.000", "S12 0.000 0.000 0.500",
                                           "S12 99.800 0.000 0.500"};
    EXPECT_EQ(out.moves, want);
    EXPECT_EQ(c.runLength, 2);
    VhfForceOut(c);
    EXPECT_EQ(out.moves.back(), "S12 99.900 0.000 0.500");
}

// The policies differ in the segment midpoint test: a 72-gon of radius 20
// sags 0.019 mm between its points, within 1.5 times a tolerance of 0.015
// (vhf, radius below 50) but not within the tolerance itself (Kuhlmann).
// The Kuhlmann refinement then moves the middle point inwards, which
// spreads the deviation over points and midpoints.
TEST_P(ArcFitting, MidpointTestByPolicy) {
    ArcTestAttach(c, out, GetParam(), 0.015f);
    const auto pts = ArcTestCircle(0, 0, 20, 0, 30, 20 * 2 * kArcTestPi / 72, 0.5);
    for (const auto& p : pts) c.points[c.runLength++] = p;
    const TVectorRecord middle = VhfRunMiddlePoint(c.points.data(), c.runLength);
    EXPECT_EQ(VhfArcDeviationTest(c, middle), GetParam() == TArcPolicy::Vhf);
    EXPECT_NEAR(c.largestDeviation, 0.019, 0.001);
    if (GetParam() == TArcPolicy::Kuhlmann) {
        c.middle = middle;
        KuhlRefineMiddlePoint(c);
        EXPECT_LT(c.largestDeviation, 0.0185f);
        EXPECT_LT(std::hypot(c.middle.x, c.middle.y), std::hypot(middle.x, middle.y));
    }
}

INSTANTIATE_TEST_SUITE_P(Policies, ArcFitting, ::testing::Values(TArcPolicy::Vhf, TArcPolicy::Kuhlmann),
                         [](const auto& info) { return info.param == TArcPolicy::Vhf ? "Vhf" : "Kuhlmann"; });

// The arc through three points: a vertical chord (equal x) needs no slope,
// collinear points give the straight-move radius.
TEST(ArcParameters, VerticalChordsAndCollinearPoints) {
    const TArcParams a = VhfArcParameters(ArcTestPoint(12, 10, 0, 0), ArcTestPoint(12, 0, 10, 0),
                                          ArcTestPoint(12, -10, 0, 0));
    EXPECT_NEAR(a.centreX, 0, 1e-4);
    EXPECT_NEAR(a.centreY, 0, 1e-4);
    EXPECT_NEAR(a.radius, 10, 1e-4);
    EXPECT_NEAR(a.sweep, kArcTestPi, 1e-4);
    const TArcParams v = VhfArcParameters(ArcTestPoint(12, 5, 0, 0), ArcTestPoint(12, 5, 10, 0),
                                          ArcTestPoint(12, 5, 20, 0));
    EXPECT_TRUE(v.collinear);
    EXPECT_FLOAT_EQ(v.radius, kArcCollinearRadius);
    EXPECT_EQ(v.sweep, 0.0f);
    const TArcParams w = VhfArcParameters(ArcTestPoint(12, 0, 0, 0), ArcTestPoint(12, 1, 1, 0),
                                          ArcTestPoint(12, 0, 2, 0));
    EXPECT_NEAR(w.centreX, 0, 1e-5);
    EXPECT_NEAR(w.centreY, 1, 1e-5);
    EXPECT_NEAR(w.sweep, kArcTestPi, 1e-4);  // through (1, 1): counter-clockwise
}

}  // namespace
}  // namespace quor
