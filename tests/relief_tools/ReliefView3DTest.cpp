// The 3D relief view's computing side: the surface picture of a hemisphere
// and a stepped relief against a numpy z-buffer from above, from the front
// and from behind; the lighting; the mouse rotation as a table; the view
// cube; the resolution checks and the settings dialog's list; hostile quad
// files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefTestFiles.h"
#include "relief_tools/ReliefView3DModel.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefSpec;

constexpr f64 kRv3TestPi = 3.14159265358979323846;

class ReliefView3DModel : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        CamError = 0;
    }
};

// The relief a surface is made of: a hemisphere of radius 12 mm on a flat
// base, or three steps.
std::vector<i16> Rv3Hemisphere(i32 rows, i32 columns, f32 d, f32 dz) {
    std::vector<i16> h(std::size_t(rows * columns), 0);
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < columns; ++c) {
            const f64 x = c * d - 15.0, y = r * d - 15.0, q = 144.0 - x * x - y * y;
            if (q > 0) h[std::size_t(r * columns + c)] = i16(std::lround(std::sqrt(q) / dz));
        }
    return h;
}
std::vector<i16> Rv3Steps(i32 rows, i32 columns, f32 dz) {
    std::vector<i16> h(std::size_t(rows * columns), 0);
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < columns; ++c) h[std::size_t(r * columns + c)] = i16(std::lround((1 + c * 3 / columns) * 2.0 / dz));
    return h;
}

TEST_F(ReliefView3DModel, SurfacePicturesEqualANumpyZBufferFromAboveFrontAndBehind) {
    struct Preset {
        i16 code;
        f32 wixz, wiyz, wixy;  // degrees
    };
    struct Shape {
        const char* name;
        std::vector<i16> heights;
        std::vector<Preset> presets;
    };
    const f32 d = 0.5f, dz = 0.005f;
    // The steps' flat tops stand edge-on from the front: they are seen from
    // above and at the slanted presets.
    const Shape shapes[] = {
        {"hemisphere", Rv3Hemisphere(61, 61, d, dz), {{1830, 0, 0, 0}, {1833, 0, -90, 0}, {1836, 0, -90, 180}}},
        {"steps", Rv3Steps(61, 61, dz), {{1830, 0, 0, 0}, {1832, -45, -45, 0}, {1834, 45, -45, 0}}}};
    const i32 n = 160;
    for (const Shape& shape : shapes) {
        const std::string relief = RunPath("RELAR0.TMR");
        WriteAll(relief, ReliefFileBytes(ReliefSpec{.rows = 61, .columns = 61, .dx = d, .dy = d, .dz = dz}, shape.heights));
        TReliefRaster raster;
        LoadReliefRecord("RELAR0.TMR", raster);
        TExtent3D extent{};
        ASSERT_TRUE(WriteReliefQuadFile(raster, kQuadFileFine, extent, kQuadFlatTolerance));
        TExtent3D cube{};
        ViewCubeOfExtent(extent, cube);
        const TVectorRecord centre{0, (extent.min.x + extent.max.x) / 2, (extent.min.y + extent.max.y) / 2,
                                   (extent.min.value + extent.max.value) / 2};
        for (const Preset& p : shape.presets) {
            const f32 rad = f32(kRv3TestPi / 180.0);
            TReliefRaster grid;
            ASSERT_TRUE(MakeSurfaceGrid(grid, n, cube, dz));
            ASSERT_TRUE(RasteriseQuadFile(kQuadFileFine, grid, centre, p.wixy * rad, p.wiyz * rad, p.wixz * rad));
            const std::string out = RunPath("zbuffer.f32");
            char args[512];
            std::snprintf(args, sizeof args, "'%s' %d %g %g %g %.9g %.9g %.9g %.9g %.9g %.9g %.9g '%s'", relief.c_str(),
                          n, p.wixy, p.wiyz, p.wixz, cube.min.x, cube.min.y, cube.max.x, cube.max.y, centre.x,
                          centre.y, centre.value, out.c_str());
            ASSERT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/view3d_zbuffer.py", args));
            const std::string b = ReadAll(out);
            ASSERT_EQ(b.size(), std::size_t(n * n * 4));
            std::vector<f32> model(std::size_t(n * n));
            std::memcpy(model.data(), b.data(), b.size());
            const TReliefHeader& g = grid.header;
            // Within one grid row and column of the model (its highest and
            // lowest value there), a step of the relief beside.
            i32 compared = 0, outside = 0, ours = 0, theirs = 0;
            for (i32 r = 0; r < n; ++r)
                for (i32 c = 0; c < n; ++c) {
                    const i16 v = grid.Row(r)[c];
                    ours += v > kReliefUnset;
                    theirs += !std::isnan(model[std::size_t(r * n + c)]);
                    if (v <= kReliefUnset || r == 0 || c == 0 || r == n - 1 || c == n - 1) continue;
                    f32 lo = std::numeric_limits<f32>::infinity(), hi = -lo;
                    bool whole = true;
                    for (i32 i = -1; i <= 1; ++i)
                        for (i32 j = -1; j <= 1; ++j) {
                            const f32 m = model[std::size_t((r + i) * n + c + j)];
                            whole = whole && !std::isnan(m);
                            lo = std::min(lo, m);
                            hi = std::max(hi, m);
                        }
                    if (!whole) continue;
                    const f32 mm = g.z0 + v * g.dz;
                    ++compared;
                    outside += mm < lo - 2 * dz || mm > hi + 2 * dz;
                }
            EXPECT_GT(compared, n * n / 20) << shape.name << " " << p.code;
            EXPECT_EQ(outside, 0) << shape.name << " " << p.code << " of " << compared;
            // The same area is covered (the model's edge within a row).
            EXPECT_NEAR(f64(ours), f64(theirs), 0.06 * theirs + 2 * n) << shape.name << " " << p.code;
        }
    }
}

