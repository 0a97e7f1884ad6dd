// The rectangular clearing spirals of the clearing-pattern menu: the
// rounded spiral's sides, corners and laps on a 100 x 60 work area, its
// reversed modes, the radius cut to a low rectangle, the proportional
// spiral's first corners and ends, the letters it also takes, and the
// inputs that write nothing (a step of 0 or no number, a work area of no
// size). shapely holds every record inside the (inset) rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "../projection/ProjectionTestSupport.h"
#include "cycles/ClearingSpirals.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor {
namespace {
namespace clearing_spirals {

using Recs = std::vector<TVectorRecord>;

TExtent2D Area(f32 x0, f32 y0, f32 x1, f32 y1) {
    TExtent2D e{};
    e.min = TQ2RRecord{1, x0, y0};
    e.max = TQ2RRecord{5, x1, y1};
    return e;
}

// The index of the first record at (x, y) from index from on, or -1.
int Find(const Recs& r, f64 x, f64 y, int from = 0) {
    for (int k = from; k < int(r.size()); ++k)
        if (std::fabs(r[std::size_t(k)].x - x) < 1e-3 && std::fabs(r[std::size_t(k)].y - y) < 1e-3) return k;
    return -1;
}

// shapely: every path inside its box (x0 y0 x1 y1) but for the records
// the test leaves out in front.
std::string AskInside(const std::vector<std::pair<Recs, std::string>>& paths) {
    std::string args;
    for (const auto& [r, box] : paths) {
        args += " '" + box + "|";
        for (const TVectorRecord& x : r) args += std::to_string(f32(x.x)) + "," + std::to_string(f32(x.y)) + ";";
        args += "'";
    }
    const std::string cmd = quor::test::OraclePython() +
                            " -c \"import sys\nfrom shapely.geometry import LineString, Point, box\n"
                            "for a in sys.argv[1:]:\n"
                            "  b,p=a.split('|')\n"
                            "  r=box(*map(float,b.split(','))).buffer(2e-3)\n"
                            "  pts=[tuple(map(float,q.split(','))) for q in p.split(';') if q]\n"
                            "  g=LineString(pts) if len(pts)>1 else Point(pts[0])\n"
                            "  print(r.contains(g))\"" +
                            args;
    std::string out;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, pipe)) out += buf;
        pclose(pipe);
    }
    return out;
}

TEST(ClearingSpirals, RoundedSpiralSidesCornersAndLaps) {
    const TExtent2D area = Area(0, 0, 100, 60);
    const Recs s = RoundedRectSpiralRecords(area, 'S', 15, 0, 10);
    ASSERT_GT(s.size(), 20u);
    // The lead-in enters at the left side: its first point inside is a move.
    EXPECT_EQ(s[0].kind, 11);
    EXPECT_GE(f64(s[0].x), 0);
    EXPECT_LT(f64(s[0].x), 1);
    for (std::size_t k = 1; k < s.size(); ++k) EXPECT_EQ(s[k].kind, 10);
    // The first lap's sides and arcs, in order; the second bottom at y 10.
    int at = 0;
    for (auto [x, y] : std::vector<std::pair<f64, f64>>{
             {85, 0}, {100, 15}, {100, 45}, {85, 60}, {15, 60}, {0, 45}, {0, 25}, {15, 10}, {75, 10}}) {
        const int k = Find(s, x, y, at);
        ASSERT_GE(k, at) << x << " " << y;
        at = k;
    }
    // Mode R: the same points in reverse order.
    const Recs r = RoundedRectSpiralRecords(area, 'R', 15, 0, 10);
    ASSERT_EQ(r.size(), s.size());
    // Clockwise modes start up the left side.
    const Recs u = RoundedRectSpiralRecords(area, 'U', 15, 0, 10);
    EXPECT_EQ(u[0].kind, 11);
    EXPECT_GE(Find(u, 0, 45), 0);
    EXPECT_LT(Find(u, 0, 45), Find(u, 85, 60));
    // A radius above half the height is cut to it: semicircular ends.
    const Recs low = RoundedRectSpiralRecords(Area(0, 0, 100, 10), 'S', 15, 0, 2);
    EXPECT_GE(Find(low, 0, 5), 0);
    EXPECT_GE(Find(low, 100, 5), 0);
    // The allowance insets the rectangle; all of them stay inside it.
    const Recs inset = RoundedRectSpiralRecords(area, 'T', 5, 7, 3);
    const std::string answer =
        AskInside({{s, "0,0,100,60"}, {u, "0,0,100,60"}, {low, "0,0,100,10"}, {inset, "7,7,93,53"}});
    EXPECT_EQ(answer, "True\nTrue\nTrue\nTrue\n");
}

TEST(ClearingSpirals, RoundedSpiralOpensWithAMoveAndRefusesBadSteps) {
    const TExtent2D area = Area(0, 0, 100, 60);
    // A corner radius below the stepover: the lead-in has no point inside;
    // the path still opens with a move, not a line from the layer's last
    // contour.
    const Recs r = RoundedRectSpiralRecords(area, 'S', 1, 0, 10);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0].kind, 11);
    const f64 nan = std::numeric_limits<f64>::quiet_NaN();
    for (f64 step : {0.0, -1.0, nan, 1e-9}) EXPECT_TRUE(RoundedRectSpiralRecords(area, 'S', 5, 0, step).empty()) << step;
    EXPECT_TRUE(RoundedRectSpiralRecords(area, 'X', 5, 0, 5).empty());
    EXPECT_TRUE(RoundedRectSpiralRecords(area, 'S', nan, 0, 5).empty());
}

