// The support-point surface: on curved grids (a paraboloid, a saddle,
// waves and random heights, mirrored too) the height everywhere equals a
// numpy model of the splines and the sampled Hermite segments
// (tests/projection/oracles/support_surface.py); a tilted plane through the
// nodes is the surface everywhere inside them (both height modes, mirror
// modes), nodes keep their heights, constant grids have depth 0, the border
// completion,
// the cell-count bounds, and the grid files: written and read back whole,
// refused when cut at any byte or when any header field disagrees.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSettings.h"
#include "projection/SupportGrid.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

// Builds small grids of support heights and holds the interpolated surface, its depths and its
// file images against values known in advance. SgtLimits sets the shared LayoutLimits, SgtGrid
// lays a grid over it and completes the border, and PrepareSupportSurface runs before a height or
// depth is asked for. The file tests write one good image, then alter copies of it and check that
// each refusal carries a message number and that accepted images still agree with themselves.
constexpr f64 kSgtA = 0.3, kSgtB = -0.2, kSgtC = 5;

// The two slopes differ in size and sign, so swapped axes or a flipped sign show. Over 40 x 30 the
// lowest height is -1 at (0, 30) and the highest 17 at (40, 0).
f64 SgtPlane(f64 x, f64 y) { return kSgtA * x + kSgtB * y + kSgtC; }

// LayoutLimits is shared state, so this has to run before SgtGrid, which reads its origin and
// steps from the limits held in the grid.
void SgtLimits(f32 x0, f32 y0, f32 x1, f32 y1) {
    LayoutLimits.min.kind = 1;
    LayoutLimits.min.x = x0;
    LayoutLimits.min.y = y0;
    LayoutLimits.max.kind = 5;
    LayoutLimits.max.x = x1;
    LayoutLimits.max.y = y1;
}

// A grid of nx x ny nodes over LayoutLimits, the nodes from f, the border
// completed.
template <typename F>
TSupportSurface SgtGrid(u16 nx, u16 ny, char mirror, char mode, F f) {
    // The order matters: the node counts and the mirror go in after the initialisation and before
    // UpdateGridGeometry, which derives the steps from them, and the cells must exist before
    // heights are stored.
    TSupportSurface s;
    InitSupportGrid(s);
    s.grid.nx = nx;
    s.grid.ny = ny;
    s.grid.mirror = mirror;
    s.grid.heightMode = mode;
    UpdateGridGeometry(s.grid);
    EXPECT_TRUE(AllocSupportGrid(s));
    const f32 x0 = s.grid.limits.min.x, y0 = s.grid.limits.min.y, sx = s.grid.stepX, sy = s.grid.stepY;
    // f counts nodes from 0, the cells count them from 1, because row 0 and column 0 belong to the
    // border. With 5 x 4 nodes there are 7 x 6 cells and the nodes fill columns 1 to 5 and rows 1
    // to 4.
    for (i32 r = 0; r < ny; ++r)
        for (i32 c = 0; c < nx; ++c)
            s.heights[std::size_t(SupportCell(s.grid, c + 1, r + 1))] = f32(f(x0 + c * sx, y0 + r * sy, c, r));
    // The border is worked out from the node heights, so it can only be completed once all of them
    // are set.
    CompleteGridBorder(s);
    return s;
}

// The record is zeroed first, so the two steps are the only values in it that are not 0.
TProjectionSettings SgtSettings() {
    TProjectionSettings p{};
    SetProjectionFieldF32(p, kProjStepXAt, 1);
    SetProjectionFieldF32(p, kProjStepYAt, 1);
    return p;
}

class SupportGridTest : public test::RunDirTest {
protected:
    // The limits are set afresh before each test, since a test may leave another work area in
    // LayoutLimits, as the curved grids do.
    void SetUp() override {
        RunDirTest::SetUp();
        ResetParamsToDefaults();
        SgtLimits(0, 0, 40, 30);
    }
};

