// The joining view's computations: region values against shapely's
// even-odd containment of the groups the nearest sweep writes, the colour
// sequence of the region list, the display plan (markers, arrows, dotted
// joins only within one region, nothing of regions without a reference
// layer), the reference-layer test and the display-mode cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/AreaOracle.h"
#include "drawing/ContourOrder.h"
#include "drawing/DrawingFixture.h"
#include "drawing/ManualJoin.h"
#include "foundation/base/CamState.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReadRecords;
using test::Records;
using test::RectRecords;
using test::WriteRecords;
using test::operator+;

class ManualJoin : public test::RunDirTest {};

// A frame with a hole and an island in the hole, a second square and a
// triangle apart.
Records JoinReferenceLayer() {
    return RectRecords(0, 0, 100, 100) + RectRecords(20, 20, 50, 50) + RectRecords(30, 30, 40, 40) +
           RectRecords(120, 0, 160, 40) +
           Records{MakeRecord(11, 200, 0), MakeRecord(10, 260, 0), MakeRecord(10, 230, 50), MakeRecord(10, 200, 0)};
}

TEST_F(ManualJoin, RegionValuesAgreeWithShapely) {
    WriteRecords(RunPath("REF.TMP"), JoinReferenceLayer());
    SortContoursNearest(RunPath("REF.TMP"), RunPath("GROUPS.TMP"), -1, 0, 0);
    ASSERT_EQ(CamError, 0);
    const TRegionGroups groups = LoadRegionGroups(RunPath("GROUPS.TMP"));
    ASSERT_GE(groups.size(), 3u);
    // A grid off every edge and vertex, and the vertex rows y = 0, 20, 30,
    // 40, where the crossing test raises its line.
    std::vector<std::pair<f64, f64>> points;
    for (f64 y = -5.3; y < 110; y += 3.1)
        for (f64 x = -5.7; x < 270; x += 4.3) points.emplace_back(x, y);
    // Points on a horizontal edge itself are left out: inside or not is
    // a matter of the raise there, not of the regions.
    for (f64 y : {20.0, 30.0, 40.0})
        for (f64 x = 1.7; x < 270; x += 7.9) {
            const bool onEdge = (y == 20.0 && x >= 20 && x <= 50) || (y != 20.0 && x >= 30 && x <= 40) ||
                                (y == 40.0 && x >= 120 && x <= 160);
            if (!onEdge) points.emplace_back(x, y);
        }
    std::ofstream(RunPath("points.txt")) << [&] {
        std::string s;
        for (const auto& [x, y] : points) s += std::to_string(x) + " " + std::to_string(y) + "\n";
        return s;
    }();
    const std::vector<std::string> answers =
        test::AskShapely(RunDir(), {"regions '" + RunPath("GROUPS.TMP") + "' '" + RunPath("points.txt") + "'"});
    ASSERT_EQ(answers.size(), 1u) << "python3-shapely is needed";
    const std::vector<int> expected = test::ParseInts(answers[0]);
    ASSERT_EQ(expected.size(), points.size());
    int inside = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        // std::to_string rounds to 6 places: the same point for both.
        const f64 x = std::stod(std::to_string(points[k].first)), y = std::stod(std::to_string(points[k].second));
        EXPECT_EQ(RegionValueAt(groups, x, y), expected[k]) << "at " << x << " " << y;
        inside += expected[k] >= 0;
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(RegionValueAt(groups, NAN, 10), -1);
    EXPECT_EQ(RegionValueAt({}, 10, 10), -1);
}

TEST_F(ManualJoin, RegionColoursFollowTheListsOrder) {
    // Values in the order contours start in them; the first only enters.
    TRegionColours list;
    EnterRegionValue(list, 7);
    struct Step {
        i32 value;
        i16 colour;
    };
    const Step steps[] = {{9, 13}, {7, 2}, {7, 3}, {-1, 13}, {-1, 1}, {9, 5}, {7, 19}, {9, 27}, {9, 24},
                          {9, 30}, {9, 6}, {9, 2}, {11, 13}};
    for (const Step& s : steps) EXPECT_EQ(RegionColourFor(list, s.value), s.colour) << "value " << s.value;
    EXPECT_EQ(list.values, (std::vector<i32>{7, 9, -1, 11}));
    // A full list takes no more values; new ones still draw in 13.
    TRegionColours full;
    for (i32 v = 0; v < 1000; ++v) EnterRegionValue(full, v);
    EXPECT_EQ(RegionColourFor(full, 5000), 13);
    EXPECT_EQ(RegionColourFor(full, 5000), 13);
    EXPECT_EQ(full.values.size(), kRegionColourListMax);
    const i16 fills[8] = {220, 185, 165, 205, 175, 155, 145, 220};
    for (i32 k = 0; k < 8; ++k) EXPECT_EQ(RegionFillColour(k), fills[k]);
}