TEST(ClearingSpirals, ProportionalSpiralCornersAndEnds) {
    // Mode T on a square: from the centre, the first corner below it; the
    // spiral ends at the lower left corner.
    const Recs t = SmoothSpiralRecords(Area(0, 0, 100, 100), 'T', 10);
    ASSERT_GT(t.size(), 10u);
    EXPECT_EQ(t[0].kind, 11);
    EXPECT_FLOAT_EQ(f32(t[0].x), 50);
    EXPECT_FLOAT_EQ(f32(t[0].y), 50);
    EXPECT_FLOAT_EQ(f32(t.back().x), 0);
    EXPECT_FLOAT_EQ(f32(t.back().y), 0);
    // The first side runs down to (50, 40) and on to the right (the corner
    // itself rounded: the path passes between its edges' middles).
    EXPECT_GE(Find(t, 50, 45), 0);
    // Mode U on a rectangle twice as wide as high: ey = p / 2; it starts one
    // y step below the lower left corner, the corners on the rectangle's
    // sides stay sharp, it ends at the centre.
    const Recs u = SmoothSpiralRecords(Area(0, 0, 100, 50), 'U', 10);
    ASSERT_GT(u.size(), 10u);
    EXPECT_EQ(u[0].kind, 11);
    EXPECT_FLOAT_EQ(f32(u[0].x), 0);
    EXPECT_FLOAT_EQ(f32(u[0].y), -5);
    EXPECT_GE(Find(u, 0, 50), 0);
    EXPECT_GE(Find(u, 100, 50), 0);
    EXPECT_FLOAT_EQ(f32(u.back().x), 50);
    EXPECT_FLOAT_EQ(f32(u.back().y), 25);
    // 'C' is 'U' and 'G' is 'T'.
    EXPECT_EQ(SmoothSpiralRecords(Area(0, 0, 100, 50), 'C', 10).size(), u.size());
    EXPECT_EQ(SmoothSpiralRecords(Area(0, 0, 100, 100), 'G', 10).size(), t.size());
    // Inside the work area (but for U's starting move below it).
    const Recs inner(u.begin() + 1, u.end());
    EXPECT_EQ(AskInside({{t, "0,0,100,100"}, {inner, "0,0,100,50"}}), "True\nTrue\n");
    // No spiral over a work area of no size, or with a step of 0 or none.
    EXPECT_TRUE(SmoothSpiralRecords(Area(5, 5, 5, 5), 'T', 10).empty());
    EXPECT_TRUE(SmoothSpiralRecords(Area(0, 0, 100, 50), 'U', 0).empty());
    EXPECT_TRUE(SmoothSpiralRecords(Area(0, 0, 100, 50), 'U', std::numeric_limits<f64>::quiet_NaN()).empty());
}

class ClearingSpiralFiles : public test::RunDirTest {};

TEST_F(ClearingSpiralFiles, ReversedModesKeepTheLayersOtherContours) {
    ResetParamsToDefaults();
    const Recs before = {test::Rec(11, 1, 1), test::Rec(10, 2, 2), test::Rec(10, 3, 1)};
    test::PutRecords(RunPath("L.TMP"), before);
    ASSERT_TRUE(ClearingSpiralRounded("L.TMP", 0, Area(0, 0, 100, 60), 'R', 15, 0, 10));
    const Recs got = test::GetRecords(RunPath("L.TMP"));
    const Recs s = RoundedRectSpiralRecords(Area(0, 0, 100, 60), 'S', 15, 0, 10);
    ASSERT_EQ(got.size(), before.size() + s.size());
    for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(got[k].kind, before[k].kind);
    // The spiral's points in reverse order, a move first.
    EXPECT_EQ(got[3].kind, 11);
    for (std::size_t k = 0; k < s.size(); ++k) {
        EXPECT_FLOAT_EQ(f32(got[3 + k].x), f32(s[s.size() - 1 - k].x)) << k;
        EXPECT_FLOAT_EQ(f32(got[3 + k].y), f32(s[s.size() - 1 - k].y)) << k;
    }
    // The proportional spiral replaces the file; a refused one leaves it.
    EXPECT_FALSE(ClearingSpiralSmooth("L.TMP", 0, Area(0, 0, 0, 0), 'T', 5));
    EXPECT_EQ(test::GetRecords(RunPath("L.TMP")).size(), got.size());
    ASSERT_TRUE(ClearingSpiralSmooth("L.TMP", 0, Area(0, 0, 40, 20), 'T', 5));
    EXPECT_EQ(test::GetRecords(RunPath("L.TMP")).size(), SmoothSpiralRecords(Area(0, 0, 40, 20), 'T', 5).size());
}

}  // namespace clearing_spirals
}  // namespace
}  // namespace quor
