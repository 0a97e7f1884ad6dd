// The clearing bench: the strategies on a square, an L with a hole and a
// circle, read by shapely (every point inside the contour grown by 0.002;
// discs of half the tool value, widened by half the pass tolerance, along
// the paths cover the area shrunk by the tool value), the trochoid layouts
// of a square and a rectangle, the repeated-point filter against the plain
// rule, the size marking and the corner cut-back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <sstream>

#include "ClearingFiles.h"
#include "clearing/ClearingBench.h"
#include "cycles/TrochoidLoops.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

using BenchXY = std::vector<std::pair<double, double>>;

ClearRecords BenchRing(BenchXY pts) {
    pts.push_back(pts.front());
    ClearRecords r;
    AddClearPolyline(r, pts);
    return r;
}

struct TBenchShape {
    const char* name;
    ClearRecords records;
    bool single;
};

std::vector<TBenchShape> BenchShapes() {
    BenchXY circle;
    for (int i = 0; i < 120; ++i) circle.push_back({30 + 15 * std::cos(kTwoPi * i / 120), 30 + 15 * std::sin(kTwoPi * i / 120)});
    ClearRecords lhole = BenchRing({{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}});
    const ClearRecords hole = BenchRing({{6, 6}, {12, 6}, {12, 12}, {6, 12}});
    lhole.insert(lhole.end(), hole.begin(), hole.end());
    return {{"square", BenchRing({{10, 10}, {50, 10}, {50, 50}, {10, 50}}), true},
            {"L with hole", lhole, false},
            {"circle", BenchRing(circle), true}};
}

class ClearingBenchTest : public ClearingFileTest {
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
    // Runs an entry on the shape; the records of its layer.
    ClearRecords RunEntry(i32 entry, const ClearRecords& shape) {
        for (int l = 13; l <= 28; ++l) std::remove(RunPath("Layer" + std::to_string(l) + ".TMP").c_str());
        Put("VekAR1.TMP", shape);
        Put("SHAPE.TMP", shape);
        CamError = 0;
        RunClearingEntry(entry, 1.0f);
        return Get("Layer" + std::to_string(ClearingStrategyLayer(entry)) + ".TMP");
    }
    // points outside, uncovered area, area shrunk: one reading for each
    // layer file, all from one oracle process.
    std::vector<std::vector<double>> Check(const std::vector<std::string>& layers, double radius, double shrink) {
        std::ostringstream args;
        args << "check";
        for (const std::string& layer : layers)
            args << " " << RunPath("SHAPE.TMP") << " " << RunPath(layer) << " 0.002 " << radius << " " << shrink;
        std::vector<std::vector<double>> all = ClearingOracleReadings("clearing_bench_oracle.py", args.str());
        all.resize(layers.size());
        return all;
    }
};

TEST_F(ClearingBenchTest, StrategiesStayInsideAndCoverThePocket) {
    for (const TBenchShape& shape : BenchShapes()) {
        // The entries' layers are kept under their own names and read by
        // shapely together once the shape's entries have run.
        std::vector<i32> entries;
        std::vector<std::string> kept;
        for (i32 entry = 1; entry <= 15; ++entry) {
            SCOPED_TRACE(std::string(shape.name) + " entry " + std::to_string(entry));
            const ClearRecords out = RunEntry(entry, shape.records);
            const bool refused = !shape.single && (entry == 10 || entry == 11 || entry == 13);
            if (refused) {
                EXPECT_TRUE(out.empty());
                continue;
            }
            ASSERT_GT(out.size(), 10u);
            const std::string layer = "Layer" + std::to_string(ClearingStrategyLayer(entry)) + ".TMP";
            entries.push_back(entry);
            kept.push_back("Entry" + std::to_string(entry) + ".TMP");
            ASSERT_EQ(std::rename(RunPath(layer).c_str(), RunPath(kept.back()).c_str()), 0);
        }
        const std::vector<std::vector<double>> readings = Check(kept, 0.5 + 0.005, 1.0);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const i32 entry = entries[k];
            SCOPED_TRACE(std::string(shape.name) + " entry " + std::to_string(entry));
            const std::vector<double>& r = readings[k];
            ASSERT_EQ(r.size(), 5u);
            EXPECT_EQ(r[0], 0) << "points outside, the farthest " << r[1];
            // Coverage: no point of the pocket shrunk by the tool value
            // farther from a pass than the spacing allows (passes 1.0 + 0.01
            // apart; 2 x for the diameter rule; trochoid loops 2.0), and at most
            // 2 % of the area left between the discs of 0.505 (centres and
            // rounded corners).
            const double gap = entry >= 14 ? 2.0 : 1.0 + 0.01;
            EXPECT_LE(r[4], gap) << "uncovered " << r[2] << " of " << r[3];
            if (entry <= 6 || (entry >= 10 && entry <= 13)) {
                EXPECT_LE(r[2], 0.02 * r[3]);
            }
        }
    }
}

