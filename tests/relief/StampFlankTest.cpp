// The stamp flank's depth curve and the stamp depths against independent
// readings in tests/relief/oracles/stamp_oracle.py: the curve of a 45-degree
// flank with a V tool and of a quarter-circle flank with a ball tool against
// the upper envelope of the profile buffered by the corner radius (shapely),
// the rising and falling first position, the cut at x = 0 with the
// interpolated height; the profile check's results on damaged profiles; the
// stamp settings refused outside their limits; the depths of letter
// contours against the distance to the contour lines (shapely), runs of
// equal depth reduced to their ends, the weighted depth, corrections that
// change nothing, and the refusals that write nothing; the fuzz test of the
// profile check with the depth curve and of the file conversion.
// QUOR_STAMP_FUZZ_CASES sets the number of fuzz cases (default 200).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/view/View.h"
#include "toolpath/ToolTable.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/FlankProfileEditor.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfilePaths.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/StampDepthCommands.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "support/ViewSetup.h"

namespace quor {
namespace {

using SfRecs = std::vector<TVectorRecord>;

std::string SfBytes(const SfRecs& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

SfRecs SfPolyline(const std::vector<std::pair<f32, f32>>& pts) {
    SfRecs r;
    for (const auto& [x, y] : pts) r.push_back(MakeRecord(r.empty() ? 11 : 10, x, y));
    return r;
}

// A closed contour through the points.
void SfClosed(SfRecs& r, const std::vector<std::pair<f32, f32>>& pts) {
    for (std::size_t k = 0; k <= pts.size(); ++k) {
        const auto& [x, y] = pts[k % pts.size()];
        r.push_back(MakeRecord(k == 0 ? 11 : 10, x, y));
    }
}

// Two letters as contours: an L and an O (a ring of two circles).
SfRecs SfLetters() {
    SfRecs r;
    SfClosed(r, {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 10}, {0, 10}});
    std::vector<std::pair<f32, f32>> outer, inner;
    for (int k = 0; k < 48; ++k) {
        const f64 a = 2 * 3.14159265358979 * k / 48;
        outer.emplace_back(f32(13 + 5 * std::cos(a)), f32(5 + 5 * std::sin(a)));
        inner.emplace_back(f32(13 + 3 * std::cos(-a)), f32(5 + 3 * std::sin(-a)));
    }
    SfClosed(r, outer);
    SfClosed(r, inner);
    return r;
}

class StampFlank : public test::HeadlessTest {
protected:
    StampFlank() : HeadlessTest(800, 600) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        test::OpenMainWindow();
        test::LoadTestPalette();
        test::PlaceView({20, 40, 780, 580, 190.0f, 135.0f, 100.0f, 75.0f});
    }
    void TearDown() override {
        CamError = 0;
        ReliefIoState = 0;
        HeadlessTest::TearDown();
    }
    SfRecs Records(const std::string& name) {
        const std::string b = ReadAll(RunPath(name));
        SfRecs r(b.size() / sizeof(TVectorRecord));
        if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * sizeof(TVectorRecord));
        return r;
    }
    std::pair<int, double> Oracle(const std::string& args) {
        EXPECT_TRUE(test::RunReliefOracle("stamp_oracle.py", args + " '" + RunPath("oracle.txt") + "'"));
        int count = 0;
        double worst = 1e9;
        EXPECT_EQ(std::sscanf(ReadAll(RunPath("oracle.txt")).c_str(), "%d %lf", &count, &worst), 2);
        return {count, worst};
    }
    std::string Q(const std::string& name) { return "'" + RunPath(name) + "'"; }
    // The editor's computation without its window: the tool-centre path of
    // SPVERL.TMP and the depth curve.
    i16 Curve(f32 radius, f32 step, i32 type) {
        i16 result = 0;
        TExtent2D extent;
        f32 startX = 0;
        CheckFlankProfile(result, extent, startX);
        if (result != kFlankGood) return result;
        FlankToToolPath(kFlankProfileFile, kFlankCentreFile, FlankTypeWidens(type) ? 1 : 0, radius);
        SfRecs path = Records(kFlankCentreFile);
        return BuildStampDepthCurve(path, ProfileFileRises(kFlankProfileFile), step, radius, extent.max.y, type);
    }
    // A depth curve falling linearly from 0 at the edge to depth at width.
    void LinearCurve(f32 width, f32 depth) {
        SfRecs c = {MakeRecord(11, 0, 0)};
        for (int k = 1; k <= 20; ++k) c.push_back(MakeRecord(10, width * f32(k) / 20, depth * f32(k) / 20));
        WriteAll(RunPath(kStampDepthCurveFile), SfBytes(c));
    }
};