TEST_F(SupportGridTest, TiltedPlaneIsReproducedInsideTheNodes) {
    const TProjectionSettings p = SgtSettings();
    for (char mode : {'N', 'K'}) {
        SCOPED_TRACE(mode);
        TSupportSurface s = SgtGrid(5, 4, '0', mode, [](f64 x, f64 y, int, int) { return SgtPlane(x, y); });
        PrepareSupportSurface(s, false, p);
        // 40 / 4 and 30 / 3: 10 mm steps.
        const f32 sx = s.grid.stepX, sy = s.grid.stepY;
        EXPECT_FLOAT_EQ(sx, 10);
        EXPECT_FLOAT_EQ(sy, 10);
        f64 worst = 0;
        // Steps of 0.73 and 0.61 against nodes 10 apart put the samples at varying places inside
        // the cells, not just on nodes and cell edges.
        for (f64 y = 0; y <= 30; y += 0.73)
            for (f64 x = 0; x <= 40; x += 0.61)
                worst = std::max(worst, std::fabs(SupportSurfaceHeight(s, f32(x), f32(y)) - SgtPlane(x, y)));
        EXPECT_LT(worst, 1e-4);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                EXPECT_NEAR(SupportSurfaceHeight(s, f32(c * 10), f32(r * 10)), SgtPlane(c * 10, r * 10), 1e-5);
        // Depths: 'N' from the smallest node, 'K' from the largest.
        const f64 lo = SgtPlane(0, 30), hi = SgtPlane(40, 0);
        // The plane is 9 at (20, 10), so 'N' gives 9 - (-1) = 10 and 'K' gives 17 - 9 = 8.
        const f64 want = mode == 'N' ? SgtPlane(20, 10) - lo : hi - SgtPlane(20, 10);
        EXPECT_NEAR(SupportBodyDepth(s, p, 20, 10), want, 1e-4);
    }
}

