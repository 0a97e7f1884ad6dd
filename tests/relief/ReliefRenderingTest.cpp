// The relief views of the working relief and the background difference:
// the combination of relief and background and the shifted copy against a
// numpy model, the lit plan view against the point-light shading of the
// same relief, the size classes of the fast render, the tilted grid's size,
// contrast and holes and its pixels against a z-buffer of the same surface,
// and the height lines on the headless screen (a plane, a cone against
// skimage's level lines, a flat relief).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/BackgroundDifference.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefHeightLinesDisplay.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefRefine.h"
#include "relief/ReliefRenderDisplay.h"
#include "relief/ReliefRendering.h"
#include "relief/ReliefSurfaceViewDisplay.h"
#include "relief/ReliefTestFiles.h"
#include "support/Headless.h"
#include "support/RecordBuilders.h"
#include "support/ViewSetup.h"

namespace quor::test {
namespace {

// Turns degrees into radians. TiltRelief takes radians, while RenderLightPoint and the surface
// settings of record 5 are given degrees.
constexpr f64 kRrtDeg = 3.14159265358979323846 / 180.0;

// Gives the tests a headless screen of 640 by 480, default parameters and a placed view. The code
// under test works on relief files found by name in the run directory, so a test puts its inputs
// there, calls one operation and then judges the output file or the pixels. Expected results come
// from the Python oracle, from the lower-level relief calls or from a formula in the test itself.
class ReliefRendering : public HeadlessTest {
protected:
    ReliefRendering() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        LoadTestPalette();
        PlaceView(kView640);
        // Fills the screen with a known value, so the tests can tell what was drawn by counting
        // the pixels that still hold it.
        ClearScreen(kBackPixel);
        CurrentReliefFile = "RELAR0.TMR";
        CamError = 0;
        ReliefIoState = 0;
    }
    void TearDown() override {
        // These are globals that outlive the fixture; an error left by one test would otherwise be
        // seen by the next.
        CamError = 0;
        ReliefIoState = 0;
        HeadlessTest::TearDown();
    }
    void Put(const std::string& name, const ReliefSpec& s, const std::vector<i16>& h) {
        WriteAll(RunPath(name), ReliefFileBytes(s, h));
    }
    bool Oracle(const std::string& args) { return RunReliefOracle("relief_views.py", args); }
    // The oracle takes its arguments as one string, so each path is quoted to stay a single
    // argument.
    std::string Q(const std::string& name) { return "'" + RunPath(name) + "'"; }
    // 1 where the view raster shows a height line.
    std::vector<u8> LineMask(u32 line, i32& w, i32& h) {
        // The raster lies two pixels inside the view's frame, so pixel (0, 0) of the mask is
        // (ViewLeft + 2, ViewTop + 2) on the screen. The size goes back to the caller, who needs
        // it to index the row-major mask.
        w = ViewRight - ViewLeft - 4;
        h = ViewBottom - ViewTop - 4;
        std::vector<u8> m(static_cast<std::size_t>(w * h));
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x) m[std::size_t(y * w + x)] = Pixel(ViewLeft + 2 + x, ViewTop + 2 + y) == line;
        return m;
    }
    // Finds the screen value of a palette index by drawing one pixel with it in the corner and
    // reading that back. It clears the whole screen afterwards, so it has to be called before the
    // drawing that a test wants to look at.
    u32 IndexPixel(u8 index) {
        const u8 px[1] = {index};
        DrawGreyImage(0, 0, TGreyImage{1, 1, px});
        const u32 p = Pixel(0, 0);
        ClearScreen(kBackPixel);
        return p;
    }
};

// Height a at the first cell, plus b for each column and c for each row. RrtRamp(5, 6, 1, 1, 10)
// starts its rows at 1, 11, 21, 31 and 41 and ends at 1 + 5 + 40 = 46. The sum is narrowed to 16
// bits, so the arguments must keep it in that range.
std::vector<i16> RrtRamp(i32 rows, i32 columns, i32 a, i32 b, i32 c) {
    std::vector<i16> h(std::size_t(rows * columns));
    for (i32 r = 0; r < rows; ++r)
        for (i32 k = 0; k < columns; ++k) h[std::size_t(r * columns + k)] = i16(a + b * k + c * r);
    return h;
}

// ---- Background difference ----------------------------------------------------------