TEST_F(StampFlank, DepthCurvesFollowTheBufferedProfileWithinTheStep) {
    struct Case {
        const char* what;
        std::vector<std::pair<f32, f32>> profile;
        f32 radius, step;
    };
    std::vector<std::pair<f32, f32>> quarter;
    for (int k = 0; k <= 32; ++k) {
        const f64 a = 1.5707963 * k / 32;
        quarter.emplace_back(f32(5 - 5 * std::cos(a)), f32(5 * std::sin(a)));
    }
    const Case cases[] = {
        {"45-degree flank, V tool", {{0, 0}, {5, 5}}, 0.05f, 0.1f},
        {"quarter-circle flank, ball tool", quarter, 1.0f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(RunPath(kFlankProfileFile), SfBytes(SfPolyline(c.profile)));
        ASSERT_EQ(Curve(c.radius, c.step, 0), kFlankGood);
        const SfRecs curve = Records(kStampDepthCurveFile);
        ASSERT_GT(curve.size(), 10u);
        EXPECT_EQ(curve[0].kind, 11);
        const auto [count, worst] = Oracle("envelope " + Q(kFlankProfileFile) + " " + Q(kStampDepthCurveFile) + " " +
                                           std::to_string(c.radius) + " " + std::to_string(c.step));
        EXPECT_EQ(count, i32(curve.size()) - 1);
        EXPECT_LE(worst, 0.0);
        // Positions one step apart along the path.
        for (std::size_t k = 2; k < curve.size(); ++k) {
            const f64 d = std::hypot(f64(curve[k].x) - curve[k - 1].x, f64(curve[k].y) - curve[k - 1].y);
            EXPECT_LE(d, c.step + 1e-4);
        }
    }
}

TEST_F(StampFlank, FirstPositionAndTheCutAtTheEdge) {
    // Rising profile: the first position at the path's start; falling
    // (never above its start): one step further.
    SfRecs path = SfPolyline({{0, 1}, {10, 1}});
    ASSERT_EQ(BuildStampDepthCurve(path, true, 0.5f, 1.0f, 4.0f, 0), kFlankGood);
    SfRecs curve = Records(kStampDepthCurveFile);
    ASSERT_GE(curve.size(), 3u);
    EXPECT_FLOAT_EQ(+curve[1].x, 0.0f);
    EXPECT_FLOAT_EQ(+curve[1].y, 4.0f);  // (4 + 1) - 1
    EXPECT_NEAR(+curve[2].x, 0.5f, 1e-4);
    path = SfPolyline({{0, 1}, {10, 1}});
    ASSERT_EQ(BuildStampDepthCurve(path, false, 0.5f, 1.0f, 4.0f, 0), kFlankGood);
    curve = Records(kStampDepthCurveFile);
    EXPECT_NEAR(+curve[1].x, 0.5f, 1e-4);
    EXPECT_EQ(curve.size(), 21u);  // a move and 0.5 .. 10
    // Type 3: the path reaching into negative x is cut at x = 0 with the
    // height interpolated on the line to the first point at x >= 0.
    for (i32 type : {3, 7}) {
        path = SfPolyline({{-2, 1}, {-1, 2}, {1, 4}, {3, 5}});
        ASSERT_EQ(BuildStampDepthCurve(path, true, 0.5f, 1.0f, 6.0f, type), kFlankGood);
        curve = Records(kStampDepthCurveFile);
        EXPECT_FLOAT_EQ(+curve[1].x, 0.0f);
        EXPECT_NEAR(+curve[1].y, 7.0f - 3.0f, 1e-5);
    }
    // With nothing at x >= 0 there is nothing to cut from: result 27 and
    // no curve is written.
    WriteAll(RunPath(kStampDepthCurveFile), "old");
    path = SfPolyline({{-3, 1}, {-1, 2}});
    EXPECT_EQ(BuildStampDepthCurve(path, true, 0.5f, 1.0f, 6.0f, 3), kFlankBadZero);
    EXPECT_EQ(ReadAll(RunPath(kStampDepthCurveFile)), "old");
    // A 100 mm path at step 0.01 has 10000 positions: all are written.
    path = SfPolyline({{0, 0}, {100, 0}});
    ASSERT_EQ(BuildStampDepthCurve(path, true, 0.01f, 0.0f, 0.0f, 0), kFlankGood);
    const std::size_t written = Records(kStampDepthCurveFile).size();
    EXPECT_GE(written, 10001u);
    // A step of 0 or no number would place positions without end: refused.
    for (f32 step : {0.0f, std::numeric_limits<f32>::quiet_NaN(), -1.0f, 100.0f}) {
        path = SfPolyline({{0, 0}, {1, 0}});
        EXPECT_EQ(BuildStampDepthCurve(path, true, step, 0.0f, 0.0f, 0), kFlankNoProfile);
        EXPECT_EQ(ReadAll(RunPath(kStampDepthCurveFile)).size(), written * 13u);
    }
}

TEST_F(StampFlank, DamagedProfilesGiveTheirCheckResult) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    SfRecs many = SfPolyline({{0, 0}});
    for (int k = 1; k < 5200; ++k) many.push_back(MakeRecord(10, f32(k) * 0.001f, 0));
    struct Case {
        const char* what;
        std::string bytes;
        i16 result;
    };
    const std::string good = SfBytes(SfPolyline({{0, 0}, {1, 1}, {2, 1}}));
    const Case cases[] = {
        {"no file content", "", kFlankNoProfile},
        {"a move alone", SfBytes(SfPolyline({{0, 0}})), kFlankNoProfile},
        {"length not a multiple of 13", good.substr(0, 20), kFlankNoProfile},
        {"a point left of the start", SfBytes(SfPolyline({{0, 0}, {1, 1}, {-0.5f, 2}})), kFlankLeftOfStart},
        {"a point that is no number", SfBytes(SfPolyline({{0, 0}, {nan, 1}})), kFlankLeftOfStart},
        {"a second contour", good + SfBytes(SfPolyline({{3, 0}, {4, 1}})), kFlankSecondContour},
        {"a cut record at the end", good + "\x0a\x01", kFlankGood},
        {"5200 records", SfBytes(many), kFlankGood},
    };
    test::BoxRecorder boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        WriteAll(RunPath(kFlankProfileFile), c.bytes);
        i16 result = -1;
        TExtent2D extent;
        f32 startX = 0;
        CheckFlankProfile(result, extent, startX);
        EXPECT_EQ(result, c.result);
        // 5000 records or more: message 27, the first 5000 count.
        EXPECT_EQ(boxes.Boxes().size(), std::string(c.what) == "5200 records" ? 1u : 0u);
        if (result == kFlankGood) {
            EXPECT_LE(+extent.max.x, 4.999f + 0.001f);
        }
    }
    // A profile not starting at (0, 0) stops the preview with result 27 and
    // computes nothing.
    WriteAll(RunPath(kFlankProfileFile), SfBytes(SfPolyline({{2, 0}, {3, 1}})));
    WriteAll(RunPath(kStampDepthCurveFile), "old");
    TToolRecord tool{};
    tool.FrK = 0.5f;
    TStampSettings s{};
    s.step = 0.1f;
    f32 width = 0;
    boxes.Clear();
    EXPECT_EQ(DrawFlankPreview(tool, s, {300, 100, 560, 260}, {300, 270, 560, 330}, width), kFlankBadZero);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(ReadAll(RunPath(kStampDepthCurveFile)), "old");
}

