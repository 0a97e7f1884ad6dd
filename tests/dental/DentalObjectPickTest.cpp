// Picking dental objects: the inside test against shapely on convex and
// concave outlines and points level with their corners; the first object
// of a packed three-object project whose outline, moved and turned into
// the blank, holds a point; the size classes and the records of the mesh
// preview.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "DentalProjectSupport.h"
#include "DentalTestSupport.h"
#include "dental/DentalMeshDisplay.h"
#include "dental/DentalObjectPick.h"
#include "dental/DentalProject.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using Ring = std::vector<std::pair<f32, f32>>;

std::vector<TVectorRecord> Contour(const Ring& ring) {
    std::vector<TVectorRecord> out;
    for (std::size_t k = 0; k < ring.size(); ++k)
        out.push_back(MakeRecord(u8(k ? 10 : 11), ring[k].first, ring[k].second));
    out.push_back(MakeRecord(10, ring[0].first, ring[0].second));
    return out;
}

class DentalObjectPick : public test::RunDirTest {};

TEST_F(DentalObjectPick, InsideAsShapelySaysOnConvexConcaveAndVertexLevelPoints) {
    const Ring square{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    const Ring diamond{{0, -2}, {2, 0}, {0, 2}, {-2, 0}};
    const Ring u{{0, 0}, {6, 0}, {6, 4}, {4, 4}, {4, 1}, {2, 1}, {2, 4}, {0, 4}};
    const Ring star{{0, 3}, {1, 1}, {3, 1}, {1.5f, -0.5f}, {2, -3}, {0, -1.5f}, {-2, -3}, {-1.5f, -0.5f}, {-3, 1}, {-1, 1}};
    const std::vector<std::pair<const Ring*, std::pair<f32, f32>>> cases = {
        {&square, {0, 0}},     {&square, {3, 0}},    {&square, {-1.9f, 1.5f}}, {&square, {3, 2}},
        {&diamond, {1.5f, 0}}, {&diamond, {2.5f, 0}}, {&diamond, {0.5f, 1.2f}}, {&diamond, {1.2f, 1.2f}},
        {&u, {1, 3}},          {&u, {3, 3}},          {&u, {5, 2}},             {&u, {3, 0.5f}},
        {&u, {3, 1}},          {&u, {7, 1}},          {&u, {3, 4}},             {&u, {-1, 4}},
        {&star, {0, 0}},       {&star, {0, 2}},       {&star, {2, 0}},          {&star, {1.5f, 1}},
        {&star, {0, -2}},      {&star, {2.5f, 1}},    {&star, {-1.7f, -2.2f}},     {&star, {1.2f, -0.5f}},
    };
    std::string cmd = "cd '" + RunDir() + "' && " + test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                      "/tests/dental/oracles/inside_oracle.py' inside.txt";
    for (const auto& [ring, p] : cases) {
        std::string q;
        for (const auto& [x, y] : *ring) q += (q.empty() ? "" : ";") + std::to_string(x) + "," + std::to_string(y);
        cmd += " '" + q + "|" + std::to_string(p.first) + "," + std::to_string(p.second) + "'";
    }
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(RunPath("inside.txt"));
    for (const auto& [ring, p] : cases) {
        std::string want;
        ASSERT_TRUE(std::getline(in, want));
        const std::vector<TVectorRecord> c = Contour(*ring);
        EXPECT_EQ(PointInsideOutline(p.first, p.second, c.data(), i32(c.size())), want == "1")
            << "point " << p.first << ", " << p.second << " in a ring of " << ring->size();
    }
}

// The stages' test: a point level with a vertex far from the origin (where
// an f32 shift of 0.00002 rounds back to the same y) still ends and answers
// right; a point on a crossing counts as outside; a concave outline by
// parity.
TEST(DentalStageOutline, PointInOutlineEndsAtAnyHeightAndCountsParity) {
    const std::vector<TVectorRecord> far = Contour({{0, 600}, {100, 700}, {200, 600}, {100, 500}});
    const std::vector<TVectorRecord> u = Contour({{0, 0}, {6, 0}, {6, 5}, {4, 5}, {4, 2}, {2, 2}, {2, 5}, {0, 5}});
    const struct {
        const std::vector<TVectorRecord>* ring;
        f32 x, y;
        bool inside;
    } cases[] = {
        {&far, 100, 600, true},  {&far, 250, 600, false}, {&far, -50, 600, false}, {&far, 100, 690, true},
        {&far, 195, 700, false}, {&u, 1, 4, true},        {&u, 3, 4, false},        {&u, 5, 2, true},
        {&u, 3, 1, true},        {&u, 7, 2, false},       {&u, 0, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointInOutline(c.x, c.y, c.ring->data(), i32(c.ring->size())), c.inside) << c.x << ", " << c.y;
}

// The first crossing in the outline's order, with the z of the end point;
// none gives kind 0.
TEST(DentalStageOutline, FirstCrossingInTheOutlinesOrder) {
    const std::vector<TVectorRecord> square = Contour({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    const struct {
        TVectorRecord p, r;
        u8 kind;
        f32 x, y;
    } cases[] = {
        {MakeRecord(10, 2, 2, 0), MakeRecord(10, 6, 2, -1.5f), 12, 4, 2},   // leaving through the right side
        {MakeRecord(10, -2, 1, 0), MakeRecord(10, 6, 1, -1.5f), 12, 4, 1},  // through both: the right side first
        {MakeRecord(10, 1, 1, 0), MakeRecord(10, 3, 3, -1.5f), 0, 0, 0},    // inside: none
        {MakeRecord(10, 5, 5, 0), MakeRecord(10, 7, 1, -1.5f), 0, 0, 0},    // outside: none
    };
    for (const auto& c : cases) {
        const TVectorRecord got = FirstOutlineCrossing(c.p, c.r, square.data(), i32(square.size()));
        const f32 x = got.x, y = got.y, z = got.value;
        EXPECT_EQ(+got.kind, +c.kind);
        if (c.kind != 12) continue;
        EXPECT_NEAR(x, c.x, 1e-5);
        EXPECT_NEAR(y, c.y, 1e-5);
        EXPECT_EQ(z, -1.5f);
    }
}

TEST_F(DentalObjectPick, TheFirstPlacedOutlineThatHoldsThePoint) {
    NewParamBlock();
    DefaultAllParams();
    QuietMode = true;
    InitDentalProject(test::FactoryDentalJob());
    EXPECT_EQ(FindObjectAtPoint(0, 0), -1);  // no project
    ASSERT_TRUE(test::PackQpr(RunDir(), test::ThreeObjects(), "three.QPR"));
    ASSERT_EQ(ReadDentalProjectFile(WorkDir + "three.QPR"), TDentalProjectResult::Taken);
    const struct {
        f32 x, y;
        i32 index;
    } cases[] = {
        {-10, 1, 0},    {-8.1f, -1.9f, 0}, {-7.5f, 0, -1},  // moved by -10
        {0, 2.5f, 1},   {1.9f, 1.9f, -1},  {2.7f, 0, 1},    // turned by 45 degrees
        {12.5f, 7.5f, 2}, {10, 1.5f, -1},  {30, 30, -1},    // a milled object is found too
    };
    for (const auto& c : cases) EXPECT_EQ(FindObjectAtPoint(c.x, c.y), c.index) << c.x << ", " << c.y;
    DentalProjectTable.reset();
}

TEST(DentalMeshPreview, SizeClassesAndFineness) {
    const struct {
        i32 triangles;
        i16 code;
        i32 step;
    } cases[] = {
        {0, 0, 1},         {10000, 0, 1},        {10001, 0, 2},      {25001, 0, 3},     {100001, 0, 8},
        {150001, 0, 10},   {600000, 0, 18},      {600001, 0, 22},    {600001, 0x300, 44},
        {100001, 0x100, 4}, {150001, 0x100, 6},  {1, 0x100, 1},      {10001, 0x200, 2}, {10001, 0x513, 2},
    };
    for (const auto& c : cases) {
        i32 step = 0;
        SizeClassStep(c.triangles, c.code, step);
        EXPECT_EQ(step, c.step) << c.triangles << " code " << c.code;
    }
}

TEST(DentalMeshPreview, RecordsByMode) {
    TRecordBuffer crown, connectors, outline;
    AllocRecordBufferN(crown, 30);
    for (i32 k = 0; k < 30; ++k) crown.records[k] = MakeRecord(0, f32(k), 0);
    AllocRecordBufferN(connectors, 6);
    for (i32 k = 0; k < 6; ++k) connectors.records[k] = MakeRecord(0, 100 + f32(k), 0);
    const std::vector<TVectorRecord> square = test::QprSquare(1);
    AllocRecordBufferN(outline, 5);
    for (i32 k = 0; k < 5; ++k) outline.records[k] = square[std::size_t(k)];
    // The project's code: the outline only, whatever the meshes hold.
    EXPECT_EQ(MeshPreviewRecords(crown, connectors, outline, 513).size(), 5u);
    // Modes 0 and 4 draw nothing.
    EXPECT_TRUE(MeshPreviewRecords(crown, connectors, outline, 0x200).empty());
    EXPECT_TRUE(MeshPreviewRecords(crown, connectors, outline, 0x204).empty());
    // Mode 2 with step 3: triangles 0, 3, 6 and 9 of the crown, each a new polyline.
    const std::vector<TVectorRecord> two = MeshPreviewRecords(crown, connectors, outline, 0x32);
    ASSERT_EQ(two.size(), 5u + 12u);
    EXPECT_EQ(+two[5].kind, 11);
    EXPECT_EQ(+two[6].kind, 10);
    const f32 fourth = two[8].x;
    EXPECT_EQ(fourth, 9.0f);
    // Mode 3 adds the connectors with the same step.
    EXPECT_EQ(MeshPreviewRecords(crown, connectors, outline, 0x33).size(), 5u + 12u + 3u);
    for (TRecordBuffer* b : {&crown, &connectors, &outline}) FreeRecordBuffer(*b);
}

}  // namespace
}  // namespace quor
