// The profile gradient's build against independent models: method 00
// against shapely distances (segments up to 50 records, sampled points
// above), methods 01 to 09 with the peak normalisation against a numpy
// transcription of the weight table, the interpolation step's columns, and
// the values that must never become unset or divide by zero. Also the
// stored line's and parameter record's ranges.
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
#include "relief_tools/ProfileGradient.h"
#include "relief_tools/ProfileGradientMenu.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "support/Fixture.h"
#include "toolpath/PropertyStore.h"

namespace quor {
namespace {

using test::Rec;

// Compares the gradient code with results worked out elsewhere. The first fixture fills a small
// unset layer, runs the build on contour records and a straight ramp, writes the same contours,
// profile and grid into the run directory, and lets a Python script produce the values to compare
// point by point. Direct calls of the span and height functions cover spacing, saturation and zero
// distance. The second fixture sends damaged property lines and a parameter record through the
// readers, and a last test looks at the menu's captions and icons.
constexpr i32 kPgtSide = 64;
// With a height step of 0.01 mm a stored value is a hundred times the height: 2.25 mm is stored as
// 225.
constexpr f32 kPgtDx = 0.5f, kPgtDz = 0.01f;

class ProfileGradientBuild : public test::RunDirTest {
protected:
    // LayoutLimits is global, so the old value is kept before the test's own limits, x 2 to 29 and
    // y 2 to 28, replace it. They lie inside the 32 mm layer.
    void SetUp() override {
        test::RunDirTest::SetUp();
        limits_ = LayoutLimits;
        LayoutLimits.min = {0, 2.0f, 2.0f};
        LayoutLimits.max = {0, 29.0f, 28.0f};
    }
    // Puts the shared limits back and clears the error code, so that a test that failed halfway
    // does not change the next one.
    void TearDown() override {
        LayoutLimits = limits_;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
    // A 64 x 64 layer of 0.5 mm, every point unset.
    static void Grid(TReliefRaster& layer, f32 dy = kPgtDx) {
        layer.header = TReliefHeader{};
        layer.header.kind = kReliefKindI16;
        layer.header.rows = layer.header.columns = kPgtSide;
        layer.header.dx = kPgtDx;
        layer.header.dy = dy;
        layer.header.dz = kPgtDz;
        // The allocation gets just the layer, so the header must be filled in first. ASSERT_TRUE
        // can stand only in a function returning void, which is why the layer is a reference
        // argument.
        ASSERT_TRUE(AllocLayerRows(layer));
        FillLayer(layer, kReliefUnset);
    }
    // A straight ramp: 0 at the contour, height at length.
    static TProfileCurve Ramp(f32 length, f32 height) {
        TProfileCurve c;
        // Height grows evenly with distance, which makes results easy to work out by hand: Ramp(3,
        // 2) stands at 1 mm when 1.5 mm from the contour.
        const TProfilePoint p[2] = {{10, 0.0f, 0.0f}, {10, length, height}};
        ResampleProfile(p, 2, c, 1.0f, 1.0f);
        return c;
    }
    // Hands the model the resampled curve itself, not the two ramp points, so both sides look
    // heights up in the same samples. The profile file is length, step and end height as 4-byte
    // floats, then the raw samples; the script depends on this order.
    void WriteInputs(const std::vector<TVectorRecord>& records, const TProfileCurve& c, const TReliefHeader& h) {
        WriteAll(RunPath("records.bin"), test::RecordBytes(records));
        std::string p(12, '\0');
        std::memcpy(p.data(), &c.length, 4);
        std::memcpy(p.data() + 4, &c.step, 4);
        std::memcpy(p.data() + 8, &c.endHeight, 4);
        p.append(reinterpret_cast<const char*>(c.samples), sizeof c.samples);
        WriteAll(RunPath("profile.bin"), p);
        // Nine significant digits bring a 32-bit float back exactly, so the model computes on the
        // same grid. Two integers and five such numbers fit well within 200 characters.
        char grid[200];
        std::snprintf(grid, sizeof grid, "%d %d %.9g %.9g %.9g %.9g %.9g", h.rows, h.columns, f64(h.x0), f64(h.y0),
                      f64(h.dx), f64(h.dy), f64(h.dz));
        WriteAll(RunPath("grid.txt"), grid);
    }
    // The contour records the build sees: with the frame appended.
    static std::vector<TVectorRecord> WithFrame(std::vector<TVectorRecord> records, const TReliefRaster& layer) {
        // The extent is measured before the frame is added, because the append takes it as an
        // input. The records come by value, so the caller's contours stay without a frame.
        TExtent2D e;
        RecordsExtent(records.data(), i32(records.size()), e);
        i32 n = i32(records.size());
        AppendViewFrame(records, e, layer, n, n);
        return records;
    }
    // Takes the contours by value: the build gets a list it may change, and the caller's list can
    // still be written out for the model afterwards.
    static void Build(std::vector<TVectorRecord> records, TReliefRaster& layer, const TProfileCurve& c, f32 base,
                      i32 step, TProfileMethod method, u8 frame) {
        TExtent2D e;
        RecordsExtent(records.data(), i32(records.size()), e);
        i32 row = 0;
        BuildProfileGradient(records, i32(records.size()), e, layer, row, c, base, step, method, frame);
    }

private:
    TExtent2D limits_{};
};

// Two nested squares: the ring between them is the inside.
std::vector<TVectorRecord> NestedSquares() {
    // The outer square starts at x 4 and the inner one at x 11, so the middle of that strip is 3.5
    // mm from both, beyond a 3 mm ramp.
    std::vector<TVectorRecord> r = test::Square(4, 4, 22);
    for (const TVectorRecord& q : test::Square(11, 10, 8)) r.push_back(q);
    return r;
}

// A circle of 64 segments (more than 50 records) with a square hole.
std::vector<TVectorRecord> CircleWithHole() {
    std::vector<TVectorRecord> r;
    // Running to 64 inclusive gives 65 records, the last one back on the first point, so the
    // circle is closed. Kind 11 starts the contour and kind 10 continues it.
    for (int k = 0; k <= 64; ++k) {
        const f64 a = 2 * 3.14159265358979 * k / 64;
        r.push_back(Rec(k == 0 ? 11 : 10, f32(16 + 12 * std::cos(a)), f32(15 + 12 * std::sin(a))));
    }
    for (const TVectorRecord& q : test::Square(13, 12, 5)) r.push_back(q);
    return r;
}

TEST_F(ProfileGradientBuild, NearestDistanceEqualsShapelyForSegmentsAndSampledPoints) {
    const struct {
        const char* name;
        std::vector<TVectorRecord> contours;
        u8 frame;
        int points;
        bool deep;  // points past the profile's length
    } cases[] = {
        {"nested squares", NestedSquares(), 0, 0, true},
        {"nested squares in the frame", NestedSquares(), 1, 0, true},
        {"circle with a hole (sampled)", CircleWithHole(), 0, 1, true},
        {"circle with a hole in the frame (sampled)", CircleWithHole(), 1, 1, false},
    };
    // Worked example: 1.5 mm from the nearest contour the ramp gives 1 mm, the base adds 0.25 mm,
    // and the layer should hold 125.
    const TProfileCurve ramp = Ramp(3.0f, 2.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TReliefRaster layer;
        Grid(layer);
        Build(c.contours, layer, ramp, 0.25f, 1, pmNearest, c.frame);
        ASSERT_EQ(CamError, 0);
        // The build added any frame to its own copy, so the model's contours need the frame
        // appended again here. Without it the two sides would disagree about what is inside.
        WriteInputs(c.frame ? WithFrame(c.contours, layer) : c.contours, ramp, layer.header);
        // The base 0.25 is given to the build as a number and to the script as text; the two have
        // to be changed together.
        ASSERT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/gradient_models.py",
                                          "nearest '" + RunPath("records.bin") + "' '" + RunPath("profile.bin") +
                                              "' '" + RunPath("grid.txt") + "' 0.25 " + std::to_string(c.points) +
                                              " '" + RunPath("want.raw") + "'"));
        const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("want.raw")));
        // The model writes two values for each grid point, a lower and an upper bound. The size is
        // asserted first because a short file would make the loop read past the end.
        ASSERT_EQ(want.size(), std::size_t(2 * kPgtSide * kPgtSide));
        int inside = 0, deep = 0;
        for (i32 i = 0; i < kPgtSide; ++i)
            for (i32 j = 0; j < kPgtSide; ++j) {
                // The pair of row 1, column 2 starts at 2 * (64 + 2) = 132, with its upper bound
                // at 133.
                const std::size_t k = 2 * std::size_t(i * kPgtSide + j);
                const i16 got = layer.Row(i)[j];
                ASSERT_GE(got, want[k]) << "row " << i << " column " << j;
                ASSERT_LE(got, want[k + 1]) << "row " << i << " column " << j;
                if (want[k] > kReliefUnset) ++inside;
                // Full height is (2 + 0.25) / 0.01 = 225; the limit is one less because it is
                // applied to the lower bound.
                if (want[k] >= 224) ++deep;  // end height + base: past the profile
            }
        // Guards against a comparison that passes because nearly everything is unset. The ring of
        // the nested squares covers 420 square mm, about 1680 points of 0.25 square mm.
        EXPECT_GT(inside, 300);
        // Works in both directions: a case marked as deep must reach past the ramp, and the one
        // marked false must have no such point. The count uses the model's values, not the
        // build's.
        EXPECT_EQ(deep > 0, c.deep);
    }
}

