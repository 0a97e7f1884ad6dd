// The bodies for sloping faces, saddles and domes without a window: the
// inclined plane, the planes per layer with their .PSP files, plane text
// and distribution by tool station, the saddle of two cylinders and the
// elliptic trough or dome. Projected files are held against numpy's
// closed forms (tests/projection/oracles/sloping_faces.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "projection/BodyProjection.h"
#include "projection/EllipseBody.h"
#include "projection/LayerPlanes.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/RadiusBody.h"
#include "projection/SaddleBody.h"
#include "support/Fixture.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

class SlopingFaces : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        ResetParamsToDefaults();
        CamError = 0;
        layout.min = {1, 0, 0};
        layout.max = {5, 100, 50};
    }
    TExtent2D layout{};
    // Lines across the work: contours of four segments, some diagonal.
    static std::vector<TVectorRecord> Strokes(f32 x0, f32 y0, f32 w, f32 h) {
        std::vector<TVectorRecord> v;
        for (int k = 0; k < 6; ++k) {
            const f32 y = y0 + h * f32(k) / 5;
            v.push_back(Rec(11, x0, y));
            v.push_back(Rec(10, x0 + w / 2, y + h / 10));
            v.push_back(Rec(10, x0 + w, y));
            v.push_back(Rec(10, x0 + w, y + h / 20));
        }
        return v;
    }
    // The oracle's answer: worst error and count.
    std::pair<f64, int> Ask(const std::string& query) {
        const auto a = test::AskRecordOracle(RunDir(), {query}, "sloping_faces.py");
        if (a.size() != 1 || a[0].size() != 1) return {1e9, 0};
        f64 worst = 0;
        int n = 0;
        std::sscanf(a[0][0].c_str(), "%lf %d", &worst, &n);
        return {worst, n};
    }
    static TLayerPlane Plane(f32 x1, f32 y1, f32 z1, f32 x2, f32 y2, f32 z2, f32 x3, f32 y3, f32 z3) {
        TLayerPlane p{};
        const f32 x[3] = {x1, x2, x3}, y[3] = {y1, y2, y3}, z[3] = {z1, z2, z3};
        for (int k = 0; k < 3; ++k) {
            p.point[k].kind = 10;
            p.point[k].x = x[k];
            p.point[k].y = y[k];
            p.depth[k] = z[k];
        }
        return p;
    }
};

TEST_F(SlopingFaces, InclinedPlaneMatchesNumpysPlane) {
    TLayerPlane p = Plane(10, 5, 1, 90, 10, 4, 40, 45, 2.5f);
    ASSERT_TRUE(ComputePlane(p, layout));
    TPlaneDepth d;
    ASSERT_TRUE(PlaneDepthOf(p, layout, d));
    PutRecords("src.TMP", Strokes(5, 5, 80, 40));
    TBodyRunState run;
    ASSERT_TRUE(ProjectOntoInclinedPlane("src.TMP", "out.TMP", 0.25f, d, {}, run));
    const auto [worst, n] = Ask("plane:out.TMP:10,5,1,90,10,4,40,45,2.5:0.25");
    EXPECT_GT(n, 20);
    EXPECT_LT(worst, 1e-4);
    // No subdivision: a point per source point and a start point per contour.
    EXPECT_EQ(n, 6 * 4);
}