TEST_F(ClearingBenchTest, TrochoidLayoutsOfSquareAndRectangle) {
    // Square of side 10: the first segment from (cx - 4.5, cy - 4.5), its
    // loops growing from 0.5 to 5.0 at the centre.
    const ClearRecords square = BenchRing({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    std::vector<TVectorRecord> out;
    TrochoidRectangle(square, tsCircle, 1.0f, 0.5f, out);
    ASSERT_GT(out.size(), 100u);
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_NEAR(f64(out[0].x), 0.5, 1e-6);
    EXPECT_NEAR(f64(out[0].y), 0.5, 1e-6);
    // The start circle: radius 0.5 about (0.5, 0.5).
    for (int k = 1; k < 50; ++k)
        EXPECT_NEAR(std::hypot(f64(out[std::size_t(k)].x) - 0.5, f64(out[std::size_t(k)].y) - 0.5), 0.5, 1e-3) << k;
    // The first segment: the move-to, the start circle (101 points) and
    // round(4.5 sqrt 2 / 1) = 6 loops, the last about the centre at 5.0.
    const std::size_t first = 1 + 101 + 6 * 101;
    ASSERT_GT(out.size(), first);
    double far = 0;
    for (std::size_t k = first - 101; k < first; ++k)
        far = std::max(far, std::hypot(f64(out[k].x) - 5, f64(out[k].y) - 5));
    EXPECT_NEAR(far, 5.0, 0.01);
    EXPECT_EQ(out[first].kind, 10);  // the arcs go on from the centre without a lift
    // Rectangle 20 x 10: S = 10, end circles about E = (5, 5) and G = (15, 5).
    const ClearRecords rect = BenchRing({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    out.clear();
    TrochoidRectangle(rect, tsCircle, 1.0f, 0.5f, out);
    double left = 1e9, right = -1e9;
    for (const TVectorRecord& r : out) {
        EXPECT_TRUE(r.x >= -0.002f && r.x <= 20.002f && r.y >= -0.002f && r.y <= 10.002f) << f32(r.x) << " " << f32(r.y);
        // The loops of size S / 2 = 5 about E and G reach the rectangle's
        // ends on its middle line.
        if (std::fabs(f64(r.y) - 5) < 0.3) {
            left = std::min(left, f64(r.x));
            right = std::max(right, f64(r.x));
        }
    }
    EXPECT_NEAR(left, 5.0 - 5.0, 0.01);
    EXPECT_NEAR(right, 15.0 + 5.0, 0.01);
}

i32 gBenchBoxAnswer = kIdNo;
int gBenchBoxes = 0;
std::string gBenchBoxText;
i32 BenchBox(std::string_view, std::string_view text, u16) {
    ++gBenchBoxes;
    gBenchBoxText = std::string(text);
    return gBenchBoxAnswer;
}

// Entries that replace a layer ask first when it holds records; the trochoid
// tracks (loops of radius 2 along the lines) replace layer 15; stale pieces
// in the link file do not reach the path-parallel layer.
TEST_F(ClearingBenchTest, ReplacedLayersAskTracksAndStaleLinkFile) {
    const TMessageBoxHooks kept = GetMessageBoxHooks();
    TMessageBoxHooks hooks = kept;
    hooks.show = BenchBox;
    SetMessageBoxHooks(hooks);
    const ClearRecords square = BenchRing({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    const ClearRecords mine = {MakeRecord(11, 100, 100), MakeRecord(10, 110, 100)};
    struct Case {
        i32 entry;
        i32 answer;
        bool replaced;
    };
    for (const Case& c : {Case{2, kIdNo, false}, Case{3, kIdYes, true}, Case{16, kIdNo, false}, Case{18, kIdYes, true}}) {
        SCOPED_TRACE(c.entry);
        const std::string layer = "Layer" + std::to_string(ClearingStrategyLayer(c.entry)) + ".TMP";
        Put(layer, mine);
        Put("VekAR1.TMP", square);
        gBenchBoxes = 0;
        gBenchBoxAnswer = c.answer;
        RunClearingEntry(c.entry, 1.0f);
        EXPECT_EQ(gBenchBoxes, 1);
        const ClearRecords out = Get(layer);
        if (!c.replaced) {
            ASSERT_EQ(out.size(), mine.size());
            continue;
        }
        ASSERT_GT(out.size(), 20u);
        EXPECT_NE(f32(out[0].x), 100.0f);
        if (c.entry == 18) {
            // Ellipse loops of size 2 about the square's edges: within 2 of
            // them, out to 2 beyond.
            double reach = 0;
            for (const TVectorRecord& r : out) reach = std::max(reach, -f64(r.x));
            EXPECT_NEAR(reach, 2.0, 0.05);
        }
    }
    // An empty layer is written without a question.
    std::remove(RunPath("Layer14.TMP").c_str());
    Put("VekAR1.TMP", square);
    gBenchBoxes = 0;
    RunClearingEntry(2, 1.0f);
    EXPECT_EQ(gBenchBoxes, 0) << gBenchBoxText;
    EXPECT_GT(Get("Layer14.TMP").size(), 10u);
    SetMessageBoxHooks(kept);

    // Stale pieces far off in VekAR9.TMP: nothing of them in layer 17.
    Put("VekAR9.TMP", {MakeRecord(11, 500, 500), MakeRecord(10, 510, 500)});
    const ClearRecords rings = RunEntry(4, square);
    ASSERT_GT(rings.size(), 10u);
    for (const TVectorRecord& r : rings) EXPECT_LT(f32(r.x), 21.0f);
}

// The plain rule of the repeated points: every copied record compared.
std::vector<TVectorRecord> PlainDrop(const std::vector<TVectorRecord>& in) {
    std::vector<TVectorRecord> out;
    bool pending = false;
    TVectorRecord held{};
    for (const TVectorRecord& r : in) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        bool rep = false;
        if (r.kind != 11 && out.size() > 3)
            for (const TVectorRecord& c : out)
                if (std::fabs(f64(c.x) - r.x) + std::fabs(f64(c.y) - r.y) <= 0.0001) rep = true;
        if (rep) {
            pending = true;
            held = r;
            continue;
        }
        if (pending) {
            if (held.kind != 11) out.push_back(MakeRecord(11, held.x, held.y, 0));
            out.push_back(held);
            pending = false;
        }
        out.push_back(r);
    }
    return out;
}

TEST(ClearingBenchHelpers, DropRepeatedPointsMatchesThePlainRuleAndScales) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> cell(0, 40);
    std::vector<TVectorRecord> in;
    for (int k = 0; k < 3000; ++k) {
        const u8 kind = k % 50 == 0 ? 11 : (k % 97 == 0 ? 151 : 10);
        // Points on a coarse lattice with jitter below and above the limit.
        const f32 jitter = (k % 3 == 0) ? 0.00004f : 0.0f;
        const int cx = cell(rng);
        const int cy = cell(rng);
        in.push_back(MakeRecord(kind, f32(cx * 0.001) + jitter, f32(cy * 0.001), 0.5f));
    }
    std::vector<TVectorRecord> fast;
    DropRepeatedPoints(in, fast);
    const std::vector<TVectorRecord> plain = PlainDrop(in);
    ASSERT_EQ(fast.size(), plain.size());
    EXPECT_EQ(0, std::memcmp(fast.data(), plain.data(), fast.size() * 13));
    // 200,000 distinct records: near-linear, well within a second or two.
    std::vector<TVectorRecord> big;
    for (int k = 0; k < 200000; ++k) big.push_back(MakeRecord(k ? 10 : 11, f32(k % 1000) * 0.01f, f32(k / 1000) * 0.01f));
    const auto t0 = std::chrono::steady_clock::now();
    DropRepeatedPoints(big, fast);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(fast.size(), big.size());
    EXPECT_LT(secs, 10.0);
}

TEST_F(ClearingBenchTest, PathSizesAreScaledAndCutAtZero) {
    // Values 1, 0.5, 0 (size 50, 24.75, -0.505): cut where the size is 0.
    Put("SRC.TMP", {MakeRecord(11, 0, 0, 1.0f), MakeRecord(12, 10, 0, 0.5f), MakeRecord(12, 20, 0, 0.0f),
                    MakeRecord(12, 30, 0, 1.0f)});
    MarkPathSizes("SRC.TMP", "DST.TMP", 0, -1, 50.0f, 1.0101f);
    const ClearRecords out = Get("DST.TMP");
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_NEAR(f64(out[0].value), 50.0, 1e-4);
    EXPECT_NEAR(f64(out[1].value), 24.7475, 1e-3);
    const double t = 24.7475 / (24.7475 + 0.505);
    EXPECT_NEAR(f64(out[2].x), 10 + 10 * t, 1e-3);  // the cut, size 0
    EXPECT_EQ(f32(out[2].value), 0.0f);
    EXPECT_EQ(out[3].kind, 11);  // the stretch starts again where the size rises above 0
    EXPECT_NEAR(f64(out[3].x), 20 + 10 * (0.505 / 50.505), 1e-3);
    EXPECT_EQ(out[4].kind, 12);
}

TEST(ClearingBenchHelpers, CornerCutBackOnConvexCorners) {
    const ClearRecords sq = BenchRing({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    std::vector<TVectorRecord> out;
    CutBackContourCorners(sq, out, 0.75f, 0);
    // Four corners, two points each, closed.
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_NEAR(f64(out[0].x), 0.0, 1e-6);
    EXPECT_NEAR(f64(out[0].y), 0.75, 1e-6);
    EXPECT_NEAR(f64(out[1].x), 0.75, 1e-6);
    EXPECT_EQ(f32(out[8].x), f32(out[0].x));
    // Side 1 (concave corners): a convex square stays as it is.
    CutBackContourCorners(sq, out, 0.75f, 1);
    EXPECT_EQ(out.size(), 5u);
}

}  // namespace
}  // namespace quor::test
