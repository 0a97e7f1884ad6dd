// The triangle rasteriser against the numpy z-buffer of the same meshes,
// its edge cases, rotation and the scan helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefShapesTestSupport.h"
#include "relief/TriangleRaster.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::TestGrid;

// The rasteriser reports through the global ReliefIoState, which several tests set on purpose, so
// the fixture clears it after each one.
class TriangleRaster : public test::RunDirTest {
protected:
    // Clears the states before the base class tears down; a value left by a refused call would
    // fail the next test that expects 0.
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

// A centre for calls that do not rotate. With all three angles 0 a point comes back unchanged
// whatever the centre, as RotationOfPoints checks.
const TVectorRecord kTriNoCentre = MakeRecord(0, 0, 0, 0);

// Every cell set on both sides agrees within one height step, or (at a
// triangle edge, where a span end rounded outwards takes its crossing's
// height) lies within the oracle's 3 x 3 neighbourhood; a cell set on one
// side only lies at the outline of the oracle's cover. On the steep flanks of
// a coarse sphere a good fifth of the cells sit beside a triangle edge.
void ExpectMatchesZBuffer(const TReliefRaster& layer, const std::vector<i16>& oracle, const std::string& what) {
    // The layer gives the size for both sides; the oracle is a flat list, row by row, and has to
    // hold rows * cols values.
    const i32 rows = layer.Rows(), cols = layer.Columns();
    auto at = [&](i32 r, i32 c) { return oracle[std::size_t(r * cols + c)]; };
    i32 both = 0, close = 0;
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < cols; ++c) {
            const i16 got = layer.Row(r)[c], want = at(r, c);
            // The limits start the wrong way round so that the first set neighbour fixes both.
            // They are used below only where the oracle's own cell is set, and that cell is part
            // of the neighbourhood, so by then lo is at most hi.
            i32 lo = 32767, hi = -32768;
            bool outline = false;
            for (i32 dr = -1; dr <= 1; ++dr)
                for (i32 dc = -1; dc <= 1; ++dc) {
                    const i32 rr = r + dr, cc = c + dc;
                    // A cell at the border of the grid counts as outline, since the cover may be
                    // cut off there.
                    if (rr < 0 || cc < 0 || rr >= rows || cc >= cols) {
                        outline = true;
                        continue;
                    }
                    const i16 v = at(rr, cc);
                    if (v == kReliefUnset) outline = true;
                    else lo = std::min<i32>(lo, v), hi = std::max<i32>(hi, v);
                }
            // Set on one side and unset on the other: tolerated where the oracle has an unset or
            // outside neighbour, an error in the middle of the cover. Such a cell has no two
            // heights to compare, so it is left out of the counts.
            if ((got == kReliefUnset) != (want == kReliefUnset)) {
                EXPECT_TRUE(outline) << what << " cover differs inside at row " << r << " column " << c;
                continue;
            }
            if (got == kReliefUnset) continue;
            ++both;
            // Cells beyond one step are not counted as close even when the neighbourhood allows
            // them, so the share checked at the end limits how often that allowance is used.
            if (std::abs(got - want) <= 1) ++close;
            else EXPECT_TRUE(got >= lo - 1 && got <= hi + 1) << what << " row " << r << " column " << c << ": " << got
                                                              << " vs " << want;
        }
    // With no common cell the share below would read 0 >= 0 and pass, so an empty raster has to be
    // caught here. The assertion leaves this helper only; the test goes on with its next mesh.
    ASSERT_GT(both, 0) << what;
    // At least 70 percent in whole numbers: of 1000 common cells, 700 must lie within one step.
    EXPECT_GE(close * 100, both * 70) << what << ": " << close << " of " << both << " within one step";
}