TEST_F(StampFlank, StampSettingsOutsideTheirLimitsAreRefused) {
    TPathParams record{};
    TStampSettings s{};
    s.step = 0.25f;
    s.toolNumber = 7;
    s.profileType = 3;
    s.value = 2.5f;
    s.correction[0] = 3;
    s.correction[5] = 100;
    PutStampSettings(record, s);
    f32 step = 0;
    std::memcpy(&step, reinterpret_cast<const u8*>(&record) + 30, 4);
    EXPECT_EQ(step, 0.25f);
    EXPECT_EQ(reinterpret_cast<const u8*>(&record)[46], 3);
    EXPECT_EQ(reinterpret_cast<const u8*>(&record)[51], 100);
    EXPECT_EQ(+StampSettingsOf(record).toolNumber, 7);
    EXPECT_EQ(StampSettingsRefusal(s), 0);
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    for (f32 bad : {0.0f, 0.0099f, 100.0f, nan, std::numeric_limits<f32>::infinity()}) {
        TStampSettings b = s;
        b.step = bad;
        EXPECT_EQ(StampSettingsRefusal(b), kMsgStampStepRefused) << bad;
    }
    for (i32 bad : {-1, 200, 1 << 30}) {
        TStampSettings b = s;
        b.toolNumber = bad;
        EXPECT_EQ(StampSettingsRefusal(b), kMsgStampToolRefused) << bad;
    }
    // The conversion refuses such settings before it writes anything.
    TStampSettings b = s;
    b.step = 0;
    PutStampSettings(record, b);
    WriteParamRecord(kPathParamsRecord, &record, i32(sizeof record));
    WriteAll(RunPath("OUT.TMP"), "");
    test::BoxRecorder boxes;
    StampConversion("OUT.TMP");
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(ReadAll(RunPath("OUT.TMP")), "");
}

