// Lead arcs, ramps and holding tabs on closed contours: the rewritten
// records, with the lead arc checked by shapely (radius and tangency) and
// tabs by their stretch along the path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cycles/LeadsAndTabs.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ToolDefaults.h"
#include "toolpath/PathBlocks.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using LeadRecs = std::vector<TVectorRecord>;

// A 40 x 30 rectangle, counter-clockwise from the origin; kind 12 with a
// depth when given one.
LeadRecs LeadRect(u8 kind = 10, f32 depth = 0.0f, f32 w = 40, f32 h = 30) {
    return {MakeRecord(11, 0, 0, 0), MakeRecord(kind, w, 0, depth), MakeRecord(kind, w, h, depth),
            MakeRecord(kind, 0, h, depth), MakeRecord(kind, 0, 0, depth)};
}

std::string LeadShapely(const std::string& script, const LeadRecs& r) {
    std::string pts;
    for (const TVectorRecord& x : r) pts += std::to_string(x.x) + "," + std::to_string(x.y) + ";";
    const std::string cmd = quor::test::OraclePython() + " -c \"" + script + "\" '" + pts + "'";
    std::string out;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, pipe)) out += buf;
        pclose(pipe);
    }
    return out;
}

class LeadsKernel : public testing::Test {
protected:
    void SetUp() override { InitCurveFlattening(); }
};

struct LeadArcCase {
    u16 mode, side;
    f32 centreY;   // the arc's centre below or above the bottom edge
    f32 startX;    // where the lead-in starts
    bool exitArc;
};

// Pick below the bottom edge at x 20: F = (20, 0), direction +x.
TEST_F(LeadsKernel, ArcEntryIsTangentWithRadiusFactorTimesToolRadius) {
    const LeadArcCase cases[] = {{1, 1, -2, 18, false}, {1, 2, 2, 18, false}, {2, 1, -2, 18, true}};
    for (const LeadArcCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " side " << c.side);
        TLeadSettings s;
        s.mode = c.mode;
        s.side = c.side;
        s.arcAngle = 90;
        s.radiusFactor = 2;
        f32 fx = 0, fy = 0;
        const LeadRecs rect = LeadRect();
        ASSERT_TRUE(LeadFootPoint(rect, 1, 20, -1, fx, fy));
        EXPECT_FLOAT_EQ(fx, 20);
        EXPECT_FLOAT_EQ(fy, 0);
        const LeadRecs r = ArcApproachRecords(rect, 1, fx, fy, s, 1.0f);
        ASSERT_GT(r.size(), 8u);
        EXPECT_EQ(r[0].kind, 11);
        EXPECT_NEAR(f32(r[0].x), c.startX, 1e-4);
        EXPECT_NEAR(f32(r[0].y), c.centreY, 1e-4);
        // The arc's points up to F.
        std::size_t f = 1;
        while (f < r.size() && !(r[f].x == 20.0f && r[f].y == 0.0f)) ++f;
        ASSERT_LT(f, r.size());
        const LeadRecs arc(r.begin(), r.begin() + std::ptrdiff_t(f + 1));
        // The contour follows once from F round to F.
        std::size_t g = f + 1;
        while (g < r.size() && !(r[g].x == 20.0f && r[g].y == 0.0f)) ++g;
        ASSERT_LT(g, r.size());
        EXPECT_EQ(g - f, 5u);
        EXPECT_EQ(r.size() - g - 1 > 2, c.exitArc);
        // shapely: every arc point on the circle of radius 2 about the
        // centre, and the arc meets the contour's edge only at F (a curve
        // tangent from the outside); the direction of the last chord turns
        // towards +x, within half the arc step.
        const std::string script =
            "import sys,math\nfrom shapely.geometry import LineString, Point\n"
            "p=[tuple(map(float,q.split(','))) for q in sys.argv[1].split(';') if q]\n"
            "c=Point(20," + std::to_string(c.centreY) + ")\n"
            "print(max(abs(Point(q).distance(c)-2) for q in p) < 1e-3)\n"
            "edge=LineString([(0,0),(40,0)])\n"
            "print(LineString(p[:-1]).distance(edge) > 1e-4)\n"
            "a=math.atan2(p[-1][1]-p[-2][1],p[-1][0]-p[-2][0])\n"
            "l=math.dist(p[-1],p[-2])\n"
            "print(abs(math.degrees(a)) <= math.degrees(math.asin(l/4)) + 0.1)\n";
        EXPECT_EQ(LeadShapely(script, arc), "True\nTrue\nTrue\n");
    }
}