std::vector<TJoinOp> JoinOpsOf(const std::vector<TJoinOp>& ops, TJoinOpKind kind) {
    std::vector<TJoinOp> out;
    for (const TJoinOp& o : ops)
        if (o.kind == kind) out.push_back(o);
    return out;
}

// Three contours: one inside the square group, one in the frame's group
// ending in the square, one starting in the square.
Records JoinEditedLayer() {
    return Records{MakeRecord(11, 130, 10), MakeRecord(10, 150, 10), MakeRecord(10, 150, 30)} +
           Records{MakeRecord(11, 5, 5), MakeRecord(10, 10, 5), MakeRecord(12, 140, 20, -1)} +
           Records{MakeRecord(11, 125, 35), MakeRecord(128, 0, 0), MakeRecord(10, 300, 300)};
}

TEST_F(ManualJoin, PlanColoursAndDotsByRegion) {
    WriteRecords(RunPath("REF.TMP"), JoinReferenceLayer());
    SortContoursNearest(RunPath("REF.TMP"), RunPath("GROUPS.TMP"), -1, 0, 0);
    const TRegionGroups groups = LoadRegionGroups(RunPath("GROUPS.TMP"));
    const i32 square = RegionValueAt(groups, 130, 10), frame = RegionValueAt(groups, 5, 5);
    ASSERT_NE(square, -1);
    ASSERT_NE(frame, -1);
    ASSERT_NE(square, frame);
    TJoinViewSettings s;
    s.reference = true;
    s.mode = kJoinMarkersOnly;
    const std::vector<TJoinOp> ops = PlanContourOrderView(JoinEditedLayer(), groups, s);
    const auto segments = JoinOpsOf(ops, TJoinOpKind::Segment);
    ASSERT_EQ(segments.size(), 5u);
    // Contour 1 in 13; contour 2 starts in a new region: 13; contour 3
    // starts in the square again: the first reuse colour, 2.
    const i16 colours[5] = {13, 13, 13, 13, 2};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(segments[std::size_t(k)].colour, colours[k]) << k;
    // Contour 1 ends in the square, contour 2 starts in the frame: no dots;
    // contour 2 ends in the square where contour 3 starts: dots.
    const auto dots = JoinOpsOf(ops, TJoinOpKind::Dotted);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_FLOAT_EQ(dots[0].x1, 140);
    EXPECT_FLOAT_EQ(dots[0].x2, 125);
    EXPECT_EQ(dots[0].colour, 12);
    EXPECT_EQ(JoinOpsOf(ops, TJoinOpKind::StartMark).size(), 3u);
    const auto ends = JoinOpsOf(ops, TJoinOpKind::EndMark);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_FLOAT_EQ(ends[0].x2, 150);
    EXPECT_FLOAT_EQ(ends[2].x2, 300);
    EXPECT_TRUE(JoinOpsOf(ops, TJoinOpKind::Arrow).empty());
    // Without a reference layer: one colour, no dots, the same markers.
    s.reference = false;
    const std::vector<TJoinOp> plain = PlanContourOrderView(JoinEditedLayer(), groups, s);
    for (const TJoinOp& o : JoinOpsOf(plain, TJoinOpKind::Segment)) EXPECT_EQ(o.colour, 13);
    EXPECT_TRUE(JoinOpsOf(plain, TJoinOpKind::Dotted).empty());
    EXPECT_EQ(JoinOpsOf(plain, TJoinOpKind::EndMark).size(), 3u);
}

TEST_F(ManualJoin, ContoursOutsideEveryRegionShareRegionMinusOne) {
    const Records layer = Records{MakeRecord(11, 500, 500), MakeRecord(10, 510, 500)} +
                          Records{MakeRecord(11, 520, 500), MakeRecord(10, 530, 500)};
    TJoinViewSettings s;
    s.reference = true;
    const TRegionGroups groups = RegionGroupsOf(RectRecords(0, 0, 10, 10) + Records{MakeRecord(128, 0, 0)});
    EXPECT_EQ(JoinOpsOf(PlanContourOrderView(layer, groups, s), TJoinOpKind::Dotted).size(), 1u);
}