TEST_F(StampFlank, LetterDepthsFollowTheDistanceToTheContours) {
    WriteAll(RunPath("LETTERS.TMP"), SfBytes(SfLetters()));
    LinearCurve(1.5f, 1.0f);
    WriteAll(RunPath("OUT.TMP"), "");
    StampDepthFromFile("LETTERS.TMP", "", "OUT.TMP", 0.5f);
    EXPECT_EQ(CamError, 0);
    const SfRecs out = Records("OUT.TMP");
    ASSERT_GT(out.size(), 100u);
    const auto [count, worst] =
        Oracle("depths " + Q("LETTERS.TMP") + " " + Q("OUT.TMP") + " " + Q(kStampDepthCurveFile) + " 0.5");
    EXPECT_GT(count, 100);
    EXPECT_LE(worst, 0.0);
    Backend().DumpPng(RunPath("stamp-depths.png"));
    // Given a path file, the output is appended after what it held.
    const std::size_t before = out.size();
    WriteAll(RunPath("LINE.TMP"), SfBytes(SfPolyline({{0.5f, 5}, {1.5f, 5}})));
    StampDepthFromFile("LETTERS.TMP", "LINE.TMP", "OUT.TMP", 0.1f);
    const SfRecs more = Records("OUT.TMP");
    ASSERT_GT(more.size(), before + 2);
    EXPECT_EQ(SfBytes(SfRecs(more.begin(), more.begin() + std::ptrdiff_t(before))), SfBytes(out));
    EXPECT_EQ(more[before].kind, 11);
}