TEST_F(ReliefRendering, CombineWithBackgroundMatchesTheModel) {
    const i16 u = kReliefUnset;
    // a with ha is the working relief, b with hb the background. The limits can be followed by
    // hand: 20000 + 20000 = 40000 does not fit 16 bits and becomes 32767, 16370 + 16370 = 32740 is
    // kept, and -16000 - 20000 = -36000 is held at -32766, so that it is not taken for an unset
    // cell.
    struct Case {
        const char* name;
        ReliefSpec a, b;
        std::vector<i16> ha, hb;
        int op;
        bool runs;
    } cases[] = {
        {"identical relief and background: all zero", {.rows = 2, .columns = 3, .zmax = 60},
         {.rows = 2, .columns = 3, .zmax = 60}, {10, 20, 30, 40, 50, 60}, {10, 20, 30, 40, 50, 60}, 0, true},
        {"a sum above the raw range is 32767, one at 32740 stays", {.rows = 1, .columns = 3, .zmax = 20000},
         {.rows = 1, .columns = 3, .zmax = 20000}, {20000, 16370, 5}, {20000, 16370, 5}, 1, true},
        {"a difference below the set range stays set at -32766", {.rows = 1, .columns = 2, .zmax = 20000},
         {.rows = 1, .columns = 2, .zmax = 20000}, {-16000, 0}, {20000, 32767}, 0, true},
        {"unset in either file gives unset", {.rows = 1, .columns = 4, .zmin = -5, .zmax = 9},
         {.rows = 1, .columns = 4, .zmax = 9}, {u, 5, -32768, 9}, {3, u, 4, 9}, 2, true},
        {"a relief of 100..200 keeps 100..200 as its range", {.rows = 1, .columns = 3, .zmin = 100, .zmax = 200},
         {.rows = 1, .columns = 3}, {100, 150, 200}, {0, 0, 0}, 0, true},
        {"other steps and z0: heights in mm, rounded half to even",
         {.rows = 2, .columns = 3, .zmax = 300, .dz = 0.02f, .z0 = 1.5f},
         {.rows = 2, .columns = 3, .zmax = 500, .dx = 3, .dz = 0.01f, .z0 = -0.25f}, {0, 1, 100, 250, 300, -7},
         {5, 1, 500, 3, 2, 11}, 2, true},
        {"x0 differing by 0.001 mm: nothing changes", {.rows = 1, .columns = 2, .zmax = 5},
         {.rows = 1, .columns = 2, .zmax = 5, .x0 = 0.001f}, {1, 5}, {1, 1}, 0, false},
        {"other columns: nothing changes", {.rows = 2, .columns = 2, .zmax = 5}, {.rows = 1, .columns = 4, .zmax = 5},
         {1, 2, 3, 5}, {1, 1, 1, 1}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("RELAR0.TMR", c.a, c.ha);
        Put(kReliefBackgroundFile, c.b, c.hb);
        // The combination writes its result over the working relief, so the oracle needs this copy
        // as its input. For a refused case the same copy proves that no byte changed.
        WriteAll(RunPath("before.TMR"), ReadAll(RunPath("RELAR0.TMR")));
        EXPECT_EQ(CombineWithBackground(kReliefBackgroundFile, TBackgroundOp(c.op)), c.runs);
        if (c.runs)
            EXPECT_TRUE(Oracle("combine " + Q("before.TMR") + " " + Q(kReliefBackgroundFile) + " " +
                               std::to_string(c.op) + " " + Q("RELAR0.TMR")));
        else
            EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), ReadAll(RunPath("before.TMR")));
        EXPECT_EQ(ReadAll(RunPath(std::string(sys::BesideName("RELAR0.TMR")))), "") << "scratch left";
    }
    // A damaged background changes nothing.
    Put("RELAR0.TMR", {.rows = 2, .columns = 2, .zmax = 5}, {1, 2, 3, 5});
    std::string bg = ReliefFileBytes({.rows = 2, .columns = 2, .zmax = 5}, {1, 2, 3, 5});
    // Removes the last sample, so the file is one cell shorter than its header announces.
    bg.resize(bg.size() - 2);
    WriteAll(RunPath(kReliefBackgroundFile), bg);
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    EXPECT_FALSE(CombineWithBackground(kReliefBackgroundFile, TBackgroundOp::Difference));
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
}

TEST_F(ReliefRendering, ShiftReliefCopyMovesRowsUpAndColumnsRight) {
    Put("RELAR0.TMR", {.rows = 5, .columns = 6, .zmax = 60}, RrtRamp(5, 6, 1, 1, 10));
    ASSERT_TRUE(ShiftReliefCopy(CurrentReliefFile, kReliefBackgroundFile, 2, 2));
    EXPECT_TRUE(Oracle("shift " + Q("RELAR0.TMR") + " " + Q(kReliefBackgroundFile) + " 2 2"));
    // A larger random relief and another shift.
    std::vector<i16> h(37 * 23);
    // The values run from -1500 to 1500 as the header says. All 851 cells differ, because 3001 is
    // prime and larger than the number of cells, so a cell copied to the wrong place shows up.
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16((k * 7919) % 3001 - 1500);
    Put("RELAR0.TMR", {.rows = 37, .columns = 23, .zmin = -1500, .zmax = 1500}, h);
    // Unequal shifts would reveal rows and columns being exchanged, which the shift of 2 and 2
    // above cannot do.
    ASSERT_TRUE(ShiftReliefCopy(CurrentReliefFile, kReliefBackgroundFile, 5, 3));
    EXPECT_TRUE(Oracle("shift " + Q("RELAR0.TMR") + " " + Q(kReliefBackgroundFile) + " 5 3"));
    // A relief smaller than the shift, a zero shift and a damaged source
    // leave the background as it was.
    const std::string kept = ReadAll(RunPath(kReliefBackgroundFile));
    // With two rows, a shift by two leaves no row to copy.
    Put("RELAR0.TMR", {.rows = 2, .columns = 6, .zmax = 5}, RrtRamp(2, 6, 0, 1, 0));
    EXPECT_FALSE(ShiftReliefCopy(CurrentReliefFile, kReliefBackgroundFile, 2, 2));
    EXPECT_FALSE(ShiftReliefCopy(CurrentReliefFile, kReliefBackgroundFile, 0, 0));
    std::string cut = ReliefFileBytes({.rows = 5, .columns = 6, .zmax = 5}, RrtRamp(5, 6, 0, 1, 0));
    // Ten bytes are five samples, so the last row is incomplete.
    cut.resize(cut.size() - 10);
    WriteAll(RunPath("RELAR0.TMR"), cut);
    EXPECT_FALSE(ShiftReliefCopy(CurrentReliefFile, kReliefBackgroundFile, 2, 2));
    EXPECT_EQ(ReadAll(RunPath(kReliefBackgroundFile)), kept);
}