TEST_F(SlopingFaces, InclinedPlaneEdgeCases) {
    // Equal depths: no change across the layout, that depth everywhere.
    TLayerPlane flat = Plane(0, 0, 1.5f, 100, 0, 1.5f, 0, 50, 1.5f);
    ASSERT_TRUE(ComputePlane(flat, layout));
    EXPECT_EQ(+flat.widthChange, 0.0f);
    EXPECT_EQ(+flat.heightChange, 0.0f);
    TPlaneDepth d;
    ASSERT_TRUE(PlaneDepthOf(flat, layout, d));
    EXPECT_NEAR(PlaneDepthAt(d, 37, 12, 0.5), 2.0, 1e-6);

    // A 0, B 10 on 0..100 x 0..50: points 2 and 3 at -17.633, all shifted.
    TLayerPlane a{};
    PlaneFromTwoAngles(a, 0, 10, layout);
    EXPECT_NEAR(a.depth[0], 17.633f, 1e-3);
    EXPECT_NEAR(a.depth[1], 0.0f, 1e-4);
    EXPECT_NEAR(a.depth[2], 0.0f, 1e-4);
    EXPECT_EQ(+a.defined, 1);

    // Points on a line, coinciding points, a layout without width or
    // height: not defined, no number that is not finite.
    struct Case {
        const char* what;
        TLayerPlane p;
        TExtent2D box;
    };
    TExtent2D narrow = layout;
    narrow.max.x = narrow.min.x;
    const Case bad[] = {{"on a line", Plane(0, 0, 1, 10, 10, 2, 20, 20, 3), layout},
                        {"coinciding", Plane(5, 5, 1, 5, 5, 2, 20, 0, 3), layout},
                        {"no width", Plane(0, 0, 1, 10, 0, 2, 0, 10, 3), narrow},
                        {"not a number", Plane(0, 0, std::numeric_limits<f32>::quiet_NaN(), 10, 0, 2, 0, 10, 3),
                         layout}};
    for (const Case& c : bad) {
        TLayerPlane p = c.p;
        EXPECT_FALSE(ComputePlane(p, c.box)) << c.what;
        EXPECT_EQ(+p.defined, 0) << c.what;
        TPlaneDepth dd;
        EXPECT_FALSE(PlaneDepthOf(p, c.box, dd)) << c.what;
    }

    // A kind-12 contour whose first point is off its move: the move and the
    // point only; kind 10 gets its start point; the header's 155 leaves as 21.
    PutRecords("src.TMP", {Rec(155, 0, 0), Rec(11, 0, 0), Rec(12, 10, 0, 1), Rec(11, 20, 0), Rec(10, 30, 0)});
    TBodyRunState run;
    ASSERT_TRUE(ProjectOntoInclinedPlane("src.TMP", "out.TMP", 0.5f, d, {}, run));
    const auto got = GetRecords("out.TMP");
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(+got[0].x, 21.0f);
    EXPECT_EQ(+got[1].kind, 11);
    EXPECT_EQ(+got[2].kind, 12);
    EXPECT_EQ(+got[2].x, 10.0f);
    EXPECT_EQ(+got[3].kind, 11);
    EXPECT_EQ(+got[4].x, 20.0f);
    EXPECT_NEAR(got[4].value, 2.0f, 1e-6);
    EXPECT_NEAR(run.zMin, 2.0f, 1e-6);
    // Above the surface: the run's least depth tells (message 380).
    TBodyRunState above;
    TPlaneDepth up;
    up.c = -0.5;
    ProjectOntoInclinedPlane("src.TMP", "up.TMP", 0.2f, up, {}, above);
    EXPECT_LT(above.zMin, -0.01f);
}