TEST_F(StampFlank, RunsOfEqualDepthKeepTheirEnds) {
    // A 40 x 20 box, a curve 2 mm long: the middle of a line through it is
    // farther than the curve from every edge and has the end height.
    SfRecs box;
    SfClosed(box, {{0, 0}, {40, 0}, {40, 20}, {0, 20}});
    WriteAll(RunPath("BOX.TMP"), SfBytes(box));
    LinearCurve(2.0f, 1.0f);
    WriteAll(RunPath("LINE.TMP"), SfBytes(SfPolyline({{1, 10}, {39, 10}})));
    WriteAll(RunPath("OUT.TMP"), "");
    StampDepthFromFile("BOX.TMP", "LINE.TMP", "OUT.TMP", 0.2f);
    const SfRecs out = Records("OUT.TMP");
    std::vector<std::size_t> atEnd;
    for (std::size_t k = 0; k < out.size(); ++k)
        if (out[k].kind == 12 && out[k].value > 0.998f) atEnd.push_back(k);
    ASSERT_EQ(atEnd.size(), 2u);
    EXPECT_EQ(atEnd[1], atEnd[0] + 1);
    EXPECT_NEAR(+out[atEnd[0]].x, 2.0f, 0.25f);
    EXPECT_NEAR(+out[atEnd[1]].x, 38.0f, 0.25f);
    // Near the ends the depth falls towards the edge, one point per change.
    EXPECT_LT(+out[1].value, 0.6f);
}

TEST_F(StampFlank, WeightedDepthsAndCorrectionsThatChangeNothing) {
    LinearCurve(2.0f, 1.0f);
    TProfileCurve curve;
    LoadProfileSamples(kStampDepthCurveFile, curve, 1, 1);
    TStampWindow window;
    window.points = {{0, 0, 0.5f}};
    // Weight 0.5 at distance d: half the depth at 2d plus half of E.
    for (f64 d : {0.1, 0.4, 0.9}) {
        const f32 want = f32(0.5 * StampCurveDepth(curve, 2 * d) + 0.5 * curve.endHeight);
        EXPECT_NEAR(WeightedDepthAtPoint(d, 0, window, curve), want, 1e-6) << d;
    }
    EXPECT_FLOAT_EQ(WeightedDepthAtPoint(1.5, 0, window, curve), curve.endHeight);
    // Percentage 0 adds no correction points; a curve ending at 0 gives
    // weight 1 instead of dividing by zero.
    WriteAll(RunPath("L1.TMP"), SfBytes(SfPolyline({{0, 1}, {5, 1}})));
    std::vector<TPathPoint> contour = {{0, 0, 1}, {1, 0, 1}};
    CorrectionPointsFromFile("L1.TMP", contour, 2, curve, 1, 0, 0.5f);
    EXPECT_EQ(contour.size(), 2u);
    TProfileCurve flat = curve;
    flat.endHeight = 0;
    std::fill(std::begin(flat.samples), std::end(flat.samples), 0.0f);
    CorrectionPointsFromFile("L1.TMP", contour, 2, flat, 2, 50, 0.5f);
    ASSERT_GT(contour.size(), 2u);
    for (std::size_t k = 2; k < contour.size(); ++k) EXPECT_EQ(contour[k].weight, 1.0f);
    // The stamp conversion: pair 1 at 0 %, mode 3 on pair 2 and an unset
    // pair 3 give the output of no corrections at all.
    SfRecs box;
    SfClosed(box, {{0, 0}, {8, 0}, {8, 4}, {0, 4}});
    WriteAll(RunPath("Layer0.TMP"), SfBytes(box));
    WriteAll(RunPath("Layer1.TMP"), SfBytes(SfPolyline({{1, 1}, {7, 1}})));
    WriteAll(RunPath("Layer2.TMP"), SfBytes(SfPolyline({{1, 2}, {7, 2}})));
    auto convert = [&](std::array<u8, 6> corrections) {
        TPathParams record{};
        ReadParamRecord(kPathParamsRecord, &record, i32(sizeof record));
        TStampSettings s = StampSettingsOf(record);
        s.step = 0.5f;
        s.toolNumber = 1;
        std::memcpy(s.correction, corrections.data(), 6);
        PutStampSettings(record, s);
        WriteParamRecord(kPathParamsRecord, &record, i32(sizeof record));
        WriteAll(RunPath("OUT.TMP"), "");
        StampConversion("OUT.TMP");
        EXPECT_EQ(CamError, 0);
        return ReadAll(RunPath("OUT.TMP"));
    };
    const std::string plain = convert({0, 0, 0, 0, 0, 0});
    EXPECT_GT(plain.size(), 13u * 10u);
    EXPECT_EQ(convert({1, 0, 3, 50, 0, 80}), plain);
    EXPECT_NE(convert({1, 50, 0, 0, 0, 0}), plain);
}