// ---- The lit view ------------------------------------------------------------------

TEST_F(ReliefRendering, ThePlanViewIsThePointLightShadingOfTheSameRelief) {
    std::vector<i16> h(30 * 40);
    for (i32 r = 0; r < 30; ++r)
        for (i32 c = 0; c < 40; ++c) h[std::size_t(r * 40 + c)] = i16(std::lround(800 * std::sin(c / 6.0) * std::cos(r / 5.0)));
    Put(kWorkReliefBakFile, {.rows = 30, .columns = 40, .zmin = -800, .zmax = 800, .dx = 0.5f, .dy = 0.5f}, h);
    const std::string relief = ReadAll(RunPath(kWorkReliefBakFile));
    const TVectorRecord light = RenderLightPoint(30, -30, 9999);
    // What the plan view must be: the relief (smoothed when asked) shaded
    // by the same light, written whole.
    const auto litOf = [&](u8 kernel) {
        TReliefRaster r;
        ReadReliefRecord(kWorkReliefBakFile, r);
        if (kernel) SmoothRaster(r, kernel);
        ShadeReliefPointLight(r, light);
        WriteReliefRecord(r, "expect.TMR", false);
        return ReadAll(RunPath("expect.TMR"));
    };
    // Smoothing 3 goes with no kernel, 2 with kernel 5 and 1 with kernel 7. The expected file does
    // not depend on contrast or detail: both view angles are zero here, and 40 columns are too few
    // for the fast render to reduce.
    struct Case {
        u8 contrast, detail, smoothing, kernel;
    } cases[] = {{2, 2, 3, 0}, {4, 2, 3, 0}, {1, 1, 3, 0}, {2, 2, 2, 5}, {2, 1, 1, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.contrast) + " " + std::to_string(c.detail) + " " + std::to_string(c.smoothing));
        RenderReliefView(c.contrast, c.detail, c.smoothing, 0, 0, light, -1);
        EXPECT_EQ(CamError, 0);
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), litOf(c.kernel));
        EXPECT_EQ(ReadAll(RunPath(kWorkReliefBakFile)), relief);
    }
    // A missing relief: CamError 1 and nothing written.
    std::remove(RunPath(kWorkReliefBakFile).c_str());
    // The content is a marker: if the failed render wrote anything to the output, it would be
    // gone.
    WriteAll(RunPath("RELAR0.TMR"), "x");
    RenderReliefView(2, 2, 3, 0, 0, light, -1);
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), "x");
}

TEST_F(ReliefRendering, TheFastRenderReducesLargeReliefsByTheirSizeClass) {
    // The fast render divides the columns by the size class and drops the remainder: 2800 / 3
    // gives 933, 2801 / 4 gives 700. The pairs 1499 and 1500, 2100 and 2101, 2800 and 2801 sit on
    // both sides of each change of class.
    struct Case {
        i32 columns, sizeClass, renderedColumns;
    } cases[] = {{1499, 1, 1499}, {1500, 2, 750}, {2100, 2, 1050}, {2101, 3, 700}, {2800, 3, 933}, {2801, 4, 700}};
    const TVectorRecord light = RenderLightPoint(30, -30, 9999);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        // The rows stay at 8, so the class here follows from the columns alone. The heights reach
        // 9 * 7 = 63, below the zmax of 99.
        Put(kWorkReliefBakFile, {.rows = 8, .columns = c.columns, .zmax = 99}, RrtRamp(8, c.columns, 0, 0, 9));
        EXPECT_EQ(ReliefSizeClass(kWorkReliefBakFile), c.sizeClass);
        RenderReliefView(2, 1, 3, 0, 0, light, -1);
        ASSERT_EQ(CamError, 0);
        TReliefHeader h{};
        ASSERT_TRUE(ReadReliefHeaderFile("RELAR0.TMR", h));
        EXPECT_EQ(i32(h.columns), c.renderedColumns);
        // The fine detail lights the relief at full size.
        RenderReliefView(2, 2, 3, 0, 0, light, -1);
        ASSERT_TRUE(ReadReliefHeaderFile("RELAR0.TMR", h));
        EXPECT_EQ(i32(h.columns), c.columns);
    }
    // A relief that does not exist has class 0, which no real relief in the table above gets.
    EXPECT_EQ(ReliefSizeClass("NOSUCH.TMR"), 0);
}

// The milling simulation's light option: the milled relief (moved to the
// backup) lit from the simulation's light and drawn.
TEST_F(ReliefRendering, TheSimulationsLightOptionRendersTheMilledRelief) {
    std::vector<i16> h(40 * 50);
    // A groove along the rows: -300 at column 25, which is the header's zmin, rising to 0 towards
    // both edges.
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16(-std::lround(300 * std::exp(-std::pow((i32(k % 50) - 25) / 6.0, 2))));
    Put(kWorkReliefBakFile, {.rows = 40, .columns = 50, .zmin = -300, .zmax = 0, .dx = 0.5f, .dy = 0.5f}, h);
    TReliefRaster r;
    ReadReliefRecord(kWorkReliefBakFile, r);
    // The expected light is put together by hand from the same three numbers that
    // RenderSimulationLight is given below. Both files must then agree byte for byte.
    TVectorRecord light{};
    light.kind = 12;
    light.x = -5000;
    light.y = 5000;
    light.value = 6000;
    ShadeReliefPointLight(r, light);
    WriteReliefRecord(r, "expect.TMR", false);
    ClearScreen(kBackPixel);
    ASSERT_TRUE(RenderSimulationLight(-5000, 5000, 6000));
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), ReadAll(RunPath("expect.TMR")));
    Backend().DumpPng(RunPath("simulation-light.png"));
    // The count covers the view including its frame, so a smaller number of untouched pixels means
    // that something was drawn.
    EXPECT_LT(CountPixels(kBackPixel, ViewLeft, ViewTop, ViewRight, ViewBottom),
              (ViewRight - ViewLeft + 1) * (ViewBottom - ViewTop + 1));
    // Nothing to render: false.
    std::remove(RunPath(kWorkReliefBakFile).c_str());
    EXPECT_FALSE(RenderSimulationLight(-5000, 5000, 6000));
}