TEST_F(SlopingFaces, PlaneFilesGoldenBytesRoundTripAndRefusals) {
    TProjectionSettings s{};
    SetDefaultLayerPlanes(s, layout);
    TLayerPlane p0 = Plane(1, 2, 0.5f, 3, 4, 0.75f, 5, 7, 1);
    ComputePlane(p0, layout);
    SetLayerPlane(s, 0, p0);
    SetLayerPlane(s, 1, Plane(7, 8, 2, 9, 10, 2, 11, 13, 2));
    ASSERT_TRUE(SavePlaneFile("two.PSP", s));
    std::ifstream f("two.PSP", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    ASSERT_EQ(bytes.size(), 2448u);
    // Block 0: the depths, then point 1 (kind 10, x 1, y 2) at 12.
    f32 v = 0;
    std::memcpy(&v, bytes.data() + 4, 4);
    EXPECT_EQ(v, 0.75f);
    EXPECT_EQ(u8(bytes[12]), 10);
    std::memcpy(&v, bytes.data() + 13, 4);
    EXPECT_EQ(v, 1.0f);
    std::memcpy(&v, bytes.data() + 48 + 30 + 5, 4);
    EXPECT_EQ(v, 13.0f) << "block 1, point 3's y";
    EXPECT_EQ(u8(bytes[47]), 1);
    // Block 2 holds the default: point 1 at the layout's top left.
    std::memcpy(&v, bytes.data() + 96 + 17, 4);
    EXPECT_EQ(v, 50.0f);

    TProjectionSettings back{};
    ASSERT_TRUE(LoadPlaneFile("two.PSP", back, layout));
    EXPECT_EQ(std::memcmp(reinterpret_cast<const u8*>(&back) + kLayerPlanesAt,
                          reinterpret_cast<const u8*>(&s) + kLayerPlanesAt, std::size_t(kPlaneFileBytes)),
              0);
    // 96 bytes: layers 0 and 1, the rest at the defaults.
    TProjectionSettings part{};
    ASSERT_TRUE(ReadPlaneBytes(bytes.substr(0, 96), part, layout));
    EXPECT_EQ(+LayerPlaneOf(part, 1).point[2].y, 13.0f);
    const TLayerPlane def = DefaultLayerPlane(layout);
    EXPECT_EQ(std::memcmp(&def, reinterpret_cast<const u8*>(&part) + kLayerPlanesAt + 2 * 48, 48), 0);

    // Refused, the planes at the defaults: half a block, too long, a NaN.
    std::string nan = bytes.substr(0, 96);
    const f32 q = std::numeric_limits<f32>::quiet_NaN();
    std::memcpy(nan.data() + 48 + 4, &q, 4);
    for (const std::string& b : {bytes.substr(0, 50), bytes + std::string(48, '\0'), nan}) {
        TProjectionSettings r = s;
        EXPECT_FALSE(ReadPlaneBytes(b, r, layout)) << b.size();
        for (int n : {0, 1, 50})
            EXPECT_EQ(std::memcmp(&def, reinterpret_cast<const u8*>(&r) + kLayerPlanesAt + 48 * n, 48), 0) << n;
    }
}

TEST_F(SlopingFaces, PlaneTextLines) {
    TProjectionSettings s{};
    SetDefaultLayerPlanes(s, layout);
    SetLayerPlane(s, 3, Plane(1, 2, 0.5f, 3, 4, 0.75f, 5, 6, 1));
    const auto lines = PlaneTextLines(s, 3);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[10], "L 3 P2: X=   3.000 Y=   4.000 Z=   0.750");
    // Read back: X 10, Y 20, Z 1.5; a Z that is no number keeps the depth.
    ASSERT_TRUE(ParsePlaneLine("L 3 P2: X=  10.000 Y=  20.000 Z=   1.500", s));
    TLayerPlane p = LayerPlaneOf(s, 3);
    EXPECT_EQ(+p.point[1].x, 10.0f);
    EXPECT_EQ(+p.point[1].y, 20.0f);
    EXPECT_EQ(+p.depth[1], 1.5f);
    ASSERT_TRUE(ParsePlaneLine("L 3 P2: X=  11.000 Y=  20.000 Z=  abc   ", s));
    p = LayerPlaneOf(s, 3);
    EXPECT_EQ(+p.point[1].x, 11.0f);
    EXPECT_EQ(+p.depth[1], 1.5f);
    // Ignored: a layer that does not read or lies outside 0..50, no P1..P3,
    // short or empty lines.
    const TProjectionSettings before = s;
    for (const char* bad : {"Lxx P1: X=   1.000", "L51 P1: X=   1.000", "L-1 P1: X=   1.000", "L 3 P4: X=   1.000",
                            "L 3", ""})
        EXPECT_FALSE(ParsePlaneLine(bad, s)) << bad;
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
}