TEST_F(TriangleRaster, MeshesMatchTheNumpyZBuffer) {
    struct Case {
        const char* mesh;
        TestGrid grid;
    };
    // The grids differ in size and step on purpose. The one for prisms has unequal rows and
    // columns and unequal steps, so a mix-up of the two axes would show.
    const Case cases[] = {
        {"cube", {48, 48, -1.0f, -1.0f, 0.25f, 0.25f, 0.0f, 0.01f}},
        {"sphere24", {64, 64, -11.0f, -11.0f, 0.35f, 0.35f, 0.0f, 0.01f}},
        {"prisms", {40, 56, -1.0f, -1.0f, 0.25f, 0.2f, 0.0f, 0.05f}},
        {"overlap", {50, 50, -0.5f, -0.5f, 0.27f, 0.27f, 0.0f, 0.01f}},
        {"hemisphere", {64, 64, -10.5f, -10.5f, 0.33f, 0.33f, 0.0f, 0.02f}},
    };
    for (const Case& c : cases) {
        const std::string tri = RunPath(std::string(c.mesh) + ".tri");
        // The oracle script writes the mesh file which both the rasteriser and the z-buffer then
        // read.
        ASSERT_TRUE(test::RunReliefOracle("triangle_oracle.py", std::string("mesh ") + c.mesh + " '" + tri + "'"));
        // The rasteriser samples each row on its scan line 0.2 dy above it.
        TestGrid sampled = c.grid;
        // Only the copy is moved, by 0.05 for the cube's dy of 0.25. The layer below keeps the
        // unshifted grid, because the rasteriser adds the offset itself.
        sampled.y0 += 0.2f * c.grid.dy;
        const std::vector<i16> oracle = test::ZBufferOracle(tri, sampled, RunPath("z.raw"));
        ASSERT_FALSE(oracle.empty()) << c.mesh;
        TReliefRaster layer;
        ASSERT_TRUE(test::BlankLayer(layer, c.grid));
        // The return value is the number of triangles skipped for corners that are not finite; a
        // sound mesh has none.
        EXPECT_EQ(RasterizeTriangleFile(tri, layer, kTriNoCentre, 0, 0, 0, false), 0);
        EXPECT_EQ(ReliefIoState, 0);
        ExpectMatchesZBuffer(layer, oracle, c.mesh);
    }
}

TEST_F(TriangleRaster, OverlappingTrianglesKeepTheHighest) {
    // Two triangles over one point: 3 mm then 1 mm then 2 mm; the point keeps 3.
    const TestGrid g{10, 10, 0, 0, 1, 1, 0, 0.01f};
    TReliefRaster layer;
    ASSERT_TRUE(test::BlankLayer(layer, g));
    std::vector<TVectorRecord> tris;
    // The highest comes first, so code that simply let the last triangle win would leave 200 and
    // fail.
    for (f32 z : {3.0f, 1.0f, 2.0f}) {
        tris.push_back(test::Corner(0, 0, z));
        tris.push_back(test::Corner(9, 0, z));
        tris.push_back(test::Corner(0, 9, z));
    }
    RasterizeTriangleArray(tris.data(), i32(tris.size()), kTriNoCentre, layer, 0, 0, 0, 0);
    // 3 mm at 0.01 mm per step. The header's zmax has to follow the drawn heights as well.
    EXPECT_EQ(test::LayerAt(layer, 2, 2), 300);
    EXPECT_EQ(layer.header.zmax, 300);
}

TEST_F(TriangleRaster, EdgeCasesOfTheGrid) {
    const TestGrid g{10, 10, 0, 0, 1, 1, 0, 0.01f};
    // Each case draws one triangle and compares one whole row, so a cell set too far left or right
    // fails as much as a missing one.
    struct Case {
        const char* what;
        std::vector<TVectorRecord> corners;
        i32 row;
        std::vector<std::pair<i32, i16>> expected;  // column, value (others of the row unset)
    };
    // Row 4 is sampled at y = 4.2. The narrow triangle lies between columns 4 and 5 there and
    // touches neither, yet must leave a mark in column 4. In the third case the span on row 1 runs
    // to about x = 26.9 and has to stop at column 9, the last of the grid.
    const Case cases[] = {
        {"left of the grid", {test::Corner(-9, 1, 1), test::Corner(-3, 1, 1), test::Corner(-6, 8, 1)}, 4, {}},
        {"narrower than a column",
         {test::Corner(4.1f, 1, 2), test::Corner(4.3f, 1, 2), test::Corner(4.2f, 8, 2)},
         4,
         {{4, 200}}},
        {"over the right edge",
         {test::Corner(7, 0, 1), test::Corner(30, 0, 1), test::Corner(7, 9, 1)},
         1,
         {{7, 100}, {8, 100}, {9, 100}}},
        // The corner at y = 3.2 lies exactly on the scan line of row 3: the
        // line is sampled dy / 20 lower and the row still gets its span (its
        // left end rounds down to column 2, which takes the end's height).
        {"corner on a scan line",
         {test::Corner(2, 3.2f, 1), test::Corner(8, 0.5f, 1), test::Corner(8, 6, 1)},
         3,
         {{2, 100}, {3, 100}, {4, 100}, {5, 100}, {6, 100}, {7, 100}, {8, 100}}},
    };
    for (const Case& c : cases) {
        TReliefRaster layer;
        ASSERT_TRUE(test::BlankLayer(layer, g));
        RasterizeTriangleArray(c.corners.data(), 3, kTriNoCentre, layer, 0, 0, 0, 0);
        std::vector<i16> want(10, kReliefUnset);
        for (auto [col, v] : c.expected) want[std::size_t(col)] = v;
        std::vector<i16> got(layer.Row(c.row), layer.Row(c.row) + 10);
        EXPECT_EQ(got, want) << c.what;
        // One unset row does not prove that nothing was drawn, so for the triangle off the grid
        // every cell is checked.
        if (c.expected.empty()) {
            for (i32 r = 0; r < 10; ++r)
                for (i32 k = 0; k < 10; ++k) EXPECT_EQ(test::LayerAt(layer, r, k), kReliefUnset) << c.what;
        }
    }
}