TEST_F(ProfileGradientBuild, AveragingMethodsFollowTheWeightTableAndPeakAtBasePlusEnd) {
    const TProfileCurve ramp = Ramp(6.0f, 3.0f);
    for (int m = 1; m <= 9; ++m) {
        SCOPED_TRACE("method " + std::to_string(m));
        // The table is indexed by the method number, and the check on the next line confirms that
        // the code leads back to the same number.
        const TProfileMethod code = kProfileMethods[m];
        EXPECT_EQ(ProfileMethodNumber(code), m);
        TReliefRaster layer;
        Grid(layer);
        const std::vector<TVectorRecord> square = test::Square(5, 5, 20);
        // The middle of the 20 mm square is 10 mm from its sides, well past the 6 mm ramp, so the
        // profile is used over its whole length.
        Build(square, layer, ramp, 0.5f, 1, code, 0);
        ASSERT_EQ(CamError, 0);
        WriteInputs(square, ramp, layer.header);
        ASSERT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/gradient_models.py",
                                          "average '" + RunPath("records.bin") + "' '" + RunPath("profile.bin") +
                                              "' '" + RunPath("grid.txt") + "' 0.5 " + std::to_string(m) + " '" +
                                              RunPath("want.raw") + "'"));
        const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("want.raw")));
        ASSERT_EQ(want.size(), std::size_t(kPgtSide * kPgtSide));
        i16 top = kReliefUnset;
        for (i32 i = 0; i < kPgtSide; ++i)
            for (i32 j = 0; j < kPgtSide; ++j) {
                const i16 got = layer.Row(i)[j], w = want[std::size_t(i * kPgtSide + j)];
                // Taken before the skip below, so the peak covers points that the model leaves out
                // of the comparison as well.
                top = std::max(top, got);
                // A model value of -32768 takes the point out of the comparison.
                if (w == -32768) continue;
                // One unit of tolerance is 0.01 mm, enough for the two sides to round a half
                // differently.
                ASSERT_NEAR(got, w, 1) << "row " << i << " column " << j;
            }
        // Methods 01 to 08 are normalised to round((B + E) / dz) exactly.
        if (m <= 8) {
            // Base 0.5 plus end height 3 is 3.5 mm, or 350 steps of 0.01 mm. Method 09 is held to
            // the point comparison above but not to this exact peak.
            EXPECT_EQ(top, 350);
        }
    }
}