TEST_F(ReliefView3DModel, ShadingFacesTheLightOrTurnsAway) {
    TExtent3D cube{{1, 0, 0, -1}, {5, 4, 4, 1}};
    TReliefRaster grid;
    ASSERT_TRUE(MakeSurfaceGrid(grid, 4, cube, 0.001f));
    for (i32 r = 0; r < 4; ++r)
        for (i32 c = 0; c < 4; ++c) grid.Row(r)[c] = 1000;
    grid.Row(3)[3] = kReliefUnset;
    grid.header.zmin = kReliefUnset;
    const TReliefHeader h = grid.header;
    // The light straight above cell (0, 0) of the top row, or straight below.
    const f32 lx = h.x0, ly = h.y0 + 4 * h.dy;
    ASSERT_TRUE(ShadeSurfaceGrid(grid, lx, ly, 5000.0f));
    EXPECT_EQ(grid.Row(0)[0], 22627);
    EXPECT_EQ(grid.Row(3)[2], grid.Row(2)[2]);  // the last row repeats the one before
    EXPECT_EQ(grid.Row(1)[3], grid.Row(1)[2]);  // the last column too
    EXPECT_EQ(grid.header.zmin, -1);
    EXPECT_EQ(grid.header.zmax, 22627);
    TReliefRaster below;
    ASSERT_TRUE(MakeSurfaceGrid(below, 4, cube, 0.001f));
    for (i32 r = 0; r < 4; ++r)
        for (i32 c = 0; c < 4; ++c) below.Row(r)[c] = 1000;
    below.Row(2)[2] = kReliefUnset;
    below.header.zmin = kReliefUnset;
    ASSERT_TRUE(ShadeSurfaceGrid(below, lx, ly, -5000.0f));
    EXPECT_EQ(below.Row(0)[0], 0);
    EXPECT_EQ(below.Row(2)[2], -1);  // background stays background
}

TEST_F(ReliefView3DModel, MouseRotationAsATable) {
    struct Case {
        const char* what;
        TView3DAngles start;
        f32 dx, dy, x, y;  // centre (0, 0), R 10
        TView3DAngles want;
    };
    const Case cases[] = {
        // Near the centre a drag tilts: WIXZ by -dx 30 / R, WIYZ by -dy 30 / R.
        {"tilt", {}, 1, 0, 1, 1, {0, 0, -3}},
        {"tilt y", {}, 0, 2, 1, 1, {0, -6, 0}},
        // At the rim it turns about the view axis with the sign rule.
        {"rim right, drag up", {}, 0, 1, 10, 0, {3, 0, 0}},
        {"rim left, drag up", {}, 0, 1, -10, 0, {-3, 0, 0}},
        {"rim above, drag right", {}, 1, 0, 0, 10, {-3, 0, 0}},
        {"rim below, drag right", {}, 1, 0, 0, -10, {3, 0, 0}},
        // WIXY wraps, the tilts stop at 90.
        {"wrap", {179, 0, 0}, 0, 1, 10, 0, {-178, 0, 0}},
        {"stop", {0, 89, -89}, 5, -5, 1, 1, {0, 90, -90}},
    };
    for (const Case& c : cases) {
        TView3DAngles a = c.start;
        RotationDragStep(a, c.dx, c.dy, c.x, c.y, 0, 0, 10);
        EXPECT_NEAR(a.wixy, c.want.wixy, 1e-4f) << c.what;
        EXPECT_NEAR(a.wiyz, c.want.wiyz, 1e-4f) << c.what;
        EXPECT_NEAR(a.wixz, c.want.wixz, 1e-4f) << c.what;
    }
    EXPECT_FLOAT_EQ(WrapView3DAngle(181), -179);
    EXPECT_FLOAT_EQ(WrapView3DAngle(-181), 179);
    TView3DAngles none{1, 2, 3};
    RotationDragStep(none, 5, 5, 1, 1, 0, 0, 0);  // an empty model: nothing turns
    EXPECT_FLOAT_EQ(none.wixz, 3);
}