TEST_F(TriangleRaster, NonFiniteCornersAreSkippedAndCounted) {
    const TestGrid g{10, 10, 0, 0, 1, 1, 0, 0.01f};
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    // Three corners make a triangle: the first has a NaN in x, the second an infinite height, the
    // third is sound.
    std::vector<TVectorRecord> tris = {test::Corner(nan, 1, 1), test::Corner(8, 1, 1), test::Corner(1, 8, 1),
                                       test::Corner(0, 0, inf), test::Corner(8, 1, 1), test::Corner(1, 8, 1),
                                       test::Corner(0, 0, 1),   test::Corner(9, 0, 1), test::Corner(0, 9, 1)};
    TReliefRaster layer;
    ASSERT_TRUE(test::BlankLayer(layer, g));
    // Two skipped triangles are counted but are no error as long as one could be drawn, hence the
    // state of 0.
    EXPECT_EQ(RasterizeTriangleArray(tris.data(), 9, kTriNoCentre, layer, 0, 0, 0, 0), 2);
    EXPECT_EQ(ReliefIoState, 0);
    EXPECT_EQ(test::LayerAt(layer, 1, 1), 100);
    // The sound triangle is level at 1 mm, so any value but 100 would have come from a damaged
    // one.
    for (i32 r = 0; r < 10; ++r)
        for (i32 k = 0; k < 10; ++k) EXPECT_TRUE(layer.Row(r)[k] == kReliefUnset || layer.Row(r)[k] == 100);
    // Only damaged triangles: ReliefIoState 1, nothing drawn.
    TReliefRaster bad;
    ASSERT_TRUE(test::BlankLayer(bad, g));
    // The first six records are just the two damaged triangles.
    EXPECT_EQ(RasterizeTriangleArray(tris.data(), 6, kTriNoCentre, bad, 0, 0, 0, 0), 2);
    EXPECT_EQ(ReliefIoState, kReliefIoAborted);
}

TEST_F(TriangleRaster, FileTailShorterThanARecordIsIgnored) {
    const TestGrid g{10, 10, 0, 0, 1, 1, 0, 0.01f};
    std::string bytes = test::TriangleBytes({test::Corner(0, 0, 2), test::Corner(9, 0, 2), test::Corner(0, 9, 2)});
    // Four bytes of 0x7f read as a float give about 3.4e38, which is finite. A tail wrongly taken
    // for a corner would therefore not be caught by the check for non-finite values.
    bytes += std::string(20, '\x7f');
    WriteAll(RunPath("tail.tri"), bytes);
    TReliefRaster layer;
    ASSERT_TRUE(test::BlankLayer(layer, g));
    // The tail is not counted as a skipped triangle either.
    EXPECT_EQ(RasterizeTriangleFile(RunPath("tail.tri"), layer, kTriNoCentre, 0, 0, 0, true), 0);
    EXPECT_EQ(test::LayerAt(layer, 2, 2), 200);
    EXPECT_EQ(ReliefIoState, 0);
}