TEST_F(ProfileGradientBuild, InterpolationStepComputesTheEndsAndEveryNthColumn) {
    TReliefRaster layer;
    Grid(layer);
    // At 1 mm spacing a column number equals its x in mm, so the span from 4 to 20 means columns 4
    // to 20.
    layer.header.dx = 1.0f;
    TGradientSource flat;  // no segments: every point past the profile
    const TProfileCurve ramp = Ramp(1.0f, 1.0f);
    FillGradientSpan(flat, ramp, layer.header, layer.Row(0), 0.0, 4.0, 20.0, 0.0f, 3);
    std::vector<int> computed;
    for (int j = 0; j < kPgtSide; ++j)
        if (layer.Row(0)[j] != kReliefUnset) computed.push_back(j);
    // Columns 4, 5 and 19, 20 are the two at each end; between them every third one is computed, 6
    // to 18. The others must still be unset after this call.
    EXPECT_EQ(computed, (std::vector<int>{4, 5, 6, 9, 12, 15, 18, 19, 20}));
    // Step 1: every column of the span.
    FillGradientSpan(flat, ramp, layer.header, layer.Row(1), 0.0, 4.0, 20.0, 0.0f, 1);
    // Both ends count: 20 - 4 + 1 = 17 columns. Row 1 is still untouched, so nothing from the
    // first call is counted.
    EXPECT_EQ(std::count_if(layer.Row(1), layer.Row(1) + kPgtSide, [](i16 v) { return v != kReliefUnset; }), 17);
}