std::string SgtNum(f64 v) {
    // Nine significant digits bring any single-precision value back unchanged, so the model works
    // on the same numbers as the surface.
    char b[40];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

// Curved grids, where the tangent rule shows (a plane, a constant or a
// mirror image pass with any rule that reproduces a line): the cells,
// border included, go to the numpy model, and at a spread of points over
// the work area and a little beyond it, on the nodes and a hair beside
// them, the surface gives the model's heights up to the rounding of
// single-precision arithmetic (a few 1e-6 mm on heights up to 30 mm).
TEST_F(SupportGridTest, CurvedGridsEqualTheSplineModel) {
    const TProjectionSettings p = SgtSettings();
    // The fixed seed gives the same heights on each run, so a failure can be repeated.
    std::mt19937 rng(2561);
    std::uniform_real_distribution<f64> noise(-3, 3);
    struct Case {
        const char* what;
        u16 nx, ny;
        char mirror;
        f32 x1, y1;  // the work area from (0, 0)
        std::function<f64(f64, f64, int, int)> f;
        bool randomBorder;
    };
    // The waves have 9 x 6 nodes on 55 x 18, so the steps are 55 / 8 = 6.875 and 18 / 5 = 3.6; a
    // mix-up of the two steps shows there.
    const Case cases[] = {
        {"paraboloid", 6, 5, '0', 40, 30,
         [](f64 x, f64 y, int, int) { return 0.02 * (x - 17) * (x - 17) + 0.05 * (y - 11) * (y - 11); }, false},
        {"saddle", 7, 4, '0', 40, 30, [](f64 x, f64 y, int, int) { return (x - 20) * (y - 15) / 30.0; }, false},
        {"waves on unequal steps", 9, 6, '0', 55, 18,
         [](f64 x, f64 y, int, int) { return 4 * std::sin(x / 7) * std::cos(y / 5); }, false},
        {"random nodes and border", 5, 5, '0', 40, 30, [&](f64, f64, int, int) { return noise(rng); }, true},
        {"mirrored paraboloid", 4, 5, 'X', 40, 30,
         [](f64 x, f64 y, int, int) { return 0.03 * x * x - 0.02 * (y - 9) * (y - 9); }, false},
        {"mirrored saddle", 6, 3, 'Y', 40, 30, [](f64 x, f64 y, int, int) { return (x - 14) * (y - 4) / 25.0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SgtLimits(0, 0, c.x1, c.y1);
        TSupportSurface s = SgtGrid(c.nx, c.ny, c.mirror, 'N', c.f);
        // Overwrites every cell, nodes included, so the border no longer follows from the nodes
        // and a wrong use of a border cell cannot hide behind the completion rule.
        if (c.randomBorder)
            for (f32& h : s.heights) h = f32(noise(rng));
        PrepareSupportSurface(s, false, p);
        const TSupportGrid& g = s.grid;
        // The mirror axis is the middle of the work area: x = 20 for 'X' on a width of 40, y = 15
        // for 'Y' on a height of 30. Without a mirror 0 is written to keep the field filled.
        const f64 axis = c.mirror == 'X' ? c.x1 / 2.0 : c.mirror == 'Y' ? c.y1 / 2.0 : 0.0;
        std::string grid = std::to_string(g.nx) + " " + std::to_string(g.ny) + " " + SgtNum(g.stepX) + " " +
                           SgtNum(g.stepY) + " 0 0 " + std::string(1, c.mirror) + " " + SgtNum(axis) + "\n";
        // Runs over rows and rowLength, not ny and nx, so that the border goes along: 6 x 5 nodes
        // are written as 7 lines of 8 heights.
        for (i32 j = 0; j < g.rows; ++j) {
            for (i32 i = 0; i < g.rowLength; ++i) grid += SgtNum(s.heights[std::size_t(SupportCell(g, i, j))]) + " ";
            grid += "\n";
        }
        WriteAll(RunPath("grid.txt"), grid);
        std::vector<std::pair<f32, f32>> pts;
        for (f64 y = -0.4; y <= c.y1 + 0.4; y += c.y1 / 23.0)
            for (f64 x = -0.4; x <= c.x1 + 0.4; x += c.x1 / 31.0) pts.push_back({f32(x), f32(y)});
        // The nodes, and points a hair beside them.
        for (i32 r = 0; r < g.ny; ++r)
            for (i32 k = 0; k < g.nx; ++k) {
                const f32 x = f32(k * f64(g.stepX)), y = f32(r * f64(g.stepY));
                pts.push_back({x, y});
                // The offsets land just across a cell edge in both directions. At the last column
                // without a mirror this is 40.013, at the first row -0.021, so both lie outside
                // the work area.
                pts.push_back({x + 0.013f, y - 0.021f});
            }
        std::string text;
        for (const auto& q : pts) text += SgtNum(q.first) + " " + SgtNum(q.second) + "\n";
        WriteAll(RunPath("points.txt"), text);
        const std::string cmd = test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                "/tests/projection/oracles/support_surface.py' '" + RunPath("grid.txt") + "' '" +
                                RunPath("points.txt") + "' '" + RunPath("heights.txt") + "'";
        // Stops here if the model did not run, since the heights file would then be missing or
        // stale from the case before.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(RunPath("heights.txt"));
        std::size_t n = 0;
        for (f64 want; in >> want; ++n) {
            // Guards the index: surplus numbers from the model must not read past the points.
            ASSERT_LT(n, pts.size());
            const f64 got = SupportSurfaceHeight(s, pts[n].first, pts[n].second);
            EXPECT_NEAR(got, want, 5e-5) << "at " << pts[n].first << ", " << pts[n].second;
        }
        // The loop ends at the first number that does not read, so without this count an empty or
        // short answer would pass.
        EXPECT_EQ(n, pts.size());
    }
}

TEST_F(SupportGridTest, MirrorModesAreSymmetricAndKeepThePlane) {
    const TProjectionSettings p = SgtSettings();
    TSupportSurface sx = SgtGrid(4, 3, 'X', 'N', [](f64 x, f64 y, int, int) { return SgtPlane(x, y); });
    // Under 'X' the 4 nodes cover only the left half, x = 0 to 20, so the full width has 2 * (4 -
    // 1) = 6 intervals of 40 / 6.
    EXPECT_EQ(sx.grid.intervalsX, 6);
    EXPECT_NEAR(f32(sx.grid.stepX), 40.0 / 6, 1e-5);
    PrepareSupportSurface(sx, false, p);
    for (f64 d : {0.5, 3.3, 9.9, 19.0})
        for (f64 y : {1.0, 14.2, 29.0}) {
            EXPECT_NEAR(SupportSurfaceHeight(sx, f32(20 + d), f32(y)), SupportSurfaceHeight(sx, f32(20 - d), f32(y)),
                        1e-5);
            // Only the node half follows the plane. Right of the axis the surface repeats the
            // left: at y = 1 both x = 10.1 and x = 29.9 give 7.83.
            EXPECT_NEAR(SupportSurfaceHeight(sx, f32(20 - d), f32(y)), SgtPlane(20 - d, y), 1e-4);
        }
    TSupportSurface sy = SgtGrid(4, 3, 'Y', 'K', [](f64 x, f64 y, int, int) { return SgtPlane(x, y); });
    // Three nodes down to the axis at y = 15 make 2 * (3 - 1) = 4 intervals of 7.5.
    EXPECT_EQ(sy.grid.intervalsY, 4);
    PrepareSupportSurface(sy, false, p);
    for (f64 d : {0.5, 7.0, 14.0})
        EXPECT_NEAR(SupportSurfaceHeight(sy, 12, f32(15 + d)), SupportSurfaceHeight(sy, 12, f32(15 - d)), 1e-5);
    // y = 9 is on the node side of the axis, where the plane gives 3.6 - 1.8 + 5 = 6.8.
    EXPECT_NEAR(SupportSurfaceHeight(sy, 12, 9), SgtPlane(12, 9), 1e-4);
}

TEST_F(SupportGridTest, ConstantGridsAndTwoNodeValues) {
    const TProjectionSettings p = SgtSettings();
    for (char mode : {'N', 'K'}) {
        TSupportSurface s = SgtGrid(4, 4, '0', mode, [](f64, f64, int, int) { return 2.5; });
        PrepareSupportSurface(s, false, p);
        for (f32 x : {0.0f, 13.0f, 40.0f}) {
            EXPECT_NEAR(SupportSurfaceHeight(s, x, 17), 2.5, 1e-5);
            EXPECT_NEAR(SupportBodyDepth(s, p, x, 17), 0, 1e-5);
        }
    }
    // Nodes 1 and 3: 'N' depth 0 at 1 and 2 at 3; 'K' the other way.
    for (char mode : {'N', 'K'}) {
        TSupportSurface s = SgtGrid(3, 3, '0', mode, [](f64, f64, int c, int) { return c == 0 ? 1.0 : 3.0; });
        PrepareSupportSurface(s, false, p);
        // The depths are read at nodes, x = 0 and 40 on the middle row, because the heights there
        // are known whatever the curve does between them.
        EXPECT_NEAR(SupportBodyDepth(s, p, 0, 15), mode == 'N' ? 0 : 2, 1e-5);
        EXPECT_NEAR(SupportBodyDepth(s, p, 40, 15), mode == 'N' ? 2 : 0, 1e-5);
    }
}

TEST_F(SupportGridTest, BorderCompletion) {
    TSupportSurface s = SgtGrid(3, 3, '0', 'N', [](f64, f64, int c, int) { return f64(c); });
    auto H = [&](int i, int j) { return s.heights[std::size_t(SupportCell(s.grid, i, j))]; };
    for (int j = 1; j <= 3; ++j) {
        // The border continues the line through the two nodes beside it: 2 * 0 - 1 = -1 on the
        // left, 2 * 2 - 1 = 3 on the right.
        EXPECT_FLOAT_EQ(H(0, j), -1);
        EXPECT_FLOAT_EQ(H(4, j), 3);
    }
    EXPECT_FLOAT_EQ(H(2, 0), 1);
    // A corner is the mean of its two border neighbours, here (0 + -1) / 2 = -0.5, so the edges
    // have to be complete before the corners.
    EXPECT_FLOAT_EQ(H(0, 0), (H(1, 0) + H(0, 1)) / 2);
    // The highest value covers nodes only: the border reaches 3, yet 2 is expected.
    const f32 top = s.grid.highest;
    EXPECT_FLOAT_EQ(top, 2);
    TSupportSurface flat = SgtGrid(3, 4, '0', 'N', [](f64, f64, int, int) { return 7.0; });
    for (f32 h : flat.heights) EXPECT_FLOAT_EQ(h, 7);
}

TEST_F(SupportGridTest, FilesWholeOrRefused) {
    TSupportSurface s = SgtGrid(4, 3, 'X', 'K', [](f64 x, f64 y, int, int) { return SgtPlane(x, y); });
    ASSERT_TRUE(WriteSupportGridImage(RunPath("G.SPT"), s.grid, s.heights));
    const std::string image = ReadAll(RunPath("G.SPT"));
    // A header of 46 bytes, then four bytes for each of the (4 + 2) * (3 + 2) = 30 cells, border
    // included.
    ASSERT_EQ(image.size(), 46u + 4 * 30);
    TSupportGrid g{};
    std::vector<f32> h;
    ASSERT_EQ(ReadSupportGridImage(RunPath("G.SPT"), g, h), 0);
    EXPECT_EQ(std::memcmp(&g, &s.grid, sizeof g), 0);
    EXPECT_EQ(h, s.heights);

    // Cut at every byte: refused, nothing taken.
    for (std::size_t n = 0; n < image.size(); ++n) {
        WriteAll(RunPath("C.SPT"), image.substr(0, n));
        TSupportGrid keep = g;
        std::vector<f32> kept = h;
        EXPECT_NE(ReadSupportGridImage(RunPath("C.SPT"), keep, kept), 0) << n;
        EXPECT_EQ(std::memcmp(&keep, &g, sizeof g), 0);
        EXPECT_EQ(kept, h);
    }
    // Every header field that disagrees is refused.
    struct Case {
        const char* name;
        std::size_t at;
        std::string bytes;
        i16 message;
    };
    auto u16b = [](u16 v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    auto f32b = [](f32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // The good header has count 30, row length 6, 5 rows and 6 intervals across, so 31, 7, 4 and 3
    // each contradict the node counts. The last case sets nx and ny together and expects the size
    // message, although the count no longer agrees either.
    const Case cases[] = {
        {"count", 0, u16b(31), kMsgSupportGridData},
        {"nx 1", 2, u16b(1), kMsgSupportGridData},
        {"nx 0", 2, u16b(0), kMsgSupportGridData},
        {"row length", 6, u16b(7), kMsgSupportGridData},
        {"rows", 8, u16b(4), kMsgSupportGridData},
        {"mirror", 10, "Z", kMsgSupportGridData},
        {"mode", 11, "k", kMsgSupportGridData},
        {"intervals", 12, u16b(3), kMsgSupportGridData},
        {"step NaN", 16, f32b(nan), kMsgSupportGridData},
        {"step 0", 20, f32b(0), kMsgSupportGridData},
        {"limits NaN", 29, f32b(nan), kMsgSupportGridData},
        {"limits reversed", 38, f32b(-5), kMsgSupportGridData},
        {"height NaN", 46 + 4 * 7, f32b(nan), kMsgSupportGridData},
        {"127 x 127", 2, u16b(127) + u16b(127), kMsgSupportGridSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = image;
        bad.replace(c.at, c.bytes.size(), c.bytes);
        WriteAll(RunPath("M.SPT"), bad);
        TSupportGrid keep = g;
        std::vector<f32> kept = h;
        EXPECT_EQ(ReadSupportGridImage(RunPath("M.SPT"), keep, kept), c.message);
        EXPECT_EQ(kept, h);
    }
    // 10 x 10 nodes with the heights of 4 x 3: the heights are short.
    std::string ten = image;
    ten.replace(0, 10, u16b(144) + u16b(10) + u16b(10) + u16b(12) + u16b(12));
    // The counts agree with 10 x 10 nodes: 12 * 12 = 144 cells, and under mirror 'X' 2 * 9 = 18
    // intervals across and 9 down.
    ten.replace(12, 4, u16b(18) + u16b(9));
    WriteAll(RunPath("T.SPT"), ten);
    EXPECT_EQ(ReadSupportGridImage(RunPath("T.SPT"), g, h), kMsgSupportGridData);
    EXPECT_EQ(ReadSupportGridImage(RunPath("NONE.SPT"), g, h), kMsgSupportGridNone);
}

TEST(SupportGridHeights, ClampedToTheLimits) {
    // Values beyond 1000 either way are cut to that limit and a NaN becomes 0. The result tells
    // whether anything changed, so a second call on the same heights gives false.
    std::vector<f32> h{1500, -2000, 3, std::numeric_limits<f32>::quiet_NaN()};
    EXPECT_TRUE(ClampSupportHeightValues(h));
    EXPECT_EQ(h, (std::vector<f32>{1000, -1000, 3, 0}));
    EXPECT_FALSE(ClampSupportHeightValues(h));
}

class SupportGridSizes : public test::HeadlessTest {};

TEST_F(SupportGridSizes, CellCountBounds) {
    ResetParamsToDefaults();
    SgtLimits(0, 0, 40, 30);
    TSupportSurface s;
    InitSupportGrid(s);
    s.grid.nx = s.grid.ny = 125;
    EXPECT_TRUE(AllocSupportGrid(s));
    // (125 + 2) squared is 16129 cells and is accepted; 127 nodes would need 129 squared, 16641,
    // and are refused.
    EXPECT_EQ(s.grid.count, 16129);
    EXPECT_EQ(s.heights.size(), 16129u);
    s.grid.nx = s.grid.ny = 127;
    // The key presses are queued before the call, so that Enter is already on its way when the
    // refusal is reported.
    Script("wait 200\nkey Enter\nwait 100\n");
    EXPECT_FALSE(AllocSupportGrid(s));
    test::Drain(Backend());
    // The earlier 16129 cells must be gone too: a refused size leaves an empty grid, not the old
    // one.
    EXPECT_EQ(s.grid.count, 0);
    EXPECT_TRUE(s.heights.empty());
}

TEST_F(SupportGridTest, FuzzedImagesAreTakenOnlyWhole) {
    TSupportSurface s = SgtGrid(5, 4, '0', 'N', [](f64 x, f64 y, int, int) { return SgtPlane(x, y); });
    ASSERT_TRUE(WriteSupportGridImage(RunPath("G.SPT"), s.grid, s.heights));
    const std::string image = ReadAll(RunPath("G.SPT"));
    // Cut files, 0xFF headers and count bombs: refused before anything is
    // computed from them (the sanitizer build stops at an overflow).
    for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(image, 46)) {
        SCOPED_TRACE(edge.what);
        WriteAll(RunPath("E.SPT"), edge.bytes);
        TSupportGrid g{};
        std::vector<f32> h;
        const i16 refused = ReadSupportGridImage(RunPath("E.SPT"), g, h);
        // An edge file may also be accepted, so a refusal is demanded only where the file is cut
        // or starts with 0xFF.
        if (edge.cut || edge.bytes[0] == '\xFF') { EXPECT_NE(refused, 0); }
        if (refused == 0) { EXPECT_TRUE(CheckSupportGridHeader(g, -1)); }
    }
    // A block of 4096 bytes 0xFF (nx = ny = 65535): too large, refused.
    WriteAll(RunPath("FF.SPT"), std::string(4096, '\xFF'));
    TSupportGrid ff{};
    std::vector<f32> ffHeights;
    // With the border this is 65537 squared, 4295098369 cells, which wraps to 131073 in 32 bits;
    // the size message shows that the true size was seen.
    EXPECT_EQ(ReadSupportGridImage(RunPath("FF.SPT"), ff, ffHeights), kMsgSupportGridSize);
    EXPECT_TRUE(ffHeights.empty());
    // One generator runs through all cases, so case k comes out the same only when the cases
    // before it run as well.
    std::mt19937 rng(2373);
    const TProjectionSettings p = SgtSettings();
    for (int k = 0; k < test::FuzzCases("QUOR_FUZZ_CASES", 400); ++k) {
        WriteAll(RunPath("F.SPT"), test::MutateOutsideBytes(image, rng, 4, 8));
        TSupportSurface f;
        InitSupportGrid(f);
        // A refusal is a good outcome here; the checks below are for mutated images that were
        // accepted.
        if (ReadSupportGridImage(RunPath("F.SPT"), f.grid, f.heights) != 0) continue;
        ASSERT_TRUE(CheckSupportGridHeader(f.grid, -1)) << k;
        ASSERT_EQ(f.heights.size(), f.grid.count) << k;
        // The read fills only the grid and the heights. These four arrays are brought to the same
        // length by hand, as AllocSupportGrid is not called on this path.
        for (std::vector<f32>* a : {&f.rowTx, &f.rowTz, &f.colTy, &f.colTz}) a->assign(f.heights.size(), 0.0f);
        PrepareSupportSurface(f, false, p);
        // Uses the limits from the mutated file, which may differ from LayoutLimits. The height
        // itself has no expected value; the case passes if the calculation runs through.
        const f32 x0 = f.grid.limits.min.x, y0 = f.grid.limits.min.y;
        (void)SupportSurfaceHeight(f, x0, y0);
    }
}

}  // namespace
}  // namespace quor
