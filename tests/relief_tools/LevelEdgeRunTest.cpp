// The levelling against independent models: the fixed-radius levelling
// against a normalised correlation (scipy.ndimage) for the kernel shapes
// and radii, the kernel table against the shapes it is read from, the band
// modes' regions against shapely buffers of the contours, the edge run
// against a plain loop over its window rule (square and non-square grids,
// a contour point levelled over itself only), and the stored line's ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/LevelEdgeRun.h"
#include "relief_tools/LevelToolMenu.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "support/Fixture.h"
#include "toolpath/PropertyStore.h"

namespace quor {
namespace {

// Heights are i16 steps on small grids filled by formula, so that a result can be compared point
// by point. The kernel tests use rasters in memory alone: inputs go as raw files into the run
// directory, a Python script writes its own answer to want.raw, and the two are compared with one
// step of tolerance. The region tests add a parameter block, a relief file and contour records,
// and run the same levelling through ComputeLevelLayer or LevelArea. The last test takes stored
// text lines through the property store into level parameters.
constexpr i32 kLetSide = 64;
constexpr f32 kLetDx = 0.5f;

class LevelKernels : public test::RunDirTest {
protected:
    // CamError is global and outlives a test, so it is cleared here; otherwise an error raised in
    // one test would fail the CamError checks of the next.
    void TearDown() override {
        CamError = 0;
        test::RunDirTest::TearDown();
    }
    // AllocLayerRows gets nothing but the layer, so the header must hold rows and columns before
    // the call. The fill leaves each point unset, and a test then writes just the points it wants
    // to be part of the relief.
    static void Grid(TReliefRaster& layer, i32 rows, i32 columns, f32 dy = kLetDx) {
        layer.header = TReliefHeader{};
        layer.header.kind = kReliefKindI16;
        layer.header.rows = u16(rows);
        layer.header.columns = u16(columns);
        layer.header.dx = kLetDx;
        layer.header.dy = dy;
        layer.header.dz = 0.01f;
        ASSERT_TRUE(AllocLayerRows(layer));
        FillLayer(layer, kReliefUnset);
    }
    // Heights of a bumpy relief: a slope, a ridge and a fine ripple.
    static i16 Bumpy(i32 i, i32 j) {
        // At (30, 34) this is 90 + 68 + 340.9 + 37 * 3 = 609.9, cut to 609 by the cast. On these
        // grids the sum stays near 1000 at most, far inside i16. The modulo makes neighbours jump
        // by multiples of 37, so levelling visibly changes them.
        return i16(3 * i + 2 * j + 400 * std::exp(-0.01 * (j - 30) * (j - 30)) + 37 * ((i * 7 + j * 13) % 11));
    }
    // Each part gets a leading blank, so the result can be joined straight onto the oracle's
    // command word. Quotes around paths are the caller's job.
    std::string Args(std::initializer_list<std::string> parts) {
        std::string s;
        for (const std::string& p : parts) s += " " + p;
        return s;
    }
};

TEST_F(LevelKernels, KernelTableFollowsTheShapesAndTypeThreeIsLinear) {
    // The shapes take u, the distance as a fraction of the radius. They are called for u up to 1
    // only, because the root in the gtRadius shape has no real value beyond it.
    const struct {
        TGradientType type;
        f64 (*shape)(f64 u);
    } shapes[] = {
        {gtPlanar, [](f64) { return 1.0; }},
        {gtLinear, [](f64 u) { return 1 - u; }},
        {gtRadius, [](f64 u) { return std::sqrt(1 - u * u); }},
        {gtParabola, [](f64 u) { return 1 - u * u; }},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(int(s.type));
        TLevelKernel k;
        AllocLevelKernel(k, 5.0f, kLetDx);
        ASSERT_EQ(k.n, 10);
        FillLevelKernel(k, s.type, 5.0f, kLetDx);
        for (i32 i = 0; i < k.n; ++i)
            for (i32 j = 0; j < k.n; ++j) {
                // The indices count cells away from the point. Cell (3, 4) is 5 cells off, u = 5 *
                // 0.5 / 5 = 0.5, so the linear shape wants 0.5 and the parabola 0.75. Cell (6, 8)
                // gives exactly u = 1 and still counts as inside, so the planar shape wants 1
                // there; cell (8, 8) gives 1.13 and wants 0.
                const f64 u = std::sqrt(f64(i * i + j * j)) * kLetDx / 5.0;
                // Past the radius the weight is 0.
                const f64 want = u > 1 ? 0.0 : s.shape(u);
                EXPECT_NEAR(k.At(i, j), want, 0.035) << i << " " << j;
            }
    }
    // The cubic falls from 1 at the point to 0 at the radius.
    TLevelKernel cubic;
    AllocLevelKernel(cubic, 5.0f, kLetDx);
    FillLevelKernel(cubic, gtCubic, 5.0f, kLetDx);
    EXPECT_NEAR(cubic.At(0, 0), 1.0f, 0.01f);
    EXPECT_NEAR(cubic.At(9, 0), 0.0f, 0.03f);
    // The cubic is checked without a formula: its two ends are pinned above, and here the weights
    // may stay level or fall with distance but not rise.
    for (i32 i = 1; i < cubic.n; ++i) EXPECT_LE(cubic.At(i, 0), cubic.At(i - 1, 0)) << i;
    TLevelKernel three, linear;
    AllocLevelKernel(three, 2.0f, kLetDx);
    AllocLevelKernel(linear, 2.0f, kLetDx);
    // The bare number 3 must act as a gradient type with exactly the weights of gtLinear; the
    // whole vectors are compared without tolerance.
    FillLevelKernel(three, 3, 2.0f, kLetDx);
    FillLevelKernel(linear, gtLinear, 2.0f, kLetDx);
    EXPECT_EQ(three.weights, linear.weights);
    // n = round(R / dx) within 1..1000.
    TLevelKernel tiny, huge;
    // 0.01 / 0.5 rounds to 0 and is raised to 1, so a kernel has at least its centre cell; 1000 /
    // 0.1 would be 10000 and is cut to 1000.
    AllocLevelKernel(tiny, 0.01f, kLetDx);
    AllocLevelKernel(huge, 1000.0f, 0.1f);
    EXPECT_EQ(tiny.n, 1);
    EXPECT_EQ(huge.n, 1000);
}

TEST_F(LevelKernels, LevellingIsTheNormalisedCorrelationOfTheSetPoints) {
    for (const TGradientType type : {gtPlanar, gtLinear, gtRadius, gtParabola, gtCubic})
        for (const i32 cells : {1, 3, 7}) {
            SCOPED_TRACE("type " + std::to_string(type) + " R " + std::to_string(cells) + " cells");
            TReliefRaster layer;
            Grid(layer, kLetSide, kLetSide);
            // A disc with a square hole: the window sees only set points.
            for (i32 i = 0; i < kLetSide; ++i)
                for (i32 j = 0; j < kLetSide; ++j) {
                    // The disc covers rows 5 to 55 and columns 9 to 59, so it stays clear of the
                    // grid's border, and the hole lies wholly inside it. Windows near either edge
                    // therefore mix set and unset points.
                    const bool disc = (i - 30) * (i - 30) + (j - 34) * (j - 34) < 26 * 26;
                    const bool hole = i >= 25 && i < 33 && j >= 20 && j < 26;
                    if (disc && !hole) layer.Row(i)[j] = Bumpy(i, j);
                }
            // LevelLayer overwrites the layer in place, so the oracle's input has to be copied
            // before it runs.
            const std::vector<i16> before = test::LayerValues(layer);
            TLevelKernel k;
            const f32 radius = f32(cells) * kLetDx;
            AllocLevelKernel(k, radius, kLetDx);
            FillLevelKernel(k, type, radius, kLetDx);
            // The middle radius alone runs with a factor other than 1, so each shape is checked
            // both scaled and unscaled.
            const f32 factor = cells == 3 ? 0.8f : 1.0f;
            // The single point is taken while the layer still holds its old heights. The
            // comparison after LevelLayer would expose a pass that reads neighbours it has already
            // levelled.
            const i16 single = LevelPoint(layer, k, 30, 34, factor);
            LevelLayer(layer, k, factor);
            ASSERT_EQ(CamError, 0);
            EXPECT_EQ(layer.Row(30)[34], single);
            WriteAll(RunPath("layer.raw"), test::RawI16(before));
            // The weights go out as raw 4-byte floats without a header, which is why k.n is passed
            // to the oracle as an argument of its own.
            WriteAll(RunPath("kernel.raw"),
                     std::string(reinterpret_cast<const char*>(k.weights.data()), k.weights.size() * 4));
            ASSERT_TRUE(test::RunReliefOracle(
                "../../relief_tools/oracles/gradient_models.py",
                "level" + Args({"'" + RunPath("layer.raw") + "'", "'" + RunPath("kernel.raw") + "'",
                                std::to_string(kLetSide), std::to_string(kLetSide), std::to_string(k.n),
                                std::to_string(factor), "'" + RunPath("want.raw") + "'"})));
            const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("want.raw")));
            const std::vector<i16> got = test::LayerValues(layer);
            ASSERT_EQ(want.size(), got.size());
            for (std::size_t p = 0; p < got.size(); ++p) ASSERT_NEAR(got[p], want[p], 1) << "point " << p;
        }
}