TEST_F(ProfileGradientBuild, HeightsBeyondTheRangeSaturateAndNoPointDividesByZero) {
    // round((h + B) / dz) beyond the 16 bits: never unset, never wrapped.
    EXPECT_EQ(SaturatedLayerValue(-40000.0), -32766);
    // -32767 fits into 16 bits and is still raised to -32766, the lowest value a computed height
    // may take. NaN ends there too, although it fails every ordinary range comparison.
    EXPECT_EQ(SaturatedLayerValue(-32767.0), -32766);
    EXPECT_EQ(SaturatedLayerValue(40000.0), 32767);
    EXPECT_EQ(SaturatedLayerValue(std::nan("")), -32766);
    const TProfileCurve ramp = Ramp(2.0f, 1.0f);
    TReliefRaster layer;
    Grid(layer);
    // A base of -400 mm is -40000 steps, and the ramp's 1 mm lifts that to -39900 at most, so all
    // computed points must sit at the lower limit.
    Build(test::Square(5, 5, 20), layer, ramp, -400.0f, 1, pmNearest, 0);
    for (i32 i = 0; i < kPgtSide; ++i)
        for (i32 j = 0; j < kPgtSide; ++j) ASSERT_TRUE(layer.Row(i)[j] == kReliefUnset || layer.Row(i)[j] == -32766);
    // A grid point on a vertex (method 09) and on every sampled point: the
    // distance is 0, the profile's start.
    TGradientSource s;
    s.mode = 3;
    // The list holds x and y in turn, here the vertices (1, 1) and (3, 1). The query falls exactly
    // on the first.
    s.vertices = {1.0f, 1.0f, 3.0f, 1.0f};
    EXPECT_FLOAT_EQ(GradientHeightAt(s, ramp, 1.0, 1.0), ramp.samples[0]);
    s.mode = 2;
    s.average = 1;
    s.points = {{2.0f, 2.0f, 0.0f}};
    EXPECT_FLOAT_EQ(GradientHeightAt(s, ramp, 2.0, 2.0), ramp.samples[0]);
    // A profile of length 0 (X scale 0 never gets here, but a profile file
    // of one point does): the end height.
    TProfileCurve none;
    // With a step of 0 a distance cannot be divided into a sample position, so the end height has
    // to be returned without a lookup.
    none.step = 0;
    EXPECT_FLOAT_EQ(GradientHeightAt(s, none, 5.0, 5.0), none.endHeight);
}

// ---- The stored line and the parameter record ---------------------------------------

class ProfileGradientValues : public test::RunDirTest {
protected:
    // The parameter block must exist before the defaults are written into it. One test reads its
    // record before storing anything, and the other needs the property store to write its lines.
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        CreatePropertyStore();
    }
    // Object 1 with the property line as given.
    static void PutLine(const std::string& value) {
        TPropertyLines lines;
        lines[0] = "SPIEGF " + value;
        ASSERT_TRUE(WritePropertyBlock(1, lines));
    }
};