TEST_F(LeadsKernel, LeadsKeepTheDepthsOfAPassedContour) {
    TLeadSettings s;
    const LeadRecs rect = LeadRect(12, 1.5f);
    // Picked near the corner (40, 30): the segment ending at record 2.
    f32 fx = 0, fy = 0;
    ASSERT_TRUE(LeadFootPoint(rect, 2, 41, 29, fx, fy));
    EXPECT_FLOAT_EQ(fx, 40);
    EXPECT_FLOAT_EQ(fy, 29);
    for (u16 mode : {u16(1), u16(3)}) {
        s.mode = mode;
        const LeadRecs r = mode == 1 ? ArcApproachRecords(rect, 2, fx, fy, s, 1.0f)
                                     : RampApproachRecords(rect, 2, fx, fy, s, 3.0f);
        ASSERT_GT(r.size(), 5u);
        for (std::size_t k = 1; k < r.size(); ++k) {
            if (mode == 1) {
                EXPECT_EQ(r[k].kind, 12) << k;
                const f32 v = r[k].value;
                EXPECT_FLOAT_EQ(v, 1.5f) << k;
            }
        }
        EXPECT_EQ(r.back().kind, 12);
        const f32 last = r.back().value;
        EXPECT_FLOAT_EQ(last, 1.5f);
    }
    EXPECT_NEAR(RampApproachLength(45, 2), 2.0f, 1e-5);
}

TEST_F(LeadsKernel, ZeroLengthSegmentsAndOpenContoursHaveNoFootPoint) {
    LeadRecs r = LeadRect();
    f32 fx = 0, fy = 0;
    LeadRecs dup = r;
    dup.insert(dup.begin() + 2, dup[1]);
    EXPECT_FALSE(LeadFootPoint(dup, 2, 40, 0, fx, fy));
    r.pop_back();
    EXPECT_FALSE(LeadFootPoint(r, 1, 20, 0, fx, fy));
}

// Length along the path of the kind-12 stretch at the contour's end.
f64 LeadTabStretch(const LeadRecs& r, f32 depth) {
    f64 len = 0;
    for (std::size_t k = 1; k < r.size(); ++k)
        if (r[k].kind == 12 && r[k - 1].kind != 11 && (r[k - 1].kind == 12 || r[k - 1].kind == 10)) {
            const f32 v = r[k].value;
            EXPECT_FLOAT_EQ(v, depth);
            len += std::hypot(f64(r[k].x) - r[k - 1].x, f64(r[k].y) - r[k - 1].y);
        }
    return len;
}

TEST(HoldingTabs, ToolValuesGiveLengthAndDepth) {
    TToolRecord t{};
    t.FrS = 1.5f;
    t.FEt = 3.0f;
    t.WSt = 1;
    f32 g = 0, z = 0;
    EXPECT_TRUE(PrepareTabValues(t, 1.0f, 0.2f, g, z));
    EXPECT_FLOAT_EQ(g, 4.0f);
    EXPECT_FLOAT_EQ(z, 2.8f);
    EXPECT_FALSE(PrepareTabValues(t, 1.0f, 2.95f, g, z));
    t.WSt = 0;
    EXPECT_FALSE(PrepareTabValues(t, 1.0f, 0.2f, g, z));
    EXPECT_DOUBLE_EQ(TabContourLength(LeadRect(10, 0, 5, 5)), 20.0);
}

TEST(HoldingTabs, PickedPointTabEndsAtTheFootPoint) {
    bool refused = true;
    const LeadRecs r = TabAtFootRecords(LeadRect(), 1, 20, 0, 3.0f, 2.8f, 4.0f, refused);
    EXPECT_FALSE(refused);
    EXPECT_EQ(r.front().kind, 11);
    EXPECT_FLOAT_EQ(f32(r.front().x), 20);
    EXPECT_FLOAT_EQ(f32(r.back().x), 20);
    EXPECT_FLOAT_EQ(f32(r.back().y), 0);
    EXPECT_NEAR(LeadTabStretch(r, 2.8f), 4.0, 1e-4);
    // The tab is the 4 mm before F: from (16, 0).
    for (const TVectorRecord& x : r)
        if (x.kind == 12) {
            EXPECT_GE(f32(x.x), 16.0f - 1e-4f);
        }
    // Passes with depths: a pass above the tab top stays, a deeper one is
    // raised over the last 4 mm only.
    for (f32 pass : {1.0f, 3.0f}) {
        LeadRecs passed = LeadRect(12, pass);
        InsertHoldingTab(passed, refused, 2.8f, 4.0f);
        EXPECT_FALSE(refused);
        f64 raised = 0;
        for (std::size_t k = 1; k < passed.size(); ++k) {
            const f32 v = passed[k].value;
            if (v == 2.8f) raised += std::hypot(f64(passed[k].x) - passed[k - 1].x, f64(passed[k].y) - passed[k - 1].y);
            else EXPECT_FLOAT_EQ(v, pass);
        }
        EXPECT_NEAR(raised, pass > 2.8f ? 4.0 : 0.0, 1e-4);
    }
}

LeadRecs LeadBlock(const TToolRecord& t, u16 number, const LeadRecs& body) {
    TPathHeader h;
    BuildPathHeader(number, t, h, kPathKindMilling);
    LeadRecs r(h.rec, h.rec + kPathHeaderRecords);
    r.insert(r.end(), body.begin(), body.end());
    r.push_back(h[12]);
    return r;
}