TEST_F(LevelKernels, AWindowWithoutWeightKeepsItsValue) {
    TReliefRaster layer;
    Grid(layer, 4, 4);
    layer.Row(1)[1] = 123;
    TLevelKernel k;
    AllocLevelKernel(k, 1.0f, kLetDx);  // all weights 0
    EXPECT_EQ(LevelPoint(layer, k, 1, 1, 1.0f), 123);
    // A factor of 2 would turn 123 into 246 if it were applied to a kept value; the point must
    // come through unscaled.
    LevelLayer(layer, k, 2.0f);
    EXPECT_EQ(layer.Row(1)[1], 123);
}

TEST_F(LevelKernels, EdgeRunFollowsItsWindowRuleOnSquareAndOtherGrids) {
    // With dy = 0.4 a step along a column is shorter than one along a row, so a run that measured
    // distance in cells would fail the second pass.
    for (const f32 dy : {kLetDx, 0.4f}) {
        for (const TGradientType type : {gtLinear, gtCubic}) {
            SCOPED_TRACE("dy " + std::to_string(dy) + " type " + std::to_string(type));
            TReliefRaster ramp, relief;
            Grid(ramp, 48, kLetSide, dy);
            Grid(relief, 48, kLetSide, dy);
            // With this dz a ramp height of 1000 reads as 1.0, and 500, two points inside the
            // edge, as 0.5.
            ramp.header.dz = 0.001f;
            // The ramp of a square 8..40 x 8..40: 0 on its edge, 1000 (the
            // whole radius) four points inside.
            for (i32 i = 0; i < 48; ++i)
                for (i32 j = 0; j < kLetSide; ++j) {
                    // The relief is set before the continue, so it has heights on the whole grid,
                    // while the ramp stays unset outside the square.
                    relief.Row(i)[j] = Bumpy(i, j);
                    if (i < 8 || i > 40 || j < 8 || j > 40) continue;
                    // The nearest of the four sides decides: at (20, 10) the distances are 12, 20,
                    // 2 and 30, so d = 2 and the ramp holds 500.
                    const i32 d = std::min({i - 8, 40 - i, j - 8, 40 - j});
                    ramp.Row(i)[j] = i16(std::min(d * 250, 1000));
                }
            const std::vector<i16> before = test::LayerValues(ramp);
            const f32 radius = 2.0f, factor = 1.0f;
            // The result replaces the ramp, which was therefore copied above. The relief is saved
            // for the oracle only after this call, so the comparison relies on the run leaving it
            // unchanged.
            EdgeRunLayer(ramp, relief, type, radius, factor);
            ASSERT_EQ(CamError, 0);
            // A point on the contour is levelled over itself only.
            EXPECT_EQ(ramp.Row(8)[20], relief.Row(8)[20]);
            std::vector<f32> samples(kProfileSampleCount);
            EdgeRunKernelSamples(type, samples.data());
            WriteAll(RunPath("ramp.raw"), test::RawI16(before));
            WriteAll(RunPath("relief.raw"), test::RawI16(test::LayerValues(relief)));
            // 8000 bytes are 2000 samples of 4 bytes, the range up to s[1999] that is checked
            // below.
            WriteAll(RunPath("samples.raw"), std::string(reinterpret_cast<const char*>(samples.data()), 8000));
            ASSERT_TRUE(test::RunReliefOracle(
                "../../relief_tools/oracles/gradient_models.py",
                "edgerun" + Args({"'" + RunPath("ramp.raw") + "'", "'" + RunPath("relief.raw") + "'",
                                  "'" + RunPath("samples.raw") + "'", "48", std::to_string(kLetSide),
                                  std::to_string(kLetDx), std::to_string(dy), "0.001", std::to_string(radius),
                                  std::to_string(factor), "'" + RunPath("want.raw") + "'"})));
            const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("want.raw")));
            const std::vector<i16> got = test::LayerValues(ramp);
            ASSERT_EQ(want.size(), got.size());
            for (std::size_t p = 0; p < got.size(); ++p) ASSERT_NEAR(got[p], want[p], 1) << "point " << p;
        }
    }
    // Falling shapes: 1 at the point, the linear one 0 at the far end.
    std::vector<f32> s(kProfileSampleCount);
    EdgeRunKernelSamples(gtLinear, s.data());
    EXPECT_NEAR(s[0], 1.0f, 1e-3f);
    // Index 1000 is half way along the 2000 samples, where 1 - u is 0.5; the tolerance is wider
    // than one sample step of 0.0005.
    EXPECT_NEAR(s[1000], 0.5f, 2e-3f);
    EXPECT_NEAR(s[1999], 0.0f, 1e-3f);
}