// ---- The tilted grid ------------------------------------------------------------------

TReliefRaster RrtRasterOf(const ReliefSpec& s, const std::vector<i16>& h) {
    // Makes in memory the raster that ReliefFileBytes would describe as a file, but leaves z0 and
    // the name at their defaults. If the rows cannot be allocated, it returns the filled header
    // without any heights.
    TReliefRaster r;
    r.header.kind = kReliefKindI16;
    r.header.rows = u16(s.rows);
    r.header.columns = u16(s.columns);
    r.header.zmin = s.zmin;
    r.header.zmax = s.zmax;
    r.header.dx = s.dx;
    r.header.dy = s.dy;
    r.header.dz = s.dz;
    r.header.x0 = s.x0;
    r.header.y0 = s.y0;
    if (!AllocLayerRows(r)) return r;
    for (i32 i = 0; i < s.rows; ++i)
        for (i32 k = 0; k < s.columns; ++k) r.Row(i)[k] = h[std::size_t(i * s.columns + k)];
    return r;
}

TEST_F(ReliefRendering, TheTiltedGridHasItsMinimumSizeContrastAndHeader) {
    const ReliefSpec s{.rows = 3, .columns = 3, .zmax = 100, .dx = 1, .dy = 1, .dz = 0.01f, .x0 = 7, .y0 = 9};
    const std::vector<i16> h{0, 50, 100, 10, 60, 90, 20, 30, 40};
    // Holds dz from the run with contrast 1. That run comes first for each detail, and the run
    // with contrast 4 is compared with it, so the order of the two contrasts matters.
    f32 dzAt1 = 0;
    for (const u8 detail : {u8(1), u8(2)}) {
        for (const f32 contrast : {1.0f, 4.0f}) {
            // TiltRelief replaces the raster it is given, so each combination starts from a new
            // one.
            TReliefRaster r = RrtRasterOf(s, h);
            ASSERT_TRUE(TiltRelief(r, detail, contrast, 30 * kRrtDeg, -30 * kRrtDeg));
            // Detail 1 asks for at least 500 rows and columns, detail 2 for 1000. The rows may
            // exceed this by no more than two, so 1000 to 1002 is accepted for detail 2.
            EXPECT_GE(r.Columns(), 500 * detail);
            EXPECT_GE(r.Rows(), 500 * detail);
            EXPECT_LE(r.Rows(), 500 * detail + 2);
            const TReliefHeader t = r.header;
            EXPECT_EQ(t.name.Str(), kTiltedReliefName);
            EXPECT_EQ(t.zmin, 0);
            EXPECT_EQ(t.zmax, kTiltedHeightTop);
            EXPECT_EQ(f32(t.x0), 0.0f);
            EXPECT_EQ(f32(t.z0), 0.0f);
            if (contrast == 1.0f) dzAt1 = t.dz;
            else EXPECT_FLOAT_EQ(f32(t.dz), 4 * dzAt1);
            i32 painted = 0, top = 0;
            for (i32 i = 0; i < r.Rows(); ++i)
                for (i32 k = 0; k < r.Columns(); ++k) {
                    // A cell of 0 was not reached by the surface, so counting the others tells how
                    // much was painted.
                    painted += r.Row(i)[k] != 0;
                    top = std::max<i32>(top, r.Row(i)[k]);
                }
            EXPECT_GT(painted, 1000);
            EXPECT_LE(top, kTiltedHeightTop);
        }
    }
    // Empty: CamError 1.
    TReliefRaster empty;
    EXPECT_FALSE(TiltRelief(empty, 1, 1, 0.5, 0.5));
    EXPECT_EQ(CamError, 1);
}

TEST_F(ReliefRendering, TiltedStripsWithAnUnsetCornerStayEmpty) {
    // Left half at 100, right half unset; seen from straight above.
    const i32 rows = 20, columns = 20;
    std::vector<i16> h(std::size_t(rows * columns), 100);
    for (i32 i = 0; i < rows; ++i)
        for (i32 k = 10; k < columns; ++k) h[std::size_t(i * columns + k)] = kReliefUnset;
    // A set height of 100 is the middle of the range 0 to 200. Column 9 is the last set one, so
    // the cells between columns 9 and 10 have unset corners and must not be painted.
    TReliefRaster r = RrtRasterOf({.rows = rows, .columns = columns, .zmin = 0, .zmax = 200}, h);
    ASSERT_TRUE(TiltRelief(r, 1, 1, 0, 1e-9));
    const i32 tr = r.Rows(), tc = r.Columns();
    // The set part covers the left half less the margin; the right stays 0.
    i32 leftPainted = 0, rightPainted = 0;
    for (i32 i = 0; i < tr; ++i)
        for (i32 k = 0; k < tc; ++k) {
            const i16 v = r.Row(i)[k];
            // A third value would mean that an unset height had been blended into the surface.
            EXPECT_TRUE(v == 0 || v == 16000) << i << "," << k << " " << v;
            if (v == 0) continue;
            if (k < tc / 2) ++leftPainted;
            else ++rightPainted;
        }
    // A quarter of the whole grid is about half of its left side, which leaves room for the empty
    // margin.
    EXPECT_GT(leftPainted, tr * tc / 4);
    EXPECT_EQ(rightPainted, 0);
}