TEST_F(SlopingFaces, LayersOnTheirOwnPlanesSortedByStation) {
    TProjectionSettings s{};
    s.depth = 0.2f;
    s.value46 = 0.1f;
    SetDefaultLayerPlanes(s, layout);
    SetLayerPlane(s, 1, Plane(0, 0, 1, 100, 0, 3, 0, 50, 1));
    SetLayerPlane(s, 2, Plane(0, 0, 2, 100, 0, 2, 0, 50, 6));
    // Layer 1 without a tool header (its tool on station 0); layer 2 a
    // path block of station 17 without its end record.
    TToolRecord tool{};
    GetTool(tool, 1);
    tool.WSt = 0;
    PutTool(tool, 1);
    PutRecords("L1.TMP", Strokes(10, 10, 50, 30));
    std::vector<TVectorRecord> l2 = {Rec(1, 0, 0), Rec(157, 0, 0, 17)};
    for (const TVectorRecord& r : Strokes(20, 5, 60, 40)) l2.push_back(r);
    PutRecords("L2.TMP", l2);
    std::remove("VekAR1.TMP");
    TBodyRunState run;
    for (int n : {1, 2}) {
        ASSERT_TRUE(ComputeLayerPlane(s, n, layout)) << n;
        TPlaneDepth d;
        ASSERT_TRUE(PlaneDepthOf(LayerPlaneOf(s, n), layout, d));
        ASSERT_TRUE(ProjectLayerOntoPlane(n == 1 ? "L1.TMP" : "L2.TMP", "VekAR1.TMP", n, d, s, {}, run)) << n;
    }
    const auto all = GetRecords("VekAR1.TMP");
    // The generated header (body code 22 in its 155) and its end record
    // before layer 2's records.
    ASSERT_GT(all.size(), std::size_t(kPathHeaderRecords));
    EXPECT_EQ(+all[0].kind, 1);
    bool code22 = false;
    for (int k = 0; k < kPathHeaderRecords; ++k) code22 |= all[std::size_t(k)].kind == 155 && all[std::size_t(k)].x == 22;
    EXPECT_TRUE(code22);
    std::size_t end = 0;
    while (end < all.size() && all[end].kind != 9) ++end;
    ASSERT_LT(end, all.size());
    EXPECT_EQ(+all[end + 1].kind, 1) << "layer 2's block right after the end record";

    // An earlier run's result on station 14 goes; the blocks by station.
    PutRecords(RunPath("PLayer14.TMP"), {Rec(11, 1, 1), Rec(12, 2, 2, 1)});
    ASSERT_TRUE(DistributeResultByStation("VekAR1.TMP", nullptr, nullptr));
    EXPECT_FALSE(Exists(RunPath("PLayer14.TMP")));
    const auto p0 = GetRecords(RunPath("PLayer0.TMP")), p15 = GetRecords(RunPath("PLayer15.TMP"));
    ASSERT_FALSE(p0.empty());
    ASSERT_FALSE(p15.empty());
    EXPECT_EQ(+p0.front().value, f32(end + 1)) << "the block's count in its kind-1 record";
    // Each layer's points on its own plane plus the tool depth.
    PutRecords("p0.TMP", p0);
    PutRecords("p15.TMP", p15);
    const auto [w0, n0] = Ask("plane:p0.TMP:0,0,1,100,0,3,0,50,1:0.2");
    EXPECT_GT(n0, 10);
    EXPECT_LT(w0, 1e-4);
    const auto [w15, n15] = Ask("plane:p15.TMP:0,0,2,100,0,2,0,50,6:0.2");
    EXPECT_GT(n15, 10);
    EXPECT_LT(w15, 1e-4);
}

TEST_F(SlopingFaces, StationBlocksBeyondTwoThousandFiveHundred) {
    std::vector<TVectorRecord> recs;
    for (int b = 0; b < 2600; ++b) {
        recs.push_back(Rec(1, 0, 0));
        recs.push_back(Rec(157, 0, 0, f32(b % 3)));
        recs.push_back(Rec(12, f32(b), 0, 1));
        recs.push_back(Rec(9, 0, 0));
    }
    const auto blocks = FindStationBlocks(recs);
    ASSERT_EQ(blocks.size(), 2600u);
    EXPECT_EQ(blocks.back().first, 4 * 2599);
    EXPECT_EQ(blocks.back().station, 2599 % 3);
    EXPECT_EQ(+recs[4 * 2599].value, 4.0f);
    // A block without its end record ends before the next path header, the
    // last one at the end of the file.
    std::vector<TVectorRecord> open = {Rec(1, 0, 0), Rec(157, 0, 0, 3), Rec(12, 1, 0, 1), Rec(1, 0, 0),
                                       Rec(157, 0, 0, 4.6f), Rec(12, 2, 0, 1), Rec(12, 3, 0, 1)};
    const auto cut = FindStationBlocks(open);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].last, 2);
    EXPECT_EQ(cut[1].first, 3);
    EXPECT_EQ(cut[1].last, 6);
    EXPECT_EQ(cut[1].station, 5);
}

