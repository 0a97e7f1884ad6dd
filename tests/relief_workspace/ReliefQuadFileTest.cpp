// The quad file of the 3D relief view: golden bytes of a small relief, flat
// reliefs giving no quads wherever their base lies, unset corners kept at
// the base, and the view's point fractions from the relief's size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefTestFiles.h"
#include "relief_tools/View3DSettings.h"
#include "relief_workspace/ReliefQuadFile.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefSpec;

class ReliefQuadFile : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
    }
    // Writes the relief and loads it as the view does.
    void Load(const ReliefSpec& s, const std::vector<i16>& h, TReliefRaster& raster) {
        WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(s, h));
        LoadReliefRecord("RELAR0.TMR", raster);
        ASSERT_EQ(raster.Rows(), s.rows);
    }
    std::vector<TQuadRecord> Quads(const std::string& name) {
        const std::string b = ReadAll(RunPath(name));
        EXPECT_EQ(b.size() % sizeof(TQuadRecord), 0u);
        std::vector<TQuadRecord> q(b.size() / sizeof(TQuadRecord));
        if (!q.empty()) std::memcpy(q.data(), b.data(), q.size() * sizeof(TQuadRecord));
        return q;
    }
};

bool SameRecord(const TVectorRecord& a, u8 kind, f32 x, f32 y, f32 z) {
    return a.kind == kind && a.x == x && a.y == y && std::abs(a.value - z) < 1e-6f;
}

TEST_F(ReliefQuadFile, CellsOfASmallReliefAsGoldenQuads) {
    // 3 x 3 grid; one raised cell in the top row, an unset corner below.
    const ReliefSpec s{.rows = 3, .columns = 3, .zmin = 0, .zmax = 100, .dx = 1, .dy = 2, .dz = 0.01f, .x0 = 10,
                       .y0 = 20, .z0 = 0.5f};
    TReliefRaster raster;
    Load(s, {0, 100, 0, 0, 0, 0, 0, 0, -32767}, raster);
    TExtent3D e{};
    ASSERT_TRUE(WriteReliefQuadFile(raster, "REL4PKT0.TMR", e, kQuadFlatTolerance));
    const std::vector<TQuadRecord> q = Quads("REL4PKT0.TMR");
    // The cells beside the raised point; the lower row pair is flat.
    ASSERT_EQ(q.size(), 2u);
    // Row 0 lies at y0 + 2 dy, row 1 at y0 + dy.
    EXPECT_TRUE(SameRecord(q[0].corner[0], 11, 10, 24, 0.5f));
    EXPECT_TRUE(SameRecord(q[0].corner[1], 12, 10, 22, 0.5f));
    EXPECT_TRUE(SameRecord(q[0].corner[2], 12, 11, 22, 0.5f));
    EXPECT_TRUE(SameRecord(q[0].corner[3], 12, 11, 24, 1.5f));
    EXPECT_TRUE(SameRecord(q[1].corner[0], 11, 11, 24, 1.5f));
    EXPECT_TRUE(SameRecord(q[1].corner[3], 12, 12, 24, 0.5f));
    EXPECT_FLOAT_EQ(e.min.x, 10);
    EXPECT_FLOAT_EQ(e.max.x, 12);
    EXPECT_FLOAT_EQ(e.min.y, 20);
    EXPECT_FLOAT_EQ(e.max.y, 24);
    EXPECT_NEAR(e.min.value, 0.5f, 1e-6f);
    EXPECT_NEAR(e.max.value, 1.5f, 1e-6f);
}

TEST_F(ReliefQuadFile, FlatReliefsGiveNoQuadsWhereverTheirBaseLies) {
    struct Case {
        f32 z0;
        i16 value;
    };
    // A base below or above zero; heights within 0.002 mm of it; unset cells.
    for (const Case c : {Case{-5.0f, 0}, Case{3.0f, 0}, Case{0.0f, 0}, Case{-5.0f, -32767}, Case{2.0f, 1}}) {
        const ReliefSpec s{.rows = 4, .columns = 5, .dx = 1, .dy = 1, .dz = 0.001f, .z0 = c.z0};
        TReliefRaster raster;
        Load(s, std::vector<i16>(20, c.value), raster);
        TExtent3D e{};
        ASSERT_TRUE(WriteReliefQuadFile(raster, "REL4PKT1.TMR", e, kQuadFlatTolerance));
        EXPECT_TRUE(ReadAll(RunPath("REL4PKT1.TMR")).empty()) << c.z0 << " " << c.value;
        EXPECT_FLOAT_EQ(e.min.value, 100000.0f);
        EXPECT_FLOAT_EQ(e.max.value, -100000.0f);
    }
    // Cells raised above a base below zero are all kept (none dropped by
    // their height below the base).
    const ReliefSpec s{.rows = 2, .columns = 3, .dx = 1, .dy = 1, .dz = 0.01f, .z0 = -5.0f};
    TReliefRaster raster;
    Load(s, {-200, -300, -200, -200, -300, -200}, raster);
    TExtent3D e{};
    ASSERT_TRUE(WriteReliefQuadFile(raster, "REL4PKT1.TMR", e, kQuadFlatTolerance));
    EXPECT_EQ(Quads("REL4PKT1.TMR").size(), 2u);
    EXPECT_NEAR(e.min.value, -8.0f, 1e-5f);
}

TEST_F(ReliefQuadFile, AnUnsetCornerOfADrawnCellStandsAtTheBase) {
    const ReliefSpec s{.rows = 2, .columns = 2, .dx = 1, .dy = 1, .dz = 0.01f, .z0 = 1.0f};
    TReliefRaster raster;
    Load(s, {500, -32767, 500, 500}, raster);
    TExtent3D e{};
    ASSERT_TRUE(WriteReliefQuadFile(raster, "REL4PKT0.TMR", e, kQuadFlatTolerance));
    const std::vector<TQuadRecord> q = Quads("REL4PKT0.TMR");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].corner[3].value, 1.0f);  // no spike 327 mm deep
    EXPECT_FLOAT_EQ(e.min.value, 1.0f);
    EXPECT_FLOAT_EQ(e.max.value, 6.0f);
}

TEST_F(ReliefQuadFile, PointFractionsFollowTheReliefsSize) {
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(ReliefSpec{.rows = 100, .columns = 100}, std::vector<i16>(10000, 0)));
    struct Case {
        i16 first, second;
        f32 f1, f2;
    };
    // 50 x 50 of 10000 points, a count above the relief's, and counts that
    // are no size (a damaged record) never give 0.
    for (const Case c : {Case{50, 50, 0.25f, 0.25f}, Case{200, 200, 1, 1}, Case{0, -5, 1e-4f, 1e-4f},
                         Case{30000, 100, 1, 1}}) {
        TView3DRecord r{};
        ReadParamRecord(kView3DRecord, &r, i32(sizeof r));
        r.resolution1 = c.first;
        r.resolution2 = c.second;
        WriteParamRecord(kView3DRecord, &r, i32(sizeof r));
        UpdateViewPointFractions();
        ReadParamRecord(kView3DRecord, &r, i32(sizeof r));
        EXPECT_FLOAT_EQ(r.fraction1, c.f1) << c.first;
        EXPECT_FLOAT_EQ(r.fraction2, c.f2) << c.second;
    }
}

}  // namespace
}  // namespace quor