TEST_F(ReliefRendering, AnOversizedTiltedGridIsMadeCoarser) {
    // Turned by 45 degrees a narrow step of 0.001 mm would need 141000
    // columns.
    TReliefRaster r = RrtRasterOf({.rows = 2, .columns = 2, .zmax = 10, .dx = 0.001f, .dy = 100}, {0, 10, 5, 0});
    // Turned by 45 degrees, the side of 100 mm spreads over about 70.7 mm of width. The lower
    // bound of 60000 columns shows that the step is widened just enough to fit, and not that the
    // grid falls back to a small size.
    ASSERT_TRUE(TiltRelief(r, 1, 1, 10 * kRrtDeg, 45 * kRrtDeg));
    EXPECT_LE(r.Columns(), 65534);
    EXPECT_GE(r.Columns(), 60000);
    EXPECT_LE(r.Rows(), 65535);
    EXPECT_TRUE(ReliefRasterFits(r.header));
}

TEST_F(ReliefRendering, TheTiltedGridMatchesAZBufferOfTheSameSurface) {
    struct Case {
        const char* name;
        f64 tilt, turn;
        bool dome;
    } cases[] = {{"hemisphere 30/-30", 30, -30, true}, {"hemisphere 60/0", 60, 0, true},
                 {"step 45/0", 45, 0, false}, {"step 30/-30", 30, -30, false}};
    // An odd size puts a grid point at the centre (20, 20). The dome is 100 * sqrt(400) = 2000
    // high there and reaches 0 at 20 cells from it; the corners have a squared distance of 800, so
    // max keeps the root from going negative. The step rises from 0 to 1500 at column 20.
    const i32 n = 41;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<i16> h(std::size_t(n * n));
        for (i32 i = 0; i < n; ++i)
            for (i32 k = 0; k < n; ++k) {
                const f64 d2 = (i - 20.0) * (i - 20.0) + (k - 20.0) * (k - 20.0);
                h[std::size_t(i * n + k)] =
                    c.dome ? i16(std::lround(100 * std::sqrt(std::max(0.0, 400 - d2)))) : i16(k >= 20 ? 1500 : 0);
            }
        const ReliefSpec s{.rows = n, .columns = n, .zmax = i16(c.dome ? 2000 : 1500), .dx = 0.5f, .dy = 0.5f};
        // The oracle reads the surface from this file, while TiltRelief gets the same heights in
        // memory.
        Put("source.TMR", s, h);
        TReliefRaster r = RrtRasterOf(s, h);
        ASSERT_TRUE(TiltRelief(r, 1, 1, c.tilt * kRrtDeg, c.turn * kRrtDeg));
        WriteReliefRecord(r, "tilted.TMR", false);
        // The angles are passed in radians, as text with six decimals: 30 degrees becomes
        // 0.523599.
        EXPECT_TRUE(Oracle("zbuffer " + Q("source.TMR") + " " + Q("tilted.TMR") + " " + std::to_string(c.tilt * kRrtDeg) +
                           " " + std::to_string(c.turn * kRrtDeg)));
    }
}

// ---- The path preview -------------------------------------------------------------------