TEST_F(SlopingFaces, PartsFolderNamesGiveTheirLayers) {
    // The first two characters as the layer; letters, a layer beyond 50 or
    // a single digit are skipped (the last one named).
    const TPartsFolderPlan plan = PlanPartsFolder({"03part.TM1", "abc.TM1", "55x.TM1", "00a.TM1", "7.TM1", "50z.TM1"});
    ASSERT_EQ(plan.loads.size(), 3u);
    EXPECT_EQ(plan.loads[0], std::make_pair(std::string("00a.TM1"), 0));
    EXPECT_EQ(plan.loads[1], std::make_pair(std::string("03part.TM1"), 3));
    EXPECT_EQ(plan.loads[2], std::make_pair(std::string("50z.TM1"), 50));
    EXPECT_EQ(plan.skippedCount, 3);
    EXPECT_EQ(plan.skipped, "abc.TM1");
    // Only unreadable names: nothing would load, so nothing is emptied.
    EXPECT_TRUE(PlanPartsFolder({"part.TM1", "x1.TM1"}).loads.empty());
}

TEST_F(SlopingFaces, SaddleIsTheSumOfTwoCylinders) {
    struct Case {
        f32 hA, hB, r;  // r: the corner radius of a corrected run
    };
    const Case cases[] = {{2, 1, 0}, {2, -1, 0}, {-2, 1, 0}, {-2, -1.5f, 0}, {2, -1, 0.5f}, {-2, 1, 0.5f}};
    for (const Case& c : cases) {
        TProjectionSettings s{};
        s.stepX = s.stepY = 0.2f;
        s.cornerRadius = c.r;
        SetProjectionFieldF32(s, kSaddleAxisAAt, 25);
        SetProjectionFieldF32(s, kSaddleAxisBAt, 50);
        SetProjectionFieldF32(s, kSaddleHeightAAt, c.hA);
        SetProjectionFieldF32(s, kSaddleHeightBAt, c.hB);
        SetProjectionFieldF32(s, kSaddleRadiusAAt, 12);
        SetProjectionFieldF32(s, kSaddleRadiusBAt, 20);
        TSaddleBody b;
        PrepareSaddleBody(s, c.r > 0, 0, 100, 0, 50, b);
        PutRecords("src.TMP", Strokes(10, 5, 80, 40));
        std::remove("out.TMP");
        TBodyRunState run;
        ASSERT_TRUE(ProjectOntoSaddleBody("src.TMP", "out.TMP", 0.3f, s, b, {}, run));
        // The corrected radii as the oracle takes them.
        const f32 ra = c.hA > 0 ? 12 - c.r : 12 + c.r, rb = c.hB > 0 ? 20 - c.r : 20 + c.r;
        const auto [worst, n] = Ask("saddle:out.TMP:25,50," + std::to_string(c.hA) + "," + std::to_string(c.hB) +
                                    "," + std::to_string(ra) + "," + std::to_string(rb) + ":0.3");
        EXPECT_GT(n, 100) << c.hA << " " << c.hB;
        EXPECT_LT(worst, 1e-4) << c.hA << " " << c.hB << " " << c.r;
        // The same as two radius bodies of the landed cylinder.
        TRadiusBody a, bb;
        TProjectionSettings ra1{}, rb1{};
        for (TProjectionSettings* t : {&ra1, &rb1}) t->cornerRadius = c.r;
        SetProjectionFieldF32(ra1, kRadiusRadiusAt, 12);
        SetProjectionFieldF32(ra1, kRadiusHeightAt, c.hA);
        SetProjectionFieldF32(ra1, kRadiusAxisPosAt, 25);
        SetProjectionFieldByte(ra1, kRadiusAxisAt, 1);
        SetProjectionFieldF32(rb1, kRadiusRadiusAt, 20);
        SetProjectionFieldF32(rb1, kRadiusHeightAt, c.hB);
        SetProjectionFieldF32(rb1, kRadiusAxisPosAt, 50);
        SetProjectionFieldByte(rb1, kRadiusAxisAt, 0);
        if (PrepareRadiusBody(ra1, c.r > 0, a) && PrepareRadiusBody(rb1, c.r > 0, bb)) {
            for (f64 y = 5; y < 45; y += 3.7) {
                EXPECT_NEAR(SaddleBodyDepth(b, 61.3, y), RadiusBodyDepth(a, 61.3, y) + RadiusBodyDepth(bb, 61.3, y),
                            1e-9);
            }
        }
        for (const TVectorRecord& r : GetRecords("out.TMP")) {
            if (r.kind == 155) {
                EXPECT_EQ(+r.x, 25.0f);
            }
        }
    }
}

