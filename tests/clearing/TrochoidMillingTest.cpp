// Trochoidal milling: every form's path read by shapely (cutter discs along
// the path stay inside the allowed area and cover the slot, channel or
// pocket within 0.02 mm), the loop advance, the start helix, the spiral
// contour's laps, the limits and refusals of the kernels, the menu states
// of real selections, the channel check and the settings clamp, and a fuzz
// run of the loop kernels over mutated contour files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

#include "ClearingFiles.h"
#include "clearing/TrochoidMilling.h"
#include "clearing/TrochoidMillingCommand.h"
#include "cycles/TrochoidLoops.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/PropertyContours.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

using TrochXY = std::vector<std::pair<double, double>>;

ClearRecords TrochRing(TrochXY pts) {
    pts.push_back(pts.front());
    ClearRecords r;
    AddClearPolyline(r, pts);
    return r;
}

const TrochXY kTrochSquare = {{10, 10}, {50, 10}, {50, 40}, {10, 40}};
// Tool radius w 1, depth 2; loop radius factor 1.5, pitches 50 % and 20 %,
// finishing offset 10 %.
constexpr f32 kTrochW = 1.0f, kTrochDepth = 2.0f, kTrochR = 1.5f, kTrochH = 0.5f, kTrochV = 0.2f;
constexpr f32 kTrochF = kTrochW + kTrochR + 0.1f;

class TrochoidMillingTest : public ClearingFileTest {
protected:
    void SetUp() override {
        ClearingFileTest::SetUp();
        ResetParamsToDefaults();
        CamError = 0;
    }
    void TearDown() override {
        CamError = 0;
        ClearingFileTest::TearDown();
    }
    TCamCycleParams Settings(i16 orientation, i16 strategy) {
        TCamCycleParams s{};
        ReadParamRecord(32, &s, i32(sizeof s));
        s.orientation = orientation;
        s.sideCode = 1;
        s.areaClearing = strategy;
        s.overlap = 20.0f;
        s.roundingAngle = 20.0f;
        s.lineAngle = 0.0f;
        s.convFeedPercent = 100.0f;
        s.circleLinks = 'N';
        return s;
    }
    void Fresh(const ClearRecords& shape) {
        std::remove(RunPath("OUT.TMP").c_str());
        Put("VekAR1.TMP", shape);
        Put("SHAPE.TMP", shape);
        CamError = 0;
    }
    // excess, uncovered, target area
    std::vector<double> Oracle(const std::string& args) {
        const std::vector<std::vector<double>> all = ClearingOracleReadings("trochoid_oracle.py", args);
        return all.empty() ? std::vector<double>() : all[0];
    }
};