// ---- Through the working relief and the selection file ---------------------------------

class LevelRegions : public LevelKernels {
protected:
    void SetUp() override {
        LevelKernels::SetUp();
        NewParamBlock();
        DefaultAllParams();
        test::ReliefSpec spec;
        spec.rows = spec.columns = kLetSide;
        spec.dx = spec.dy = kLetDx;
        // With one height everywhere, a normalised mean gives 250 again under any kernel. The
        // region tests thus see only which points were levelled, not how.
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(kLetSide * kLetSide, 250)));
    }
};

TEST_F(LevelRegions, BandModesLevelTheShapelyBuffersAndLeaveTheContoursAsTheyWere) {
    const std::vector<TVectorRecord> square = test::Square(8, 8, 16);
    const std::string input = test::RecordBytes(square);
    // These numbers repeat kLetSide and kLetDx as text, and the 2 in the oracle call below repeats
    // p.radius. Changing one side alone would make the oracle model another grid or band.
    WriteAll(RunPath("grid.txt"), "64 64 0 0 0.5 0.5 0.01");
    WriteAll(RunPath("records.bin"), input);
    for (const TBandMode mode : {bmOffsetRight, bmContourBand, bmBandRight, bmBandLeft}) {
        SCOPED_TRACE("band mode " + std::to_string(mode));
        // The records are written anew for each mode, so a pass starts from the same contours
        // whatever the one before did to the file.
        WriteAll(RunPath("VekAR1.TMP"), input);
        TLevelParams p;
        p.band = mode;
        p.radius = 2.0f;
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        ComputeLevelLayer(p, layer, row, 1);
        ASSERT_EQ(CamError, 0);
        EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), input);
        ASSERT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/gradient_models.py",
                                          "band '" + RunPath("records.bin") + "' '" + RunPath("grid.txt") +
                                              "' 2 " + std::to_string(mode) + " '" + RunPath("want.raw") + "'"));
        const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("want.raw")));
        const std::vector<i16> got = test::LayerValues(layer);
        int inside = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            // The oracle marks a point 1 when it must be set and 2 when it is left out of the
            // comparison; at other values the layer must be unset.
            if (want[k] == 2) continue;
            ASSERT_EQ(got[k] != kReliefUnset, want[k] == 1) << "point " << k;
            // A flat relief levels to itself.
            if (want[k] == 1) {
                ASSERT_EQ(got[k], 250) << "point " << k;
            }
            inside += want[k] == 1;
        }
        // Without this count an oracle answer with no inside points would let the loop pass
        // against an empty layer.
        EXPECT_GT(inside, 100);
        FreeLayer(layer);
    }
}