TEST_F(SlopingFaces, SaddleEdgeCases) {
    TProjectionSettings s{};
    SetProjectionFieldF32(s, kSaddleAxisAAt, 0);
    SetProjectionFieldF32(s, kSaddleAxisBAt, 0);
    SetProjectionFieldF32(s, kSaddleHeightAAt, 2);
    SetProjectionFieldF32(s, kSaddleRadiusAAt, 10);
    SetProjectionFieldF32(s, kSaddleHeightBAt, -1);
    SetProjectionFieldF32(s, kSaddleRadiusBAt, 5);
    TSaddleBody b;
    PrepareSaddleBody(s, false, -100, 100, -100, 100, b);
    EXPECT_NEAR(SaddleBodyDepth(b, 50, 0), 3.0, 1e-9) << "on axis A far outside B's band";
    EXPECT_NEAR(SaddleBodyDepth(b, 0, 0), 2.0, 1e-9) << "at the crossing";
    EXPECT_NEAR(SaddleBodyDepth(b, 50, 50), 1.0, 1e-9) << "far from both";
    EXPECT_STREQ(SaddleBodyPicture(s), "ProjBSattelEV");
    // hA = hB = 0: depth 0 everywhere, picture VE.
    SetProjectionFieldF32(s, kSaddleHeightAAt, 0);
    SetProjectionFieldF32(s, kSaddleHeightBAt, 0);
    PrepareSaddleBody(s, false, -100, 100, -100, 100, b);
    EXPECT_EQ(SaddleBodyDepth(b, 3, 4), 0.0);
    EXPECT_STREQ(SaddleBodyPicture(s), "ProjBSattelVE");
    // The corner radius: inward for a trough, outward for a segment; below
    // 0 a radius is cut to 0 and the run goes on.
    SetProjectionFieldF32(s, kSaddleHeightAAt, 2);
    SetProjectionFieldF32(s, kSaddleHeightBAt, -1);
    s.cornerRadius = 1;
    PrepareSaddleBody(s, true, -100, 100, -100, 100, b);
    EXPECT_EQ(b.RA, 9.0);
    EXPECT_EQ(b.RB, 6.0);
    EXPECT_FALSE(b.radiusCut);
    s.cornerRadius = 11;
    PrepareSaddleBody(s, true, -100, 100, -100, 100, b);
    EXPECT_EQ(b.RA, 0.0);
    EXPECT_TRUE(b.radiusCut);
    EXPECT_EQ(SaddleArcDepth(2, 0, 0), 0.0);
}

TEST_F(SlopingFaces, EllipseTroughLiesOnItsSphere) {
    TProjectionSettings s{};
    s.stepX = 0.1f;
    s.stepY = 0.3f;
    SetProjectionFieldF32(s, kEllipseCentreXAt, 50);
    SetProjectionFieldF32(s, kEllipseCentreYAt, 25);
    SetProjectionFieldF32(s, kEllipseHeightAt, 4);
    SetProjectionFieldF32(s, kEllipseRadiusXAt, 30);
    SetProjectionFieldF32(s, kEllipseRadiusYAt, 15);
    TEllipseBody b;
    ASSERT_TRUE(PrepareEllipseBody(s, false, b));
    PutRecords("src.TMP", Strokes(10, 5, 80, 40));
    TBodyRunState run;
    ASSERT_TRUE(ProjectOntoEllipseBody("src.TMP", "out.TMP", 0.25f, s, b, {}, run));
    const auto [worst, inside] = Ask("ellipse:out.TMP:50,25,4,30,15:0.25");
    EXPECT_GT(inside, 50);
    EXPECT_LT(worst, 2e-3);
    EXPECT_NEAR(run.zMax, 4.25f, 0.05f);
}