TEST_F(ReliefRendering, ThePathPreviewPutsTheUsersReliefAndBackupBack) {
    // The services and the layout limits are globals that the fixture does not restore; the end of
    // this test does. The checks in between are EXPECT and not ASSERT, since an early return would
    // leave the changed values to later tests.
    const TReliefViewServices kept = ReliefViewServices;
    ReliefViewServices.viewTransform = [](TReliefViewTransform& t) {
        t.originX = ViewOriginX;
        t.originY = ViewOriginY;
        t.scaleX = ViewScaleX;
        t.scaleY = ViewScaleY;
        t.left = ViewLeft;
        t.top = ViewTop;
        t.right = ViewRight;
        t.bottom = ViewBottom;
        t.maxX = ViewMaxX;
        t.maxY = ViewMaxY;
    };
    const TExtent2D layout = LayoutLimits;
    // The limits span 30 by 20 and contain the cut from (5, 10) to (25, 10).
    LayoutLimits.min = {1, 0, 0};
    LayoutLimits.max = {5, 30, 20};
    // A ball cutter of radius 2 along a line, depth 1.
    const std::vector<TVectorRecord> path = {R(150, 2, 0, 0), R(151, 2, 0, 0), R(155, 0, 0, 1), R(156, 2, 1, 5),
                                             R(157, 20000, 0, 1), R(11, 5, 10, 1), R(12, 5, 10, -1),
                                             R(12, 25, 10, -1)};
    // The records are written as raw memory of 13 bytes each, which relies on TVectorRecord being
    // packed to exactly that size.
    WriteAll(RunPath("PATH.TMP"), std::string(reinterpret_cast<const char*>(path.data()), path.size() * 13));
    // The relief and the backup differ in size, name and heights, so putting one back in the place
    // of the other would be noticed.
    const std::string mine = ReliefFileBytes({.rows = 3, .columns = 4, .zmax = 12, .name = "MINE"}, RrtRamp(3, 4, 1, 1, 4));
    const std::string myBackup = ReliefFileBytes({.rows = 2, .columns = 2, .zmax = 3, .name = "OLD"}, {0, 1, 2, 3});
    // The preview must also leave the user's render settings alone, so record 5 is kept here and
    // compared after each run.
    std::vector<u8> record(static_cast<std::size_t>(kRenderRecordBytes));
    ReadParamRecord(kRenderRecord, record.data(), kRenderRecordBytes);
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "whole");
        WriteAll(RunPath("RELAR0.TMR"), mine);
        WriteAll(RunPath(kWorkReliefBakFile), myBackup);
        ClearScreen(kBackPixel);
        // Reports Esc at every poll, so the preview is cancelled at the first chance and still has
        // to put both files back.
        if (esc) KernelSignals.escPressed = [] { return true; };
        ShowPathAsRelief(RunPath("PATH.TMP"), true, 0.0f);
        // Takes the Esc answer away again before the next steps. CamError is cleared rather than
        // checked, so this test makes no demand on its value after a preview.
        KernelSignals = TKernelSignals{};
        CamError = 0;
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), mine);
        EXPECT_EQ(ReadAll(RunPath(kWorkReliefBakFile)), myBackup);
        // The parked copy of the user's backup must not stay behind after either run.
        EXPECT_FALSE(Exists(RunPath(kPreviewParkedBak)));
        std::vector<u8> after(static_cast<std::size_t>(kRenderRecordBytes));
        ReadParamRecord(kRenderRecord, after.data(), kRenderRecordBytes);
        EXPECT_EQ(after, record);
        if (!esc) {
            Backend().DumpPng(RunPath("path-preview.png"));
            // Fewer than half of the inner pixels may be untouched, so a few stray marks would not
            // pass as a preview.
            EXPECT_LT(CountPixels(kBackPixel, ViewLeft + 2, ViewTop + 2, ViewRight - 2, ViewBottom - 2),
                      (ViewRight - ViewLeft - 4) * (ViewBottom - ViewTop - 4) / 2);
        }
    }
    // A file without tool headers: nothing at all.
    WriteAll(RunPath("PLAIN.TMP"), std::string(reinterpret_cast<const char*>(path.data() + 5), 3 * 13));
    ShowPathAsRelief(RunPath("PLAIN.TMP"), true, 0.0f);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), mine);
    LayoutLimits = layout;
    ReliefViewServices = kept;
}

// ---- Height lines ----------------------------------------------------------------------

TEST_F(ReliefRendering, HeightLinesOfAPlaneAConeAndAFlatRelief) {
    // Both values are found first, because IndexPixel clears the screen.
    const u32 line = IndexPixel(kHeightLineGrey), back = IndexPixel(kViewRasterBackground);
    ASSERT_NE(line, back);
    // A plane rising along x: vertical lines at the band borders.
    const i32 rows = 50, columns = 201;
    // Ten units per column over 201 columns gives 0 to 2000, exactly the range in the header.
    Put("RELAR0.TMR", {.rows = rows, .columns = columns, .zmax = 2000}, RrtRamp(rows, columns, 0, 10, 0));
    DrawReliefHeightLines();
    Backend().DumpPng(RunPath("height-lines-plane.png"));
    i32 w = 0, hgt = 0;
    std::vector<u8> m = LineMask(line, w, hgt);
    // Pixels per grid step when the relief is fitted into the raster with equal scales; the
    // smaller ratio decides.
    const f64 s = std::min(f64(w) / columns, f64(hgt) / rows);
    const i32 y = i32(rows * s / 2);
    std::vector<i32> xs;
    for (i32 x = 0; x < w; ++x)
        if (m[std::size_t(y * w + x)]) xs.push_back(x);
    // Border b lies between the last column of band b - 1 and the first of
    // band b (band = the height in fiftieths of the range, rounded half to
    // even).
    ASSERT_EQ(xs.size(), 50u);
    // The band of column c is c * 10 * 50 / 2000 = c / 4, rounded. For border 1, column 2 gives
    // 0.5, which rounds to the even 0, and column 3 gives 0.75, which rounds to 1, so c is 3 and
    // the line is wanted at 2.5 * s. For border 2, column 6 gives 1.5 and rounds to 2, so the line
    // is wanted at 5.5 * s.
    for (i32 b = 1; b <= 50; ++b) {
        i32 c = 0;
        while (std::nearbyint(c * 10 * 50 / 2000.0) < b) ++c;
        const f64 want = (c - 0.5) * s;
        // The ASSERT on 50 lines above keeps this index within the list; xs is in rising order, as
        // the scan went from left to right.
        EXPECT_NEAR(xs[std::size_t(b - 1)], want, 1.5) << b;
        // Straight down the whole relief.
        for (i32 yy = 1; yy + 1 < i32(rows * s) - 1; yy += 7)
            EXPECT_TRUE(m[std::size_t(yy * w + xs[std::size_t(b - 1)])]) << b << " at row " << yy;
    }
    EXPECT_EQ(Pixel(ViewLeft + 2 + w - 1, ViewTop + 2 + hgt - 1), back);

    // A cone: rings along skimage's level lines, within the grid step (a
    // border is drawn between two grid points, or at the screen row of the
    // upper one).
    const i32 n = 201;
    // The tip is 3000 at (100, 100) and the height falls by 30 per cell, so it reaches 0 at 100
    // cells. Further out, towards the corners, max holds it at 0.
    std::vector<i16> cone(std::size_t(n * n));
    for (i32 i = 0; i < n; ++i)
        for (i32 k = 0; k < n; ++k)
            cone[std::size_t(i * n + k)] =
                i16(std::max(0L, std::lround(3000 - 30 * std::hypot(i - 100.0, k - 100.0))));
    Put("RELAR0.TMR", {.rows = n, .columns = n, .zmax = 3000}, cone);
    DrawReliefHeightLines();
    Backend().DumpPng(RunPath("height-lines-cone.png"));
    m = LineMask(line, w, hgt);
    // The mask is written as bare bytes of 0 and 1 without a header, so its width, height and
    // scale travel on the oracle's command line.
    WriteAll(RunPath("mask.raw"), std::string(m.begin(), m.end()));
    const f64 sc = std::min(f64(w) / n, f64(hgt) / n);
    EXPECT_TRUE(Oracle("contours " + Q("RELAR0.TMR") + " " + Q("mask.raw") + " " + std::to_string(w) + " " +
                       std::to_string(hgt) + " " + std::to_string(sc)));

    // A flat relief: the view background only.
    ClearScreen(kBackPixel);
    Put("RELAR0.TMR", {.rows = 4, .columns = 4, .zmin = 5, .zmax = 5}, std::vector<i16>(16, 5));
    // With zmin equal to zmax there is no range to divide into bands. Neither the line colour nor
    // the raster background may appear, so not even an empty raster is drawn.
    DrawReliefHeightLines();
    EXPECT_EQ(CountPixels(line, ViewLeft, ViewTop, ViewRight, ViewBottom), 0);
    EXPECT_EQ(CountPixels(back, ViewLeft, ViewTop, ViewRight, ViewBottom), 0);
}