TEST_F(ManualJoin, ArrowsByDisplayMode) {
    // A contour of ten 1 mm steps and a second one of one step.
    Records layer{MakeRecord(11, 0, 0)};
    for (int k = 1; k <= 10; ++k) layer.push_back(MakeRecord(10, f32(k), 0));
    layer = layer + Records{MakeRecord(11, 0, 5), MakeRecord(10, 0, 8)};
    TJoinViewSettings s;
    s.pixel = 0.5;  // arrows along more than 2.5 mm apart
    s.mode = kJoinMarkersOnly;
    EXPECT_TRUE(JoinOpsOf(PlanContourOrderView(layer, {}, s), TJoinOpKind::Arrow).empty());
    s.mode = kJoinEndArrows;
    const auto ends = JoinOpsOf(PlanContourOrderView(layer, {}, s), TJoinOpKind::Arrow);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_FLOAT_EQ(ends[0].x1, 9);
    EXPECT_FLOAT_EQ(ends[0].x2, 10);
    EXPECT_FLOAT_EQ(ends[1].y1, 5);
    EXPECT_FLOAT_EQ(ends[1].y2, 8);
    s.mode = kJoinArrowsAlong;
    const auto along = JoinOpsOf(PlanContourOrderView(layer, {}, s), TJoinOpKind::Arrow);
    // From the origin: at x = 3, 6, 9, then (0, 8) far from (9, 0).
    ASSERT_EQ(along.size(), 4u);
    EXPECT_FLOAT_EQ(along[0].x2, 3);
    EXPECT_FLOAT_EQ(along[1].x2, 6);
    EXPECT_FLOAT_EQ(along[2].x2, 9);
    EXPECT_FLOAT_EQ(along[3].y2, 8);
    // The arrow's lines: 2 s back along the segment, s to either side.
    f64 l[6];
    ASSERT_TRUE(JoinArrowLines(0, 0, 10, 0, 1, l));
    const f64 want[6] = {8, -1, 10, 0, 8, 1};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(l[k], want[k], 1e-12);
    EXPECT_FALSE(JoinArrowLines(3, 3, 3, 3, 1, l));
}

TEST_F(ManualJoin, DisplayModeCyclesAndExtents) {
    u8 m = kJoinEndArrows;
    std::vector<int> seen{m};
    for (int k = 0; k < 3; ++k) seen.push_back(m = NextJoinDisplayMode(m));
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 1, 2}));
    TExtent2D e{};
    e.min.x = 0, e.min.y = 0, e.max.x = 100, e.max.y = 50;
    const TExtent2D g = GrownJoinExtent(e);
    EXPECT_FLOAT_EQ(g.min.x, -2);
    EXPECT_FLOAT_EQ(g.min.y, -2);
    EXPECT_FLOAT_EQ(g.max.x, 102);
    EXPECT_FLOAT_EQ(g.max.y, 52);
    const TExtent2D z = ZoomedOutJoinExtent(0, 0, 100, 50);
    EXPECT_FLOAT_EQ(z.min.x, -100);
    EXPECT_FLOAT_EQ(z.max.x, 200);
    EXPECT_FLOAT_EQ(z.min.y, -50);
    EXPECT_FLOAT_EQ(z.max.y, 100);
}

TEST_F(ManualJoin, ReferenceLayerTest) {
    const Records contour = RectRecords(0, 0, 10, 10);
    struct Case {
        Records recs;
        i32 min;
        bool usable;
    };
    const Case cases[] = {
        {contour, 4, true},
        {contour, 6, false},
        {Records{MakeRecord(11, 0, 0)}, 1, true},
        {contour + Records{MakeRecord(12, 1, 1, -2)}, 4, false},
        {contour + Records{MakeRecord(157, 0, 0)}, 4, false},
        {contour + Records{MakeRecord(9, 0, 0)}, 4, false},
        {contour + Records{MakeRecord(128, 0, 0), MakeRecord(13, 1, 1)}, 4, true},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(ReferenceRecordsUsable(cases[k].recs, cases[k].min), cases[k].usable) << "case " << k;
}

}  // namespace
}  // namespace quor