TEST(HoldingTabs, EveryContourTakesTheToolOfItsBlock) {
    TToolRecord a{}, b{};
    InitToolRecord(a, 0);
    InitToolRecord(b, 0);
    a.FrS = 1.5f, a.FEt = 3.0f, a.WSt = 1;
    b.FrS = 0.5f, b.FEt = 2.0f, b.WSt = 2;
    LeadRecs layer = LeadBlock(a, 1, LeadRect());
    const LeadRecs second = LeadBlock(b, 2, LeadRect());
    layer.insert(layer.end(), second.begin(), second.end());
    TTabRun run;
    LeadRecs out = TabsOnAllRecords(layer, a, 2.0f, 0.5f, run);
    PatchBlockCounts(out);
    EXPECT_EQ(run.tabs, 2);
    EXPECT_EQ(run.refused, 0);
    i32 f1 = -1, l1 = -1, f2 = -1, l2 = -1;
    ASSERT_TRUE(ExtractPathBlockAt(out.data(), i32(out.size()), 14, f1, l1));
    ASSERT_TRUE(ExtractPathBlockAt(out.data(), i32(out.size()), l1 + 14, f2, l2));
    EXPECT_EQ(f1, 0);
    EXPECT_EQ(f2, l1 + 1);
    EXPECT_EQ(RecordInt(out[std::size_t(f1)]), l1 - f1 + 1);
    EXPECT_EQ(RecordInt(out[std::size_t(f2)]), l2 - f2 + 1);
    const LeadRecs one(out.begin() + kPathHeaderRecords, out.begin() + l1);
    const LeadRecs two(out.begin() + f2 + kPathHeaderRecords, out.begin() + l2);
    EXPECT_NEAR(LeadTabStretch(one, 2.5f), 2.0 + 3.0, 1e-4);
    EXPECT_NEAR(LeadTabStretch(two, 1.5f), 2.0 + 1.0, 1e-4);
    EXPECT_FALSE(ExtractPathBlockAt(out.data(), i32(out.size()), i32(out.size()), f1, l1));
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// Placement 4: the stretch G / 2 either side of the foot point, and the
// narrow closed outline d and d + 0.02 right of it (outside the
// counter-clockwise rectangle); round a corner the stretch and the outline
// turn with the contour.
TEST(HoldingTabs, OffsetLoopBesideTheTabStretch) {
    const LeadRecs rect = LeadRect();
    struct Case {
        i32 seg;
        f32 fx, fy;
        std::vector<std::pair<f32, f32>> stretch;
    };
    const Case cases[] = {
        {1, 20, 0, {{18, 0}, {22, 0}}},
        {1, 39, 0, {{37, 0}, {40, 0}, {40, 1}}},          // forward over the corner
        {1, 1, 0, {{0, 1}, {0, 0}, {3, 0}}},              // back from record 1 to the last record
        {4, 0, 1, {{0, 3}, {0, 0}, {1, 0}}},              // forward from the last record to record 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fx) + "," + std::to_string(c.fy));
        LeadRecs stretch, loop;
        ASSERT_TRUE(TabOffsetLoopRecords(rect, c.seg, c.fx, c.fy, 4.0f, 3.0f, stretch, loop));
        ASSERT_EQ(stretch.size(), c.stretch.size());
        for (std::size_t k = 0; k < stretch.size(); ++k) {
            EXPECT_EQ(stretch[k].kind, k == 0 ? 11 : 10);
            EXPECT_NEAR(stretch[k].x, c.stretch[k].first, 1e-4);
            EXPECT_NEAR(stretch[k].y, c.stretch[k].second, 1e-4);
        }
        // Closed, a move and lines, every point 3 or 3.02 outside the
        // rectangle (its distance to the nearest edge, outside).
        ASSERT_GE(loop.size(), 5u);
        EXPECT_EQ(loop.front().kind, 11);
        EXPECT_NEAR(loop.front().x, loop.back().x, 1e-5);
        EXPECT_NEAR(loop.front().y, loop.back().y, 1e-5);
        for (const TVectorRecord& r : loop) {
            const f64 ox = std::max({0.0 - r.x, f64(r.x) - 40.0, 0.0}), oy = std::max({0.0 - r.y, f64(r.y) - 30.0, 0.0});
            const f64 out = std::max(ox, oy);
            EXPECT_TRUE(std::fabs(out - 3.0) < 1e-3 || std::fabs(out - 3.02) < 1e-3 || std::hypot(ox, oy) > 3.0)
                << r.x << "," << r.y;
        }
    }
    // The outline's distance from the tool: 2 (FrS + (FEt - B) tan FWi).
    TToolRecord t{};
    t.FrS = 1.5f;
    t.FEt = 3.0f;
    t.FWi = 45.0f;
    EXPECT_NEAR(TabOffsetDistance(t, 1.0f), 2 * (1.5 + 2.0), 1e-5);
    LeadRecs stretch, loop;
    LeadRecs open = rect;
    open.pop_back();
    EXPECT_FALSE(TabOffsetLoopRecords(open, 1, 20, 0, 4, 3, stretch, loop));
}

}  // namespace
}  // namespace quor