// ---- Surface views ------------------------------------------------------------------------

// Record 5's surface settings.
void RrtSetSurface(f32 tilt, f32 turn, i16 mode) {
    // Reads the whole record, changes three fields and writes it back, so the other settings keep
    // their values. The fields are copied bytewise because their offsets need not be aligned.
    std::vector<u8> r(static_cast<std::size_t>(kRenderRecordBytes));
    ReadParamRecord(kRenderRecord, r.data(), kRenderRecordBytes);
    std::memcpy(r.data() + kSurfaceTiltByte, &tilt, 4);
    std::memcpy(r.data() + kSurfaceTurnByte, &turn, 4);
    std::memcpy(r.data() + kSurfaceModeByte, &mode, 2);
    WriteParamRecord(kRenderRecord, r.data(), kRenderRecordBytes);
}

TEST_F(ReliefRendering, SurfaceViewCornersLandWhereTheProjectionPutsThem) {
    const u32 line = IndexPixel(0), backPixel = IndexPixel(kViewRasterBackground);
    ASSERT_NE(line, backPixel);
    const i32 n = 11;
    struct Case {
        const char* name;
        f32 tilt, turn;
        bool stepped;
    } cases[] = {{"flat 30/0", 30, 0, false}, {"flat 45/30", 45, 30, false}, {"stepped 30/-20", 30, -20, true},
                 {"stepped 60/40", 60, 40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<i16> h(std::size_t(n * n), 0);
        // Columns 5 to 10 are raised by 500 units, which the formula below counts as 5 mm.
        if (c.stepped)
            for (i32 i = 0; i < n; ++i)
                for (i32 k = 5; k < n; ++k) h[std::size_t(i * n + k)] = 500;
        Put("RELAR0.TMR", {.rows = n, .columns = n, .zmax = i16(c.stepped ? 500 : 0), .dx = 2, .dy = 2, .x0 = 3, .y0 = 4}, h);
        // Drawing fits the view to the projected relief, so each case starts again from the same
        // placement.
        PlaceView(kView640);
        ClearScreen(kBackPixel);
        RrtSetSurface(c.tilt, c.turn, kSurfaceModeLines);
        // Set to 0 first, so that the 2 found after drawing must come from this call.
        ViewProjectionState = 0;
        DrawReliefSurfaceView(true);
        EXPECT_EQ(ViewProjectionState, 2);
        // The corners of rows 0 and n - 1 (file order, row j at (n - 1 - j)
        // steps above the bottom): turned about the centre of the extent,
        // tilted, then through the fitted view.
        const f64 T = c.tilt * kRrtDeg, Rt = c.turn * kRrtDeg, cx = (n - 1) * 2 / 2.0, cy = (n - 1) * 2 / 2.0;
        const i32 rh = ViewBottom - ViewTop - 4;
        for (const i32 j : {0, n - 1})
            for (const i32 col : {0, n - 1}) {
                const f64 x = col * 2.0, y = (n - 1 - j) * 2.0, z = h[std::size_t(j * n + col)] * 0.01;
                const f64 u = cx + (x - cx) * std::cos(Rt) - (y - cy) * std::sin(Rt);
                const f64 yt = cy + (x - cx) * std::sin(Rt) + (y - cy) * std::cos(Rt);
                const f64 v = yt * std::cos(T) + z * std::sin(T);
                const i32 px = ViewLeft + 2 + i32(std::lround((u - ViewOriginX) * ViewScaleX));
                // Screen rows grow downwards and v grows upwards, so the distance is taken from
                // the bottom of the raster. ViewOriginX and the other view values are read after
                // drawing, when they hold the fitted view.
                const i32 py = ViewTop + 2 + rh - i32(std::lround((v - ViewOriginY) * ViewScaleY));
                // Looks at a square of three by three pixels, which allows for one pixel of
                // rounding in either direction.
                EXPECT_GT(CountPixels(line, px - 1, py - 1, px + 1, py + 1), 0) << j << "," << col << " at " << px << "," << py;
            }
        Backend().DumpPng(RunPath(std::string("surface-") + (c.stepped ? "stepped-" : "flat-") +
                                  std::to_string(i32(c.tilt)) + ".png"));
    }
    // Each mode draws: quads, lines, points, coloured triangles.
    for (i16 mode = kSurfaceModeQuads; mode <= kSurfaceModeColour; ++mode) {
        SCOPED_TRACE(mode);
        PlaceView(kView640);
        ClearScreen(kBackPixel);
        RrtSetSurface(30, -30, mode);
        DrawReliefSurfaceView(true);
        Backend().DumpPng(RunPath("surface-mode-" + std::to_string(mode) + ".png"));
        const i32 back = CountPixels(backPixel, ViewLeft + 2, ViewTop + 2, ViewRight - 3, ViewBottom - 3);
        // Some raster background has to remain and at least 100 pixels must be covered; an empty
        // view and a completely filled one both fail.
        EXPECT_GT(back, 0);
        EXPECT_LT(back, (ViewRight - ViewLeft - 4) * (ViewBottom - ViewTop - 4) - 100);
    }
}

TEST_F(ReliefRendering, SurfaceViewCommandDrawsAfterTheDialogsOk) {
    Put("RELAR0.TMR", {.rows = 5, .columns = 6, .zmax = 60}, RrtRamp(5, 6, 1, 1, 10));
    RrtSetSurface(30, 30, kSurfaceModeColour);
    // The rotation dialog's OK button (the dialog is centred on the screen).
    const i32 cx = (ScreenWidth + 1) / 2, cy = (ScreenHeight + 1) / 2;
    const i32 right = (cx - 169) / 8 * 8 + 338, top = cy - 125;
    const std::string at = std::to_string(right - 123 + 30) + " " + std::to_string(top + 40 + 140);
    // The input is queued before the command starts, because the command does not return until its
    // dialog has been answered.
    Script("wait 200\nmove " + at + "\nwait 50\nclick left " + at + "\nwait 100\n");
    ViewProjectionState = 0;
    ReliefSurfaceViewCommand();
    // Uses up what is left of the script before the results are looked at.
    Drain(Backend());
    EXPECT_EQ(ViewProjectionState, 2);
    Backend().DumpPng(RunPath("surface-command.png"));
    std::vector<u8> r(static_cast<std::size_t>(kRenderRecordBytes));
    ReadParamRecord(kRenderRecord, r.data(), kRenderRecordBytes);
    i16 firstView = 0, mode = 0;
    std::memcpy(&firstView, r.data() + kSurfaceFirstViewByte, 2);
    std::memcpy(&mode, r.data() + kSurfaceModeByte, 2);
    // The command must have written the first-view mark to the record and kept the mode that was
    // set before the dialog.
    EXPECT_EQ(firstView, 1);
    EXPECT_EQ(mode, kSurfaceModeColour);
}

// The processor time of this thread: "at once" is judged by the work done,
// not by the wall clock, which a loaded machine stretches.
f64 RrtThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return f64(t.tv_sec) + f64(t.tv_nsec) * 1e-9;
}