// One row per form: the kernel run on the square (a centre line for the
// channel), then shapely's reading. The area to cover leaves out the tips
// of the square's corners that the cutter cannot reach: those a disc of the
// loop radius plus w cannot (no contour pass), or of w (contour pass).
TEST_F(TrochoidMillingTest, EveryFormStaysInsideAndCoversItsArea) {
    struct Row {
        const char* name;
        int form;  // 0 break-out, 1 contour, 2 pocket, 3 spiral pocket, 4 spiral contour, 5 channel,
                   // 6 break-out with corner finishing
        i16 strategy;
        char pass;
        const char* oracle;  // mode and allowance, band
    };
    const Row rows[] = {
        {"break-out", 0, 0, 'J', "area %W 0 5.0 1.0"},
        {"contour milling", 1, 0, 'J', "outside %W 0 5.0"},
        {"pocket lines", 2, 1, 'N', "area %W 0.1 0 2.5"},
        {"pocket lines in boundary", 2, 2, 'N', "area %W 0.1 0 2.5"},
        {"pocket rings", 2, 3, 'N', "area %W 0.1 0 2.5"},
        {"pocket rings by diameter", 2, 4, 'N', "area %W 0.1 0 2.5"},
        {"pocket contour spiral", 2, 5, 'N', "area %W 0.1 0 2.5"},
        {"pocket circle spiral", 2, 6, 'N', "area %W 0.1 0 2.5"},
        {"pocket with contour pass", 2, 1, 'J', "area %W 0 0 1.0"},
        {"break-out, corners finished", 6, 0, 'J', "area %W 0 5.0 2.0"},
        {"spiral pocket, contour spiral", 3, 1, 'J', "area %W 0 0 1.0"},
        {"spiral pocket, circle spiral", 3, 2, 'J', "area %W 0 0 1.0"},
        {"spiral contour", 4, 0, 'J', "outside %W 0 1.95"},
        {"channel", 5, 0, 'J', "slot %W 4.0"},
    };
    std::string readings;           // the oracle's arguments, row after row
    std::vector<std::string> read;  // the rows they read
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TExtent2D extent{};
        if (row.form == 5) {
            ClearRecords line;
            AddClearPolyline(line, {{10, 20}, {40, 20}, {40, 45}});
            Fresh(line);
            f32 r = 0, minWidth = 0;
            ASSERT_TRUE(ChannelLoopRadius(8.0f, kTrochW, 10.0f, r, minWidth));
            EXPECT_FLOAT_EQ(r, 2.9f);
            LoopsAlongSelection(true, 1, 'J', -1, extent, RunPath("OUT.TMP"), kTrochDepth, kTrochV, kTrochH, r);
            ASSERT_EQ(CamError, 0);
            SweptOutlineOfPaths(RunPath("VekAR1.TMP"), RunPath("OUT.TMP"), -1, 4.0f - kTrochW);
        } else {
            Fresh(TrochRing(kTrochSquare));
            const i16 orientation = row.form == 1 || row.form == 4 ? 1 : 2;
            const TCamCycleParams s = Settings(orientation, row.strategy);
            if (row.form <= 2 || row.form == 6)
                TrochoidAroundContours(s, row.pass, row.form == 6 ? 'J' : 'N', extent, -1, RunPath("OUT.TMP"), 'J', 1, kTrochDepth, kTrochV,
                                       true, kTrochH, kTrochR, kTrochF, kTrochW);
            else if (row.form == 3)
                SpiralPocketKernel(s, row.pass, row.strategy, extent, RunPath("OUT.TMP"), 'J', kTrochDepth, kTrochV,
                                   kTrochW);
            else
                SpiralContourKernel(s, RunPath("OUT.TMP"), extent, kTrochDepth, 0.5f, kTrochW);
        }
        ASSERT_EQ(CamError, 0);
        const ClearRecords out = Get("OUT.TMP");
        ASSERT_GT(out.size(), 20u);
        // QUOR_TROCHOID_KEEP names a folder that receives every form's path.
        if (const char* keep = std::getenv("QUOR_TROCHOID_KEEP"))
            WriteAll(std::string(keep) + "/" + row.name + ".TMP", ReadAll(RunPath("OUT.TMP")));
        // The shape and the path are kept under the row's own names and
        // read by shapely with the other rows' once all have run.
        const std::string n = std::to_string(read.size());
        const std::string shapeFile = "TrochShape" + n + ".TMP", pathFile = "TrochPath" + n + ".TMP";
        ASSERT_EQ(std::rename(RunPath(row.form == 5 ? "VekAR1.TMP" : "SHAPE.TMP").c_str(), RunPath(shapeFile).c_str()), 0);
        ASSERT_EQ(std::rename(RunPath("OUT.TMP").c_str(), RunPath(pathFile).c_str()), 0);
        std::string args = row.oracle;
        args.replace(args.find("%W"), 2, "1.0");
        const std::string mode = args.substr(0, args.find(' '));
        readings += " " + mode + " " + RunPath(shapeFile) + " " + RunPath(pathFile) + args.substr(args.find(' '));
        read.push_back(row.name);
        // The extent holds every written point (the channel's wall pass
        // follows its loops).
        for (const TVectorRecord& r : row.form == 5 ? ClearRecords() : out)
            if (r.kind == 10 || r.kind == 11 || r.kind == 12) {
                const f32 x = r.x, lo = extent.min.x, hi = extent.max.x;
                EXPECT_GE(x, lo - 1e-3f);
                EXPECT_LE(x, hi + 1e-3f);
            }
    }
    const std::vector<std::vector<double>> all = ClearingOracleReadings("trochoid_oracle.py", readings);
    for (std::size_t k = 0; k < read.size(); ++k) {
        SCOPED_TRACE(read[k]);
        const std::vector<double> v = k < all.size() ? all[k] : std::vector<double>();
        ASSERT_EQ(v.size(), 3u);
        EXPECT_LE(v[0], 0.02) << "the cutter leaves the allowed area";
        EXPECT_LE(v[1], 1e-3 * v[2]) << "uncovered " << v[1] << " of " << v[2];
    }
}