TEST_F(StampFlank, TooFewContoursOrNoCurveWriteNothing) {
    // Fewer than 4 contour records: message 42, the hatch file of an earlier
    // job is not walked.
    SfRecs box;
    SfClosed(box, {{0, 0}, {8, 0}, {8, 4}, {0, 4}});
    WriteAll(RunPath("BOX.TMP"), SfBytes(box));
    LinearCurve(1.0f, 1.0f);
    WriteAll(RunPath("OUT.TMP"), "");
    StampDepthFromFile("BOX.TMP", "", "OUT.TMP", 0.5f);
    ASSERT_FALSE(ReadAll(RunPath(kStampHatchLines)).empty());
    test::BoxRecorder boxes;
    for (const SfRecs& few : {SfRecs{}, SfPolyline({{0, 0}, {1, 1}, {2, 0}})}) {
        WriteAll(RunPath("FEW.TMP"), SfBytes(few));
        WriteAll(RunPath("OUT.TMP"), "");
        StampDepthFromFile("FEW.TMP", "", "OUT.TMP", 0.5f);
        EXPECT_EQ(ReadAll(RunPath("OUT.TMP")), "");
    }
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    // No depth curve, or a step outside the limits: a message, nothing.
    boxes.Clear();
    WriteAll(RunPath(kStampDepthCurveFile), "");
    StampDepthFromFile("BOX.TMP", "", "OUT.TMP", 0.5f);
    LinearCurve(1.0f, 1.0f);
    StampDepthFromFile("BOX.TMP", "", "OUT.TMP", 0.0f);
    EXPECT_EQ(ReadAll(RunPath("OUT.TMP")), "");
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(StampFlank, ManyContourPointsAllCount) {
    // More than 1001 x 2000 contour points: every one of them is searched
    // (a far contour beyond the old block limit still sets the depth).
    SfRecs many;
    for (int k = 0; k < 5; ++k) SfClosed(many, {{0, 0}, {4000, 0}, {4000, 1}, {0, 1}});
    SfClosed(many, {{0, 5}, {8, 5}, {8, 9}, {0, 9}});
    WriteAll(RunPath("MANY.TMP"), SfBytes(many));
    LinearCurve(1.0f, 1.0f);
    WriteAll(RunPath("LINE.TMP"), SfBytes(SfPolyline({{4, 7}, {4, 8.9f}})));
    WriteAll(RunPath("OUT.TMP"), "");
    StampDepthFromFile("MANY.TMP", "LINE.TMP", "OUT.TMP", 0.01f);
    const SfRecs out = Records("OUT.TMP");
    ASSERT_GE(out.size(), 3u);
    EXPECT_LT(+out.back().value, 0.2f);  // 0.1 from the last contour's top edge
}

TEST_F(StampFlank, EditorInModeZeroWritesTheDepthCurveAndThePathHeader) {
    WriteAll(RunPath(kFlankProfileFile), SfBytes(SfPolyline({{0, 0}, {5, 5}})));
    TToolRecord tool{};
    tool.version = 53;
    tool.FWi = 60;
    tool.FrK = 0.05f;
    tool.FEt = 2;
    tool.VXY = 1;
    tool.EVZ = 1;
    tool.WSt = 1;
    PutTool(tool, 2);
    TPathParams record{};
    ReadParamRecord(kPathParamsRecord, &record, i32(sizeof record));
    TStampSettings s = StampSettingsOf(record);
    s.step = 0.1f;
    s.toolNumber = 2;
    s.profileType = 0;
    s.value = 1;
    PutStampSettings(record, s);
    WriteParamRecord(kPathParamsRecord, &record, i32(sizeof record));
    for (int n = 0; n <= 15; ++n) WriteAll(RunPath("WLayer" + std::to_string(n) + ".TMP"), "old");
    // OK is the icon 44 pixels left of the window's right edge.
    const std::string ok = std::to_string(416 - 36) + " " + std::to_string(ViewTop + 12);
    Script("wait 3000\npng flank-editor.png\nmove " + ok + "\npolls 3\ndown left " + ok + "\npolls 3\nup left " + ok +
           "\npolls 3\n");
    i16 result = 0;
    f64 cosine = 0;
    test::BoxRecorder boxes;
    FlankProfileEditor(result, cosine, 0);
    EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
    EXPECT_EQ(result, 8);
    EXPECT_NEAR(cosine, 0.5, 1e-9);
    const auto [count, worst] = Oracle("envelope " + Q(kFlankProfileFile) + " " + Q(kStampDepthCurveFile) + " 0.05 0.1");
    EXPECT_GT(count, 50);
    EXPECT_LE(worst, 0.0);
    // Every second per-layer file emptied; file 11 holds the path header.
    for (int n = 0; n <= 15; ++n)
        EXPECT_EQ(ReadAll(RunPath("WLayer" + std::to_string(n) + ".TMP")).size(), n == kStampPathLayer ? 12u * 13u : 0u) << n;
    // The value became the profile's width.
    ReadParamRecord(kPathParamsRecord, &record, i32(sizeof record));
    EXPECT_NEAR(+StampSettingsOf(record).value, 5.0f, 1e-3);
    // Cancelled: the second per-layer files stay.
    for (int n = 0; n <= 15; ++n) WriteAll(RunPath("WLayer" + std::to_string(n) + ".TMP"), "old");
    const std::string cancel = std::to_string(416 - 14) + " " + std::to_string(ViewTop + 12);
    Script("wait 3000\nmove " + cancel + "\npolls 3\ndown left " + cancel + "\npolls 3\nup left " + cancel +
           "\npolls 3\n");
    FlankProfileEditor(result, cosine, 1);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(ReadAll(RunPath("WLayer0.TMP")), "old");
}

i32 SfFuzzCases() {
    const char* env = std::getenv("QUOR_STAMP_FUZZ_CASES");
    return env ? std::max(1, std::atoi(env)) : 200;
}

TEST_F(StampFlank, FuzzProfileCheckDepthCurveAndFileConversion) {
    std::vector<std::pair<f32, f32>> pts;
    for (int k = 0; k <= 16; ++k) pts.emplace_back(f32(k) * 0.25f, f32(k) * 0.2f);
    const std::string profile = SfBytes(SfPolyline(pts));
    const std::string letters = SfBytes(SfLetters());
    std::mt19937 rng(1776);
    test::BoxRecorder boxes;
    for (i32 n = 0; n < SfFuzzCases(); ++n) {
        WriteAll(RunPath(kFlankProfileFile), test::MutateOutsideBytes(profile, rng, 13));
        const i16 r = Curve(0.3f, 0.1f, n % 8);
        EXPECT_TRUE(r == 0 || r == 10 || r == 11 || r == 12 || r == 27) << r;
        EXPECT_EQ(ReadAll(RunPath(kStampDepthCurveFile)).size() % 13, 0u);
        if (n % 4 == 0) {
            LinearCurve(1.0f, 0.5f);
            WriteAll(RunPath("FUZZ.TMP"), test::MutateOutsideBytes(letters, rng, 13));
            WriteAll(RunPath("OUT.TMP"), "");
            StampDepthFromFile("FUZZ.TMP", n % 8 == 0 ? "FUZZ.TMP" : "", "OUT.TMP", 0.5f);
            EXPECT_EQ(ReadAll(RunPath("OUT.TMP")).size() % 13, 0u);
        }
        CamError = 0;
        ReliefIoState = 0;
        boxes.Clear();
    }
}

}  // namespace
}  // namespace quor