TEST_F(ReliefView3DModel, ViewCubeResolutionsAndTheSettingsList) {
    TExtent3D cube{};
    ViewCubeOfExtent({{1, 0, 0, 0}, {5, 2, 4, 4}}, cube);
    const f32 r = 1.02f * std::sqrt(9.0f);
    const f32 minX = cube.min.x, maxY = cube.max.y, maxZ = cube.max.value;
    EXPECT_NEAR(minX, 1 - r, 1e-5f);
    EXPECT_NEAR(maxY, 2 + r, 1e-5f);
    EXPECT_NEAR(maxZ, 2 + r, 1e-5f);
    // The empty extent of an empty model: a point, never NaN.
    TExtent3D empty;
    InitExtent3D(empty);
    ViewCubeOfExtent(empty, cube);
    const f32 pointX = cube.min.x, pointZ = cube.max.value;
    EXPECT_EQ(pointX, 0);
    EXPECT_EQ(pointZ, 0);
    for (const auto& [given, kept] : std::vector<std::pair<i16, i16>>{
             {0, 1000}, {399, 1000}, {400, 400}, {1600, 1600}, {1601, 1000}, {30000, 1000}, {-1, 1000}})
        EXPECT_EQ(CheckedView3DResolution(given), kept) << given;
    for (const auto& [res, index] : std::vector<std::pair<i16, i32>>{
             {400, 1}, {500, 1}, {501, 2}, {1000, 4}, {1101, 5}, {1300, 5}, {1600, 7}})
        EXPECT_EQ(View3DResolutionIndex(res), index) << res;
    EXPECT_EQ(View3DResolutionOfIndex(4), 1000);
    EXPECT_EQ(View3DResolutionOfIndex(7), 1600);
    EXPECT_EQ(View3DBackgroundColour(6, 0x123456), 0xFCFF71u);
    EXPECT_EQ(View3DBackgroundColour(1, 0x123456), 0x123456u);
    EXPECT_EQ(View3DBackgroundColour(42, 0), 0x128DC2u);
    // A flat model still gets a z step (one relief step of range).
    TReliefRaster grid;
    ASSERT_TRUE(MakeSurfaceGrid(grid, 400, {{1, 0, 0, 3}, {5, 10, 10, 3}}, 0.01f));
    const f32 gridDz = grid.header.dz;
    EXPECT_GT(gridDz, 0);
    EXPECT_EQ(grid.Rows(), 400);
}

TEST_F(ReliefView3DModel, HostileQuadFilesAreRasterisedWithoutHarm) {
    const ReliefSpec s{.rows = 21, .columns = 21, .dx = 1, .dy = 1, .dz = 0.01f};
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(s, Rv3Hemisphere(21, 21, 1.5f, 0.01f)));
    TReliefRaster raster;
    LoadReliefRecord("RELAR0.TMR", raster);
    TExtent3D extent{};
    ASSERT_TRUE(WriteReliefQuadFile(raster, "good.TMR", extent, kQuadFlatTolerance));
    const std::string good = ReadAll(RunPath("good.TMR"));
    ASSERT_GT(good.size(), 52u * 10);
    TExtent3D cube{};
    ViewCubeOfExtent(extent, cube);
    std::mt19937 rng(1703);
    for (int k = 0; k < 300; ++k) {
        WriteAll(RunPath("bad.TMR"), test::MutateOutsideBytes(good, rng, 13));
        TReliefRaster grid;
        ASSERT_TRUE(MakeSurfaceGrid(grid, 100, cube, 0.01f));
        EXPECT_TRUE(RasteriseQuadFile("bad.TMR", grid, extent.min, 0.3f, -0.7f, 1.1f));
        ReverseGridRows(grid);
        EXPECT_TRUE(ShadeSurfaceGrid(grid, kView3DLightX, kView3DLightY, kView3DLightZ));
        for (i32 r = 0; r < grid.Rows(); ++r)
            for (i32 c = 0; c < grid.Columns(); ++c) ASSERT_GE(grid.Row(r)[c], -1);
    }
    // A missing file rasterises nothing.
    TReliefRaster grid;
    ASSERT_TRUE(MakeSurfaceGrid(grid, 50, cube, 0.01f));
    EXPECT_TRUE(RasteriseQuadFile("none.TMR", grid, extent.min, 0, 0, 0));
    EXPECT_EQ(grid.header.zmax, kReliefUnset);
}

}  // namespace
}  // namespace quor