TEST_F(LevelRegions, TooFewRecordsLeaveTheLayerUnsetAndARunOutOfOneHundredthIsNone) {
    // Three records are too few to enclose an area, so LevelArea must write nothing, although the
    // relief has a height everywhere.
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes({test::Rec(11, 1, 1), test::Rec(10, 9, 1), test::Rec(10, 9, 9)}));
    TLevelParams p;
    TReliefRaster layer;
    i32 row = 0;
    OpenLayer(layer, row);
    LevelArea(p, layer, row);
    for (const i16 v : test::LayerValues(layer)) ASSERT_EQ(v, kReliefUnset);
    // 0.01 levels with the fixed kernel (the inside only), 0.02 runs out
    // from the contour (the contour points keep the relief's value there).
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::Square(8, 8, 16)));
    for (const f32 runOut : {0.01f, 0.02f}) {
        p.runOut = runOut;
        // The layer is reused for both run-outs; clearing it ensures that the 250 checked below
        // comes from this pass and not from the previous one.
        FillLayer(layer, kReliefUnset);
        ComputeLevelLayer(p, layer, row, 1);
        ASSERT_EQ(CamError, 0);
        const f32 dz = layer.header.dz;
        EXPECT_EQ(dz, 0.01f);
        EXPECT_EQ(layer.Row(30)[30], 250);
    }
}