TEST_F(ReliefRendering, SurfaceViewSeenFromTheSideOrThroughATinyRectangleFinishesAtOnce) {
    const i32 n = 201;
    std::vector<i16> h(std::size_t(n * n));
    // A jagged surface of 200 by 200 cells, with heights from 0 to 999 that jump from column to
    // column.
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16((k * 37) % 1000);
    Put("RELAR0.TMR", {.rows = n, .columns = n, .zmax = 999, .dx = 0.5f, .dy = 0.5f}, h);
    for (i16 mode = kSurfaceModeQuads; mode <= kSurfaceModeColour; ++mode) {
        SCOPED_TRACE(mode);
        // T = 90 degrees: cos T = 0.
        PlaceView(kView640);
        // With the cosine at zero the depth of the relief drops out of the projection, and the
        // height on the screen comes from z alone.
        RrtSetSurface(90, 30, mode);
        f64 t0 = RrtThreadSeconds();
        DrawReliefSurfaceView(true);
        EXPECT_LT(RrtThreadSeconds() - t0, 1.0);
        // A rectangle of 1 mm (4 pixels) in the middle of the relief.
        PlaceView(kView640);
        RrtSetSurface(30, 30, mode);
        // The two clicks, four pixels apart, mark opposite corners of the rectangle. They are
        // queued beforehand, since the call with false waits for the user to point at it.
        Script("move 300 240\npolls 5\nclick left 300 240\npolls 5\nmove 302 242\npolls 5\nmove 304 244\npolls 5\nclick left 304 244\npolls 5\n");
        // The clock is started again, so the drawing from the side does not count towards this
        // limit; the draining of the script does.
        t0 = RrtThreadSeconds();
        DrawReliefSurfaceView(false);
        Drain(Backend());
        EXPECT_LT(RrtThreadSeconds() - t0, 1.0);
        EXPECT_EQ(ViewProjectionState, 2);
    }
}

}  // namespace
}  // namespace quor::test