// Successive loops of the circle form are one horizontal pitch apart (the
// engagement between them), on straight runs and round corners alike; a
// segment shorter than hpitch / 100 adds no loop point of its own.
TEST_F(TrochoidMillingTest, LoopsAdvanceOnePitchPerLoop) {
    ClearRecords path;
    AddClearPolyline(path, {{0, 0}, {20, 0}, {20, 0.001}, {20, 15}, {5, 30}});
    TExtent2D extent{};
    LoopsAlongContours(path.data(), i32(path.size()), 100, -1, extent, RunPath("OUT.TMP"), 'N', 1, 2.0f, 0.4f, false,
                       0.5f, 1.5f);
    ASSERT_EQ(CamError, 0);
    const ClearRecords out = Get("OUT.TMP");
    ASSERT_GT(out.size(), 100u * 80u);
    // Helix off: a move-to at P0 + (R, 0) at z 0, then the depth.
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_FLOAT_EQ(f32(out[0].x), 1.5f);
    EXPECT_FLOAT_EQ(f32(out[0].y), 0.0f);
    EXPECT_FLOAT_EQ(f32(out[0].value), 0.0f);
    EXPECT_EQ(out[1].kind, 12);
    EXPECT_FLOAT_EQ(f32(out[1].value), 2.0f);
    double largest = 0;
    for (std::size_t j = 0; j + 100 < out.size(); ++j)
        largest = std::max(largest, std::hypot(double(out[j + 100].x) - out[j].x, double(out[j + 100].y) - out[j].y));
    // A joint restarts the spacing (the remainder of a segment is dropped),
    // so a loop that spans one may come one sampling step (hpitch / 100)
    // longer.
    EXPECT_LE(largest, 0.5 + 0.005 + 1e-4);
    EXPECT_GE(largest, 0.5 - 1e-3);
    // The loops turn clockwise: the second point lies below the first.
    EXPECT_LT(f32(out[1].y), f32(out[0].y));
}

TEST_F(TrochoidMillingTest, StartHelixEndsWhereTheFirstLoopBegins) {
    struct Row {
        f32 depth, vpitch;
        double startAngle;
    } rows[] = {{2.0f, 0.5f, kTwoPi}, {2.0f, 0.75f, kTwoPi / 3.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.vpitch);
        std::remove(RunPath("OUT.TMP").c_str());
        CamError = 0;
        StartHelix(-1, RunPath("OUT.TMP"), 5.0f, 5.0f, 1.5f, row.vpitch, row.depth);
        ASSERT_EQ(CamError, 0);
        const ClearRecords out = Get("OUT.TMP");
        ASSERT_GT(out.size(), 50u);
        EXPECT_EQ(out[0].kind, 11);
        EXPECT_NEAR(f32(out[0].x), 5.0 + 1.5 * std::cos(row.startAngle), 1e-4);
        EXPECT_NEAR(f32(out[0].y), 5.0 + 1.5 * std::sin(row.startAngle), 1e-4);
        // It reaches the depth at angle 0 (within its last 4-degree step),
        // beside the first loop record.
        const TVectorRecord& last = out.back();
        EXPECT_NEAR(f32(last.value), row.depth, 0.01);
        const double end = std::atan2(f32(last.y) - 5.0, f32(last.x) - 5.0);
        EXPECT_GE(end, -1e-4);
        EXPECT_LE(end, 4.01 * kPi / 180.0);
    }
    // A track with the helix: it comes first, then the loops at the depth.
    ClearRecords path;
    AddClearPolyline(path, {{0, 0}, {10, 0}});
    std::remove(RunPath("OUT.TMP").c_str());
    TExtent2D extent{};
    LoopsAlongContours(path.data(), i32(path.size()), 100, -1, extent, RunPath("OUT.TMP"), 'J', 1, 2.0f, 0.5f, true,
                       0.5f, 1.5f);
    const ClearRecords out = Get("OUT.TMP");
    ASSERT_GT(out.size(), 200u);
    EXPECT_EQ(out[0].kind, 11);
    std::size_t firstLoop = 0;
    while (firstLoop < out.size() && !(out[firstLoop].value >= 2.0f)) ++firstLoop;
    ASSERT_LT(firstLoop, out.size());
    for (std::size_t k = 1; k < out.size(); ++k) EXPECT_EQ(out[k].kind, 12) << k;
}