TEST_F(LevelRegions, DamagedLinesReadAsTheDefaultsAndClamps) {
    // In the third line the level 20 becomes 1, the radius 0.001 becomes 0.5 and the run-out -2
    // becomes 0, while type 1 and band 3 are in range and stay. Unreadable or empty lines give 1,
    // 0.5, 0, type 5 and band 1, and numbers beyond the seventh are ignored.
    const struct {
        const char* line;
        f32 level, radius, runOut;
        u8 type, band;
    } cases[] = {
        {"2 3 1.5 0 2 0.5 0", 2, 1.5f, 0.5f, 3, 0},
        {"0 9 0 1 2 -4 9", 1, 0.5f, 0, 5, 1},
        {"20 1 0.001 1 0 -2 3", 1, 0.5f, 0, 1, 3},
        {"x y", 1, 0.5f, 0, 5, 1},
        {"", 1, 0.5f, 0, 5, 1},
        {"2 3 1.5 0 2 0.5 0 7 7 7", 2, 1.5f, 0.5f, 3, 0},
    };
    CreatePropertyStore();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TPropertyLines lines;
        lines[0] = std::string("RSSKAL ") + c.line;
        // Each case overwrites block 1, so the line is read back through the store as a saved
        // object would be.
        ASSERT_TRUE(WritePropertyBlock(1, lines));
        TReliefToolValues v;
        ReadRSSKALObject(1, v);
        const TLevelParams p = LevelParamsOf(v);
        EXPECT_FLOAT_EQ(p.level, c.level);
        EXPECT_FLOAT_EQ(p.radius, c.radius);
        EXPECT_FLOAT_EQ(p.runOut, c.runOut);
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.band, c.band);
        EXPECT_EQ(p.frame, 0);
    }
    // The band entry: paths and points stay on 0.
    EXPECT_EQ(NextBandMode(bmPath, kContourOpen), bmPath);
    // On a closed contour the entry cycles from path to area to contour band and back to path;
    // bmBandLeft also leads back to path.
    EXPECT_EQ(NextBandMode(bmPath, kContourClosed), bmArea);
    EXPECT_EQ(NextBandMode(bmArea, kContourClosed), bmContourBand);
    EXPECT_EQ(NextBandMode(bmContourBand, kContourClosed), bmPath);
    EXPECT_EQ(NextBandMode(bmBandLeft, kContourClosed), bmPath);
}

}  // namespace
}  // namespace quor