TEST_F(ProfileGradientValues, DamagedLinesReadAsTheDefaultsAndClamps) {
    // After the name and a first number the fields are step, base, smoothing, one more number, Z
    // scale, X scale and frame. A step of 0 or 12 falls back to 2 and a smoothing of 9 to 0,
    // whereas scales are clamped to 0.01 to 100, except that zero, even written -0, becomes 1.
    const struct {
        const char* line;
        u8 step, smoothing, frame;
        f32 base, z, x;
    } cases[] = {
        {"\"a.PLI\" 4 3 1.5 2 18 2 3 1", 3, 2, 1, 1.5f, 2, 3},
        {"\"a.PLI\" 4 3 1.5 2 18 0 0.001 1", 3, 2, 1, 1.5f, 1, 0.01f},       // 0 as 1, 0.001 as 0.01
        {"\"a.PLI\" 4 3 1.5 2 18 250 -3 0", 3, 2, 0, 1.5f, 100, 0.01f},      // 250 as 100
        {"\"a.PLI\" 4 0 -7 9 18 0 -0 7", 2, 0, 1, -7, 1, 1},                // out of every range
        {"\"a.PLI\" 4 12 x", 2, 0, 0, 0, 1, 1},                             // short and not a number
        {"\"a.PLI\" 4 3 1.5 2 18 2 3 1 99 99 99", 3, 2, 1, 1.5f, 2, 3},      // extra fields
        {"", 2, 0, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        PutLine(c.line);
        // Declared inside the loop, so a field missing from a short line cannot keep the value of
        // the previous case.
        TReliefToolValues v;
        ReadSPIEGFObject(1, v);
        const TProfileGradientParams p = ProfileGradientParamsOf(v);
        EXPECT_EQ(p.step, c.step);
        EXPECT_EQ(p.smoothing, c.smoothing);
        EXPECT_EQ(p.frame, c.frame);
        EXPECT_FLOAT_EQ(p.base, c.base);
        EXPECT_FLOAT_EQ(p.zScale, c.z);
        EXPECT_FLOAT_EQ(p.xScale, c.x);
        EXPECT_TRUE(std::isfinite(p.base));
    }
}

TEST_F(ProfileGradientValues, RecordSixtyThreeKeepsTheLastValuesAndStartsFromItsDefault) {
    TProfileGradientParams p;
    // Loaded before anything is stored, so these values are the record's defaults and not those of
    // an earlier call.
    LoadProfileGradientDefaults(p);
    EXPECT_EQ(p.mode, cmAdd);
    EXPECT_EQ(p.step, 2);
    EXPECT_EQ(p.method, pmNearest);
    EXPECT_FLOAT_EQ(p.zScale, 1.0f);
    EXPECT_FLOAT_EQ(p.xScale, 1.0f);
    p.base = 1.25f;
    p.zScale = 2.0f;
    p.xScale = 0.5f;
    p.mode = cmMax;
    p.step = 7;
    p.method = 0x42;
    p.smoothing = 3;
    p.frame = 1;
    StoreProfileGradientDefaults(p);
    // Reads the raw record as well: a store and load that both used the same wrong offset would
    // still agree with each other. The base is a float at byte 0, and the single-byte values
    // follow from byte 12.
    u8 bytes[17] = {};
    ReadParamRecord(kProfileGradientRecord, bytes, 17);
    f32 base = 0;
    std::memcpy(&base, bytes, 4);
    EXPECT_FLOAT_EQ(base, 1.25f);
    EXPECT_EQ(bytes[12], cmMax);
    EXPECT_EQ(bytes[13], 7);
    EXPECT_EQ(bytes[14], 0x42);
    EXPECT_EQ(bytes[15], 3);
    EXPECT_EQ(bytes[16], 1);
    // A fresh struct, so the values checked below must have come out of the record.
    TProfileGradientParams q;
    LoadProfileGradientDefaults(q);
    EXPECT_EQ(q.method, 0x42);
    EXPECT_FLOAT_EQ(q.xScale, 0.5f);
}

TEST(ProfileGradientMenuTexts, MethodCaptionsAndIconsOfEveryCode) {
    for (int m = 0; m <= 9; ++m)
        EXPECT_EQ(GradientMethodIcon(kProfileMethods[m]), "1_SPMETHODE0" + std::to_string(m));
    // 0x92 is not in the method table, so this covers the fallback rather than a lookup.
    EXPECT_EQ(GradientMethodIcon(0x92), "1_SPMETHODE00");  // any other code: method 00
    EXPECT_EQ(GradientMethodCaption(0), GradientMethodCaption(pmNearest));
    EXPECT_NE(GradientMethodCaption(0x52).find(" 5"), std::string::npos);
}

}  // namespace
}  // namespace quor