TEST_F(TrochoidMillingTest, SpiralContourMakesWholeLapsAndAFinalLap) {
    ClearRecords sq = TrochRing({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    std::vector<TVectorRecord> out;
    i32 n = 0;
    TExtent2D extent{};
    HelixAlongContour(sq.data(), i32(sq.size()), out, n, extent, 1.0f, 0.3f);
    ASSERT_EQ(CamError, 0);
    ASSERT_EQ(n, 2 + 3 * 4 + 4);
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_EQ(out[1].kind, 12);
    EXPECT_FLOAT_EQ(f32(out[1].value), 0.0f);
    EXPECT_NEAR(f32(out[2 + 3].value), 1.0f / 3.0f, 1e-5);   // end of lap 1
    EXPECT_NEAR(f32(out[2 + 7].value), 2.0f / 3.0f, 1e-5);   // end of lap 2
    EXPECT_NEAR(f32(out[2 + 11].value), 1.0f, 1e-5);         // end of lap 3
    for (int k = 14; k < 18; ++k) EXPECT_FLOAT_EQ(f32(out[std::size_t(k)].value), 1.0f);
    EXPECT_NEAR(f32(out[2].value), 1.0f / 12.0f, 1e-5);       // a quarter of a lap
    EXPECT_FLOAT_EQ(f32(extent.max.x), 10.0f);
    // Too many laps for the array: refused, nothing written.
    CamError = 0;
    HelixAlongContour(sq.data(), i32(sq.size()), out, n, extent, 9000.0f, 0.1f);
    EXPECT_EQ(CamError, kCamErrTrochoidArrayFull);
    EXPECT_EQ(n, 0);
}

// Error 125 wherever a helix or a spiral would pass the work array, and
// nothing written there: the start helix itself, the contour spiral behind
// a helix that takes nearly the whole array, the spiral pocket's second
// contour behind the first (the helix along a contour is read above).
TEST_F(TrochoidMillingTest, ArrayLimitIsRefusedAtEverySite) {
    // The depth that gives a start helix of about n records at the pitch.
    const f32 vpitch = 0.1f;
    auto depthFor = [&](f64 n) { return f32(n * kTrochoidHelixStep / kTwoPi * vpitch); };
    Put("OUT.TMP", {});
    CamError = 0;
    StartHelix(-1, RunPath("OUT.TMP"), 20, 20, 1.0f, vpitch, depthFor(kTrochoidArrayLimit + 10));
    EXPECT_EQ(CamError, kCamErrTrochoidArrayFull);
    EXPECT_TRUE(Get("OUT.TMP").empty());
    CamError = 0;
    StartHelix(-1, RunPath("OUT.TMP"), 20, 20, 1.0f, vpitch, depthFor(kTrochoidArrayLimit - 100));
    ASSERT_EQ(CamError, 0);
    EXPECT_GT(Get("OUT.TMP").size(), std::size_t(kTrochoidArrayLimit - 200));

    const ClearRecords square = TrochRing(kTrochSquare);
    std::vector<TVectorRecord> buffer = square;
    CamError = 0;
    ContourSpiral(buffer, false, false, depthFor(kTrochoidArrayLimit - 50), vpitch, 0.8f, 1.0f);
    EXPECT_EQ(CamError, kCamErrTrochoidArrayFull);
    EXPECT_EQ(buffer.size(), square.size());

    // Two squares whose helixes of 0.6 of the array each fit alone.
    ClearRecords two = TrochRing(kTrochSquare);
    const ClearRecords second = TrochRing({{60, 10}, {90, 10}, {90, 40}, {60, 40}});
    two.insert(two.end(), second.begin(), second.end());
    Fresh(two);
    TExtent2D extent{};
    SpiralPocketKernel(Settings(2, 0), 'J', 1, extent, RunPath("OUT.TMP"), 'J', depthFor(0.6 * kTrochoidArrayLimit),
                       vpitch, kTrochW);
    EXPECT_EQ(CamError, kCamErrTrochoidArrayFull);
    EXPECT_TRUE(Get("OUT.TMP").empty());
    Fresh(TrochRing(kTrochSquare));
    SpiralPocketKernel(Settings(2, 0), 'J', 1, extent, RunPath("OUT.TMP"), 'J', depthFor(0.6 * kTrochoidArrayLimit),
                       vpitch, kTrochW);
    EXPECT_EQ(CamError, 0);
    EXPECT_GT(Get("OUT.TMP").size(), std::size_t(0.6 * kTrochoidArrayLimit));
}

TEST_F(TrochoidMillingTest, FirstOffsetDistanceAndLineSpacingFollowTheOverlap) {
    struct Row {
        i32 strategy;
        char trochoid;
        f32 expected;
    } rows[] = {{1, 'J', 2.6f + 1.5f + 0.5f}, {1, 'N', 1.0f}, {3, 'J', 4.1f}, {3, 'N', 0.5f},
                {5, 'N', 1.0f},              {0, 'J', 2.6f}, {0, 'N', 1.0f}};
    for (const Row& r : rows) EXPECT_FLOAT_EQ(FirstOffsetDistance(r.strategy, r.trochoid, 50.0f, 2.6f, 1.5f, 1.0f), r.expected);
    // Strategy 1 at overlap 50: the lines of the pocket lie w apart.
    Fresh(TrochRing(kTrochSquare));
    TCamCycleParams s = Settings(2, 1);
    s.overlap = 50.0f;
    TExtent2D extent{};
    TrochoidAroundContours(s, 'N', 'N', extent, -1, RunPath("OUT.TMP"), 'N', 1, kTrochDepth, kTrochV, true, kTrochH,
                           kTrochR, kTrochF, kTrochW);
    ASSERT_EQ(CamError, 0);
    const ClearRecords out = Get("OUT.TMP");
    std::vector<double> ys;
    for (std::size_t k = 1; k < out.size(); ++k)
        if (out[k].kind == 10 && std::fabs(out[k].y - out[k - 1].y) < 1e-4 && std::fabs(out[k].x - out[k - 1].x) > 5)
            ys.push_back(std::round(out[k].y * 1000) / 1000);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    ASSERT_GT(ys.size(), 10u);
    // Between the first and the last line (which keep a quarter of the
    // spacing from the boundary path).
    for (std::size_t k = 2; k + 1 < ys.size(); ++k) EXPECT_NEAR(ys[k] - ys[k - 1], 1.0, 0.01) << ys[k];
}

TEST_F(TrochoidMillingTest, ContoursWithoutLengthAndRunawayCountsAreSkipped) {
    // One record: skipped; two at one point: 121, the other contour still
    // gets its loops.
    ClearRecords recs;
    recs.push_back(MakeRecord(11, 3, 3));
    recs.push_back(MakeRecord(11, 5, 5));
    recs.push_back(MakeRecord(10, 5, 5));
    AddClearPolyline(recs, {{0, 0}, {4, 0}});
    TExtent2D extent{};
    LoopsAlongContours(recs.data(), i32(recs.size()), 100, -1, extent, RunPath("OUT.TMP"), 'N', 1, 2.0f, 0.4f, true,
                       0.5f, 1.0f);
    EXPECT_EQ(CamError, kCamErrTrochoidZeroLength);
    const ClearRecords out = Get("OUT.TMP");
    ASSERT_NEAR(double(out.size()), 800.0, 1.0);
    EXPECT_FLOAT_EQ(f32(out[0].x), 1.0f);
    EXPECT_FLOAT_EQ(f32(out[0].y), 0.0f);
    // A contour whose loops pass the cap: 122, nothing written for it.
    std::remove(RunPath("OUT.TMP").c_str());
    ClearRecords longLine;
    AddClearPolyline(longLine, {{0, 0}, {5000, 0}});
    CamError = 0;
    LoopsAlongContours(longLine.data(), i32(longLine.size()), 100, -1, extent, RunPath("OUT.TMP"), 'J', 1, 2.0f, 0.4f,
                       true, 0.01f, 1.0f);
    EXPECT_EQ(CamError, kCamErrTrochoidTooManyLoops);
    EXPECT_TRUE(Get("OUT.TMP").empty());
    // The arc form past the shared kernel's output limit: its error, and
    // nothing of the cut path.
    ClearRecords farLine;
    AddClearPolyline(farLine, {{0, 0}, {3000, 0}});
    CamError = 0;
    LoopsAlongContours(farLine.data(), i32(farLine.size()), 100, -1, extent, RunPath("OUT.TMP"), 'N', 3, 2.0f, 0.4f,
                       true, 0.5f, 1.0f);
    EXPECT_EQ(CamError, 2);
    EXPECT_TRUE(Get("OUT.TMP").empty());
}

TEST_F(TrochoidMillingTest, ValuesThatAreNoPositiveNumbersAreRefused) {
    ClearRecords path;
    AddClearPolyline(path, {{0, 0}, {10, 0}});
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct Row {
        f32 vpitch, hpitch, r;
        char helix;
    } rows[] = {{0.0f, 0.5f, 1.0f, 'J'}, {0.4f, 0.0f, 1.0f, 'N'}, {0.4f, nan, 1.0f, 'N'},
                {0.4f, 0.5f, 0.0f, 'N'}, {nan, 0.5f, 1.0f, 'J'}};
    for (const Row& row : rows) {
        std::remove(RunPath("OUT.TMP").c_str());
        CamError = 0;
        TExtent2D extent{};
        LoopsAlongContours(path.data(), i32(path.size()), 100, -1, extent, RunPath("OUT.TMP"), row.helix, 1, 2.0f,
                           row.vpitch, true, row.hpitch, row.r);
        EXPECT_EQ(CamError, kCamErrTrochoidBadValue);
        EXPECT_TRUE(Get("OUT.TMP").empty());
    }
    // The closed-contour kernels refuse before they touch the input.
    Fresh(TrochRing(kTrochSquare));
    TExtent2D extent{};
    TrochoidAroundContours(Settings(2, 0), 'J', 'N', extent, -1, RunPath("OUT.TMP"), 'J', 1, kTrochDepth, 0.0f, true,
                           kTrochH, kTrochR, kTrochF, kTrochW);
    EXPECT_EQ(CamError, kCamErrTrochoidBadValue);
    SpiralContourKernel(Settings(1, 0), RunPath("OUT.TMP"), extent, kTrochDepth, 0.0f, kTrochW);
    EXPECT_EQ(CamError, kCamErrTrochoidBadValue);
    EXPECT_TRUE(Get("OUT.TMP").empty());
}

TEST_F(TrochoidMillingTest, InputOfMoreThan47500RecordsIsRefused) {
    for (const i32 count : {47500, 47501}) {
        SCOPED_TRACE(count);
        TrochXY ring;
        for (i32 i = 0; i < count - 1; ++i)
            ring.push_back({30 + 15 * std::cos(kTwoPi * i / (count - 1)), 30 + 15 * std::sin(kTwoPi * i / (count - 1))});
        ClearRecords recs;
        AddClearPolyline(recs, ring);
        recs.push_back(recs.front());
        recs.back().kind = 10;
        ASSERT_EQ(recs.size(), std::size_t(count));
        Fresh(recs);
        TExtent2D extent{};
        SpiralContourKernel(Settings(1, 0), RunPath("OUT.TMP"), extent, 1.0f, 1.0f, kTrochW);
        if (count == 47500) {
            EXPECT_NE(CamError, kCamErrTrochoidInputTooLarge);
        } else {
            EXPECT_EQ(CamError, kCamErrTrochoidInputTooLarge);
            EXPECT_TRUE(Get("OUT.TMP").empty());
        }
    }
}

TEST_F(TrochoidMillingTest, SpiralPocketWritesTheContourPassOnlyWhenAsked) {
    std::size_t sizes[2] = {};
    for (const char pass : {'J', 'N'}) {
        Fresh(TrochRing(kTrochSquare));
        TExtent2D extent{};
        SpiralPocketKernel(Settings(2, 0), pass, 1, extent, RunPath("OUT.TMP"), 'N', kTrochDepth, kTrochV, kTrochW);
        ASSERT_EQ(CamError, 0);
        sizes[pass == 'J' ? 0 : 1] = Get("OUT.TMP").size();
    }
    ASSERT_GT(sizes[1], 10u);
    // The contour pass of the square at w: its four corners and closing.
    EXPECT_GE(sizes[0], sizes[1] + 5);
}

// Entry states from real selections through the contour-kind scan.
TEST_F(TrochoidMillingTest, MenuEntriesFollowTheSelection) {
    ClearRecords twoClosed = TrochRing(kTrochSquare);
    const ClearRecords inner = TrochRing({{20, 20}, {30, 20}, {30, 30}, {20, 30}});
    twoClosed.insert(twoClosed.end(), inner.begin(), inner.end());
    ClearRecords open;
    AddClearPolyline(open, {{0, 0}, {10, 0}, {10, 10}});
    AddClearPolyline(open, {{20, 0}, {30, 5}});
    struct Row {
        const char* name;
        ClearRecords recs;
        std::array<i16, 8> states;
    } rows[] = {
        {"one closed contour", TrochRing(kTrochSquare), {1, 1, 1, 1, 1, 1, 1, 1}},
        {"open contours", open, {1, 1, 3, 3, 3, 3, 3, 1}},
        {"two closed contours", twoClosed, {1, 1, 3, 3, 3, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Put("SEL.TMP", row.recs);
        const i32 flags = ScanContourKinds(RunPath("SEL.TMP"), 0).flags;
        const i32 single = SingleContourCheck(RunPath("SEL.TMP"));
        EXPECT_EQ(TrochoidMenuStates(flags, single), row.states) << flags << " " << single;
    }
}

TEST_F(TrochoidMillingTest, ChannelCheckAndStoredSettings) {
    f32 r = 0, minWidth = 0;
    EXPECT_FALSE(ChannelLoopRadius(5.4f, 2.0f, 10.0f, r, minWidth));
    EXPECT_NEAR(minWidth, 5.401f, 1e-5);
    EXPECT_TRUE(ChannelLoopRadius(5.401f, 2.0f, 10.0f, r, minWidth));
    EXPECT_NEAR(r, 0.5005f, 1e-5);
    EXPECT_FALSE(ChannelLoopRadius(std::numeric_limits<f32>::quiet_NaN(), 2.0f, 10.0f, r, minWidth));
    // Yes/no fields: only 1 is yes.
    for (const f32 v : {0.0f, 2.0f, -1.0f, 0.999f}) EXPECT_EQ(TrochoidYesNo(v), 'N') << v;
    EXPECT_EQ(TrochoidYesNo(1.0f), 'J');
    // Stored values outside the dialogs' ranges, or no numbers, are brought
    // back before any kernel runs.
    TCamCycleParams c{};
    TCycleExtraSettings e{};
    c.overlap = std::numeric_limits<f32>::quiet_NaN();
    c.channelWidth = 0.0f;
    c.spiralPitch = -3.0f;
    c.areaClearing = 9;
    c.storeWithTool = 'x';
    e.horizontalPitch = 0.0f;
    e.verticalPitch = std::numeric_limits<f32>::infinity();
    e.loopRadiusFactor = std::numeric_limits<f32>::quiet_NaN();
    e.loopForm = 0;
    e.loopDirection = 7;
    ClampTrochoidSettings(c, e);
    EXPECT_FLOAT_EQ(c.overlap, 20.0f);
    EXPECT_FLOAT_EQ(c.channelWidth, 2.0f);
    EXPECT_FLOAT_EQ(c.spiralPitch, 0.1f);
    EXPECT_EQ(c.areaClearing, 6);
    EXPECT_EQ(c.storeWithTool, 'N');
    EXPECT_FLOAT_EQ(e.horizontalPitch, 5.0f);
    EXPECT_FLOAT_EQ(e.verticalPitch, 20.0f);
    EXPECT_FLOAT_EQ(e.loopRadiusFactor, 1.5f);
    EXPECT_EQ(e.loopForm, 1);
    EXPECT_EQ(e.loopDirection, 2);
}

// Mutated contour files through the loop kernels: no crash, no hang, only
// the kernels' own errors. QUOR_FUZZ_CASES sets the number of cases.
TEST_F(TrochoidMillingTest, MutatedContourFilesFuzz) {
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env != nullptr ? std::max(1, std::atoi(env)) : 300;
    std::mt19937 rng(863);
    ClearRecords lshape = TrochRing({{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}});
    const std::vector<ClearRecords> seeds = {TrochRing(kTrochSquare), lshape};
    const f32 specials[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), -1e30f,
                            1e30f, 0.0f, 1e6f};
    for (int c = 0; c < cases; ++c) {
        ClearRecords recs = seeds[std::size_t(c) % seeds.size()];
        std::string bytes(reinterpret_cast<const char*>(recs.data()), recs.size() * 13);
        const int edits = 1 + int(rng() % 4);
        for (int k = 0; k < edits && !bytes.empty(); ++k) {
            switch (rng() % 4) {
            case 0: bytes[rng() % bytes.size()] ^= char(1u << (rng() % 8)); break;
            case 1: bytes.resize(rng() % bytes.size()); break;
            case 2: {
                const std::size_t rec = rng() % (bytes.size() / 13 + 1);
                const std::size_t at = rec * 13 + 1 + 4 * (rng() % 3);
                const f32 v = specials[rng() % 6];
                if (at + 4 <= bytes.size()) std::memcpy(&bytes[at], &v, 4);
                break;
            }
            default: {
                const std::size_t at = (rng() % (bytes.size() / 13 + 1)) * 13;
                if (at < bytes.size()) bytes[at] = char(rng() % 160);
                break;
            }
            }
        }
        ClearRecords mutated(bytes.size() / 13);
        if (!mutated.empty()) std::memcpy(mutated.data(), bytes.data(), mutated.size() * 13);
        std::remove(RunPath("OUT.TMP").c_str());
        CamError = 0;
        TExtent2D extent{};
        LoopsAlongContours(mutated.data(), i32(mutated.size()), 100, -1, extent, RunPath("OUT.TMP"), 'J',
                           1 + c % 4, 2.0f, 0.5f, true, 20.0f, 5.0f);
        // 2: the shared loop kernel of forms 2-4 reached its output limit.
        EXPECT_TRUE(CamError == 0 || CamError == 2 || (CamError >= 120 && CamError <= 126)) << c << ": " << CamError;
        if (c % 6 == 0) {
            Fresh(mutated);
            TrochoidAroundContours(Settings(2, 1 + (c / 6) % 6), 'J', 'J', extent, -1, RunPath("OUT.TMP"), 'J', 1,
                                   kTrochDepth, kTrochV, true, 1.0f, kTrochR, kTrochF, kTrochW);
            EXPECT_NE(CamError, kCamErrTrochoidBadValue) << c;
        }
    }
}

}  // namespace
}  // namespace quor::test