TEST_F(SlopingFaces, EllipseEdgeCases) {
    struct Case {
        const char* what;
        f32 h, rx, ry;
        f64 dx, dy, want;
    };
    const Case cases[] = {
        {"sphere centre", 2, 10, 10, 0, 0, 2},
        {"sphere rim", 2, 10, 10, 6, 0, 0},
        {"sphere rim diagonal", 2, 10, 10, 6 / std::sqrt(2.0), 6 / std::sqrt(2.0), 0},
        {"ellipse along x", 2, 20, 10, 12, 0, 0},
        {"ellipse along y", 2, 20, 10, 0, 6, 0},
        {"ellipse inside", 2, 20, 10, 0, 0, 2},
        {"dome centre", -3, 10, 10, 0, 0, 0},
        {"dome foot", -3, 10, 10, std::sqrt(51.0), 0, 3},
        {"dome beyond", -3, 10, 10, 9, 0, 3},
        {"h 0", 0, 10, 10, 2, 1, 0},
    };
    for (const Case& c : cases) {
        TProjectionSettings s{};
        SetProjectionFieldF32(s, kEllipseCentreXAt, 5);
        SetProjectionFieldF32(s, kEllipseCentreYAt, 7);
        SetProjectionFieldF32(s, kEllipseHeightAt, c.h);
        SetProjectionFieldF32(s, kEllipseRadiusXAt, c.rx);
        SetProjectionFieldF32(s, kEllipseRadiusYAt, c.ry);
        TEllipseBody b;
        ASSERT_TRUE(PrepareEllipseBody(s, false, b)) << c.what;
        EXPECT_NEAR(EllipseBodyDepth(b, 5 + c.dx, 7 + c.dy), c.want, 1e-4) << c.what;
    }
    TProjectionSettings s{};
    SetProjectionFieldF32(s, kEllipseHeightAt, -3);
    EXPECT_STREQ(EllipseBodyPicture(s), "ProjBEllipE");
    SetProjectionFieldF32(s, kEllipseHeightAt, 0);
    EXPECT_STREQ(EllipseBodyPicture(s), "ProjBEllipV");
    // A fresh record (RX 0) is no body: nothing divides by 0.
    TEllipseBody b;
    EXPECT_FALSE(PrepareEllipseBody(s, false, b));
    SetProjectionFieldF32(s, kEllipseRadiusXAt, 0);
    SetProjectionFieldF32(s, kEllipseRadiusYAt, 10);
    EXPECT_FALSE(EllipseBodyDefined(s));
    // The corner radius beyond the radii: both 0, depth 0 everywhere.
    SetProjectionFieldF32(s, kEllipseHeightAt, 2);
    SetProjectionFieldF32(s, kEllipseRadiusXAt, 3);
    SetProjectionFieldF32(s, kEllipseRadiusYAt, 5);
    s.cornerRadius = 4;
    ASSERT_TRUE(PrepareEllipseBody(s, true, b));
    EXPECT_TRUE(b.radiusCut);
    EXPECT_EQ(EllipseBodyDepth(b, 0, 0), 0.0);
    // Both radii by the stepper: RX 20, RY 10 set to 25 gives 25 and 15;
    // the lower limit keeps RY above abs(h).
    f32 rx = 20, ry = 10, h = 2, lo = 0, hi = 0;
    EllipseStepperLimits(3, rx, ry, h, lo, hi);
    EXPECT_NEAR(lo, 2.01f + 10, 1e-5);
    ApplyEllipseStepper(3, 25, rx, ry, h);
    EXPECT_EQ(rx, 25.0f);
    EXPECT_EQ(ry, 15.0f);
    EllipseStepperLimits(0, rx, ry, h, lo, hi);
    EXPECT_NEAR(lo, 0.01f - 15, 1e-5);
    EXPECT_NEAR(hi, 15 - 0.01f, 1e-5);
}

}  // namespace
}  // namespace quor