TEST_F(TriangleRaster, RotationOfPoints) {
    // Away from the origin, so that forgetting to subtract the centre or to add it back changes
    // the results.
    const TVectorRecord centre = MakeRecord(0, 5, -2, 3);
    f32 x = 6.25f, y = -1.5f, z = 7.125f;
    RotatePoint3D(x, y, z, centre, 0, 0, 0);
    // Compared exactly, not within a tolerance: with zero angles the coordinates must not pick up
    // any rounding.
    EXPECT_EQ(x, 6.25f);
    EXPECT_EQ(y, -1.5f);
    EXPECT_EQ(z, 7.125f);
    struct Case {
        f32 xy, yz, xz;
        f32 px, py, pz;  // relative to the centre
        f32 ex, ey, ez;
    };
    const f32 q = f32(kPi / 2);
    // The fourth row fixes the order of the turns. With xy first, x goes to y and on to z; with yz
    // first the point would end at (0, 1, 0). The last row checks signs: a quarter turn takes (x,
    // z) = (-2, 3) to (-3, -2).
    const Case cases[] = {
        {q, 0, 0, 1, 0, 0, 0, 1, 0},   // x turns towards y
        {0, q, 0, 0, 1, 0, 0, 0, 1},   // y towards z
        {0, 0, q, 1, 0, 0, 0, 0, 1},   // x towards z
        {q, q, 0, 1, 0, 0, 0, 0, 1},   // x to y, then y to z
        {0, 0, q, -2, 0, 3, -3, 0, -2},
    };
    for (const Case& c : cases) {
        f32 px = centre.x + c.px, py = centre.y + c.py, pz = centre.value + c.pz;
        RotatePoint3D(px, py, pz, centre, c.xy, c.yz, c.xz);
        EXPECT_NEAR(f32(px - centre.x), c.ex, 1e-5);
        EXPECT_NEAR(f32(py - centre.y), c.ey, 1e-5);
        EXPECT_NEAR(f32(pz - centre.value), c.ez, 1e-5);
        // RotatePointZX has no xz angle, so it can be held against the same expected values only
        // where that angle is 0.
        if (c.xz == 0) {
            f32 rx = centre.x + c.px, ry = centre.y + c.py, rz = centre.value + c.pz;
            RotatePointZX(rx, ry, rz, centre, c.xy, c.yz);
            EXPECT_NEAR(f32(rx - centre.x), c.ex, 1e-5);
            EXPECT_NEAR(f32(ry - centre.y), c.ey, 1e-5);
            EXPECT_NEAR(f32(rz - centre.value), c.ez, 1e-5);
        }
    }
}

TEST_F(TriangleRaster, RecordsExtentCheckedLimit) {
    std::vector<TVectorRecord> recs(200000, MakeRecord(10, 1, 2, 0));
    // One record far from the others, so the extent shows whether the records were read at all.
    recs[5] = MakeRecord(10, -7, 40, -10000);
    TExtent2D e{};
    RecordsExtentChecked(recs.data(), 200000, e);
    EXPECT_EQ(ReliefIoState, kReliefIoTooManyRecords);
    // A refused call leaves the extent inside out, min above max, which is an empty box and not a
    // stale or partial one.
    EXPECT_EQ(f32(e.min.x), 100000.0f);
    EXPECT_EQ(f32(e.max.x), -100000.0f);
    // The refusal also leaves the records as they were; compare the kind after the accepted call
    // below.
    EXPECT_EQ(recs[5].kind, 10);
    // Cleared by hand so that the 0 expected below says something about the second call.
    ReliefIoState = 0;
    // One record fewer is accepted, so the limit is strict: 200000 is already too many.
    RecordsExtentChecked(recs.data(), 199999, e);
    EXPECT_EQ(ReliefIoState, 0);
    EXPECT_EQ(f32(e.min.x), -7.0f);
    EXPECT_EQ(f32(e.max.y), 40.0f);
    // The call writes to its input: record 5 had kind 10 before. A caller cannot treat the array
    // as read-only.
    EXPECT_EQ(recs[5].kind, 11);
}

TEST_F(TriangleRaster, FloatScanRangeStartsAtTheTopRow) {
    TReliefHeader h{};
    // The rows run from y = 1 to 1 + 9 * 0.5 = 5.5.
    h.rows = 10;
    h.columns = 10;
    h.dx = h.dy = 0.5f;
    h.y0 = 1;
    TExtent2D e{};
    e.min.y = 2.0f;
    e.max.y = 50.0f;  // above the grid
    f32 ys = 0, ye = 0;
    FloatScanRange(ys, ye, h, e);
    // The extent reaches to 50 but the scan is held to the top row, 5.5, plus 0.2 dy = 0.1: the
    // same offset at which the rasteriser samples its rows.
    EXPECT_FLOAT_EQ(ys, 1 + 9 * 0.5f + 0.1f);
    // The end lies 0.2 dy below the lowest point of the extent, here 1.9, so the scan runs from
    // high y to low.
    EXPECT_FLOAT_EQ(ye, 2.0f - 0.1f);
    e.min.y = -30;
    FloatScanRange(ys, ye, h, e);
    // An extent below the grid is held to the bottom row at y0 = 1, which gives 0.9.
    EXPECT_FLOAT_EQ(ye, 1 - 0.1f);
}

}  // namespace
}  // namespace quor
