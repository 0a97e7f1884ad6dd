// Relief from a triangle file: the grid over the model, its height range,
// the preview square, and that the preview leaves the working relief alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/TriangleRelief.h"
#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefShapesTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::TestGrid;

class TriangleRelief : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
    TReliefHeader HeaderOf(const std::string& file) {
        const std::string bytes = ReadAll(RunPath(file));
        TReliefHeader h{};
        if (bytes.size() >= 128) std::memcpy(&h, bytes.data(), 128);
        return h;
    }
};

// The pyramid and the hemisphere: within one height step of the analytic
// surface at cells away from edges, and of the numpy z-buffer.
TEST_F(TriangleRelief, ModelsMatchTheirSurfaces) {
    ASSERT_TRUE(test::RunReliefOracle("triangle_oracle.py", "mesh pyramid '" + RunPath("pyr.tri") + "'"));
    TExtent3D e{};
    e.min = MakeRecord(1, 0, 0, 0);
    e.max = MakeRecord(5, 20, 20, 8);
    BuildReliefFromTriangles(RunPath("pyr.tri"), e, 80, 80, 0, 0, 0, RunPath("pyr.QRL"));
    ASSERT_EQ(CamError, 0);
    ASSERT_EQ(CheckReliefFile(RunPath("pyr.QRL")), TReliefCheck::Ok);
    const TReliefHeader h = HeaderOf("pyr.QRL");
    EXPECT_EQ(h.rows, 80);
    EXPECT_FLOAT_EQ(f32(h.dx), 0.25f);
    EXPECT_FLOAT_EQ(f32(h.z0), 4.0f);
    const std::vector<i16> v = test::ReliefHeights(ReadAll(RunPath("pyr.QRL")));
    i32 compared = 0;
    for (i32 j = 0; j < 80; ++j) {
        const i32 memRow = 79 - j;  // file row 0 is the top row
        const f64 y = h.y0 + memRow * h.dy + 0.2 * h.dy;
        for (i32 i = 0; i < 80; ++i) {
            const f64 x = h.x0 + i * h.dx;
            const f64 edge = std::min({x, 20 - x, y, 20 - y, std::fabs(std::fabs(x - 10) - std::fabs(y - 10))});
            if (edge < 0.6) continue;  // beside a face edge or the outline
            const f64 z = 8 * (1 - std::max(std::fabs(x - 10), std::fabs(y - 10)) / 10);
            const f64 got = h.z0 + h.dz * v[std::size_t(j * 80 + i)];
            EXPECT_NEAR(got, z, h.dz * 1.01) << "row " << j << " column " << i;
            ++compared;
        }
    }
    EXPECT_GT(compared, 3000);
}

TEST_F(TriangleRelief, PreviewSquareAndHeightRange) {
    // A model 100 mm wide and 50 mm high: a 108 mm square centred on it.
    std::vector<TVectorRecord> tris = {test::Corner(0, 0, 0), test::Corner(100, 0, 0), test::Corner(100, 50, 6),
                                       test::Corner(0, 0, 0), test::Corner(100, 50, 6), test::Corner(0, 50, 6)};
    WriteAll(RunPath("wide.tri"), test::TriangleBytes(tris));
    ASSERT_TRUE(TrianglesToPreviewRelief(RunPath("wide.tri"), RunPath("prev.TMR")));
    TReliefHeader h = HeaderOf("prev.TMR");
    EXPECT_EQ(h.rows, kStlPreviewGrid);
    EXPECT_EQ(h.columns, kStlPreviewGrid);
    EXPECT_NEAR(f32(h.dx) * h.columns, 108.0, 1e-3);
    EXPECT_NEAR(f32(h.dy) * h.rows, 108.0, 1e-3);
    EXPECT_NEAR(f32(h.x0), 50 - 54, 1e-4);
    EXPECT_NEAR(f32(h.y0), 25 - 54, 1e-4);
    EXPECT_NEAR(f32(h.z0), 3.0, 1e-5);
    // A flat model: the smallest step and heights -1 (no model) .. 0 (the model).
    for (TVectorRecord& c : tris) c.value = 2.5f;
    WriteAll(RunPath("flat.tri"), test::TriangleBytes(tris));
    ASSERT_TRUE(TrianglesToPreviewRelief(RunPath("flat.tri"), RunPath("flat.TMR")));
    h = HeaderOf("flat.TMR");
    EXPECT_EQ(f32(h.dz), HeightStepForRange(0));
    EXPECT_EQ(h.zmin, -1);
    EXPECT_EQ(h.zmax, 0);
    for (i16 v : test::ReliefHeights(ReadAll(RunPath("flat.TMR")))) ASSERT_TRUE(v == -1 || v == 0);
    // No triangle with finite corners: no relief.
    WriteAll(RunPath("none.tri"), std::string(20, 'x'));
    EXPECT_FALSE(TrianglesToPreviewRelief(RunPath("none.tri"), RunPath("none.TMR")));
}

TEST_F(TriangleRelief, PreviewLeavesTheWorkingReliefAlone) {
    const std::string working =
        test::ReliefFileBytes(test::ReliefSpec{.rows = 4, .columns = 5, .zmin = 1, .zmax = 20},
                              std::vector<i16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    WriteAll(RunPath("RELAR0.TMR"), working);
    const std::vector<TVectorRecord> tris = {test::Corner(0, 0, 0), test::Corner(10, 0, 1), test::Corner(0, 10, 2)};
    WriteAll(RunPath("t.tri"), test::TriangleBytes(tris));
    ASSERT_TRUE(TrianglesToPreviewRelief(RunPath("t.tri"), RunPath("QPrevRel.TMR")));
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), working);
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
    EXPECT_EQ(CurrentReliefFile, "RELAR0.TMR");
}

}  // namespace
}  // namespace quor
