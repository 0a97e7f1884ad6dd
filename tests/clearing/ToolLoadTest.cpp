// Feed control by the tool load: the feed rule and the grid table, the
// engagement angle against the textbook model of a cutter in a slot and
// along a wall, the removal, the feed records of the adjusted block, whole
// blocks through ToolLoadControlBlock (the user's relief kept byte for
// byte), bad blocks and a fuzz run over mutated layer files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <random>

#include "ClearingFiles.h"
#include "clearing/ToolLoad.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"

namespace quor::test {
namespace {

TToolLoadSettings LoadDefaults() {
    TToolLoadSettings s{};
    s.upperAngle = 95;
    s.lowerAngle = 45;
    s.feedAbove = 60;
    s.feedBelow = 150;
    s.targetLayer = 16;
    s.targetFile = "Layer16.TMP";
    return s;
}

// A cylindrical cutter of the diameter, depth and feed (m/min).
TToolRecord LoadCutter(f32 diameter, f32 depth, f32 feed) {
    TToolRecord t{};
    t.FrS = diameter / 2;
    t.SnR = diameter / 2;
    t.FEt = depth;
    t.VXY = feed;
    t.WSt = 1;
    return t;
}

TEST(ToolLoadRules, FeedByAngleAndGridTable) {
    const TToolLoadSettings s = LoadDefaults();
    struct Case {
        i32 angle;
        f32 feed;
    };
    // Defaults with Vxy 1000: raised below 45, lowered above 95, the
    // thresholds themselves keep the feed; free air (0) is raised.
    for (const Case& c : {Case{0, 1500}, Case{44, 1500}, Case{45, 1000}, Case{70, 1000}, Case{95, 1000},
                          Case{96, 600}, Case{179, 600}})
        EXPECT_FLOAT_EQ(FeedByAngle(c.angle, 1000.0f, s), c.feed) << c.angle;
    struct Step {
        i32 n;
        f32 step;
    };
    for (const Step& c : {Step{0, 0.015f}, Step{100, 0.015f}, Step{101, 0.02f}, Step{200, 0.02f}, Step{500, 0.05f},
                          Step{1000, 0.1f}, Step{2000, 0.2f}, Step{5000, 0.5f}, Step{5001, 0.0f}, Step{-1, 0.0f}})
        EXPECT_FLOAT_EQ(StockGridStep(c.n), c.step) << c.n;
    // 100.4 mm rounds to 100: step 0.015, samples 20 steps = 0.3 mm apart.
    EXPECT_FLOAT_EQ(StockGridStep(i32(std::lround(100.4))) * kToolLoadSampleSteps, 0.3f);
}

TEST(ToolLoadRules, SamplesEveryStepWithTheStartMarked) {
    std::vector<TVectorRecord> recs = {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0, 2), MakeRecord(10, 1, 1, 2),
                                       MakeRecord(151, 9, 9), MakeRecord(11, 5, 5), MakeRecord(10, 5, 5.25f, 2)};
    std::vector<TToolLoadSample> s;
    SampleBlockPath(recs.data(), i32(recs.size()), 0.3f, s);
    // Move-to, 6 along the first polyline (2 mm: 0.3 .. 1.8), move-to, none
    // on the 0.25 mm stretch.
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(i32(s[0].mark), 1);
    EXPECT_EQ(i32(s[1].mark), 1);
    EXPECT_EQ(i32(s[2].mark), 2);
    EXPECT_NEAR(f64(s[1].x), 0.3, 1e-6);
    EXPECT_NEAR(f64(s[1].z), 0.6, 1e-6);  // the ramp from the move-to
    EXPECT_EQ(i32(s[1].source), 1);
    EXPECT_NEAR(f64(s[4].x), 1.0, 1e-5);  // 1.2 along: on the second segment
    EXPECT_NEAR(f64(s[4].y), 0.2, 1e-5);
    EXPECT_EQ(i32(s[4].source), 2);
    EXPECT_NEAR(f64(s[4].direction), kPi / 2, 1e-6);
    EXPECT_EQ(i32(s[7].mark), 1);
    EXPECT_EQ(i32(s[7].source), 4);
}

// A grid of the step over [-20, 20]^2, cells cut (2000 steps) where
// cut(x, y) says so.
template <class F>
TStockGrid LoadGrid(f32 step, F cut) {
    TStockGrid g;
    g.x0 = g.y0 = -20;
    g.step = step;
    g.columns = g.rows = i32(40 / step) + 1;
    g.cells.assign(std::size_t(g.columns) * std::size_t(g.rows), 0);
    for (i32 r = 0; r < g.rows; ++r)
        for (i32 c = 0; c < g.columns; ++c)
            if (cut(g.x0 + c * step, g.y0 + r * step)) g.cells[std::size_t(r) * std::size_t(g.columns) + std::size_t(c)] = 2000;
    return g;
}

TEST(ToolLoadRules, EngagementAngleFollowsTheCutterModel) {
    // A 10 mm cutter (5 mm in cells) travelling along +x at the origin.
    const f32 step = 0.05f;
    TToolLoadDirections table;
    BuildDirectionTable(5.0 / step, table);
    TToolLoadSample s{};
    s.mark = 2;
    // Full stock: a slot, the whole front half engaged.
    EXPECT_EQ(EngagementAngle(LoadGrid(step, [](f64, f64) { return false; }), table, s), 179);
    // Free air.
    EXPECT_EQ(EngagementAngle(LoadGrid(step, [](f64, f64) { return true; }), table, s), 0);
    // Along a wall: material from y = 3 on (2 mm radial depth), on either
    // side and in either direction of travel.
    const f64 model = std::acos(1 - 2.0 * 2 / 10) / kDegToRad;
    for (const f32 dir : {0.0f, f32(kPi)}) {
        s.direction = dir;
        EXPECT_NEAR(EngagementAngle(LoadGrid(step, [](f64, f64 y) { return y < 3; }), table, s), model, 3.0);
        EXPECT_NEAR(EngagementAngle(LoadGrid(step, [](f64, f64 y) { return y > -3; }), table, s), model, 3.0);
    }
    // Half the cutter (radial depth 5): 90.
    s.direction = 0;
    EXPECT_NEAR(EngagementAngle(LoadGrid(step, [](f64, f64 y) { return y < 0; }), table, s), 90.0, 3.0);
}

TEST(ToolLoadRules, RemovalRaisesCellsOnceAndMeasuresTheLoad) {
    TStockGrid g = LoadGrid(0.1f, [](f64, f64) { return false; });
    g.heightStep = 0.001f;
    TToolLoadProfile flat;
    flat.flat = true;
    flat.length = 2;
    flat.step = 0.001f;
    flat.samples.assign(2000, 0.0f);
    TToolLoadSample s{};
    s.z = 1.5f;
    EXPECT_NEAR(RemoveStockAt(g, flat, s), 1500.0, 1e-3);
    EXPECT_EQ(g.At(200, 200), 1500);
    EXPECT_EQ(g.At(200 + 21, 200), 0);  // 2.1 mm off: outside the disc
    // The same place again removes nothing; a shallower pass neither.
    EXPECT_EQ(RemoveStockAt(g, flat, s), 0.0f);
    s.z = 0.0004f;
    EXPECT_EQ(RemoveStockAt(g, flat, s), 0.0f);
    // A ball profile cuts less deep away from the axis.
    TToolLoadProfile ball;
    ball.length = 2;
    ball.step = 2.0f / 2000;
    ball.samples.resize(2000);
    // Height of the cutting surface above its rim at distance k step.
    for (int k = 0; k < 2000; ++k) ball.samples[std::size_t(k)] = f32(std::sqrt(4 - (k * 0.001) * (k * 0.001)));
    ball.tip = 2;
    TStockGrid b = LoadGrid(0.1f, [](f64, f64) { return false; });
    TToolLoadSample c{};
    c.z = 1.0f;
    RemoveStockAt(b, ball, c);
    EXPECT_EQ(b.At(200, 200), 1000);
    EXPECT_LT(b.At(205, 200), 1000);
    EXPECT_GT(b.At(205, 200), 0);
}

class ToolLoadBlockTest : public ClearingFileTest {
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
};

TEST_F(ToolLoadBlockTest, FeedRecordsOnlyWhereTheFeedChanges) {
    const TToolLoadSettings s = LoadDefaults();
    const std::vector<TVectorRecord> block = {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0, 1), MakeRecord(10, 20, 0, 1)};
    TToolRecord tool = LoadCutter(6, 1, 1.0f);
    auto sample = [](u8 mark, f32 x, i32 source, i32 angle) {
        TToolLoadSample t{};
        t.mark = mark;
        t.kind = 10;
        t.x = x;
        t.z = 1;
        t.source = source;
        t.angle = angle;
        return t;
    };
    // Kind 1 changes nothing; 60 keeps 1.0; two at 179 give one record
    // of 0.6; 10 gives 1.5.
    const std::vector<TToolLoadSample> samples = {sample(1, 0, 0, 0),    sample(1, 2, 1, 0),
                                                  sample(2, 4, 1, 60),   sample(2, 6, 1, 179),
                                                  sample(2, 8, 1, 179),  sample(2, 12, 2, 10)};
    WriteFeedAdjustedBlock(block.data(), 3, tool, samples, s, "OUT.TMP");
    const ClearRecords out = Get("OUT.TMP");
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(i32(out[0].kind), 11);
    EXPECT_EQ(i32(out[1].kind), kToolLoadFeedKind);
    EXPECT_FLOAT_EQ(f32(out[1].x), 0.6f);
    EXPECT_FLOAT_EQ(f32(out[1].y), 1.0f);  // the tool's depth, so that writers keep cutting
    EXPECT_FLOAT_EQ(f32(out[1].value), 0.0f);
    EXPECT_FLOAT_EQ(f32(out[2].x), 6.0f);
    EXPECT_EQ(f32(out[3].x), 10.0f);  // the block's own record
    EXPECT_FLOAT_EQ(f32(out[4].x), 1.5f);
    EXPECT_FLOAT_EQ(f32(out[5].x), 12.0f);
    EXPECT_EQ(f32(out[6].x), 20.0f);
}

// A slot then a pass beside it: the slot runs lowered, the free-air
// return raised, and the user's relief is back byte for byte.
TEST_F(ToolLoadBlockTest, BlockGetsFeedRecordsAndTheReliefStays) {
    const std::string relief = std::string("user relief bytes\0\1\2", 20);
    WriteAll(RunPath("RELAR0.TMR"), relief);
    WriteAll(RunPath("RELAR0.BAK"), "user backup");
    std::vector<TVectorRecord> block = {MakeRecord(11, 0, 0), MakeRecord(10, 20, 0), MakeRecord(10, 20, 2.5f),
                                        MakeRecord(10, 0, 2.5f), MakeRecord(10, 0, 0), MakeRecord(10, 20, 0)};
    ToolLoadControlBlock(block.data(), i32(block.size()), LoadCutter(6, 2, 1.0f));
    EXPECT_EQ(CamError, 0);
    EXPECT_FLOAT_EQ(f32(block[1].value), 2.0f);  // line-tos at the tool depth
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), "user backup");
    EXPECT_FALSE(Exists(RunPath(kToolLoadSampleFile)));
    const ClearRecords out = Get("Layer16.TMP");
    std::vector<f32> feeds;
    for (const TVectorRecord& r : out)
        if (r.kind == kToolLoadFeedKind) feeds.push_back(f32(r.x));
    // The slot lowered, the pass beside it (2.5 mm radial depth, about 80
    // degrees) at the tool's feed, the run back along the cut slot in free
    // air raised.
    ASSERT_GE(feeds.size(), 3u);
    EXPECT_FLOAT_EQ(feeds.front(), 0.6f);
    EXPECT_NE(std::find(feeds.begin(), feeds.end(), 1.0f), feeds.end());
    EXPECT_FLOAT_EQ(feeds.back(), 1.5f);
    for (f32 f : feeds) EXPECT_TRUE(f == 0.6f || f == 1.0f || f == 1.5f) << f;
    // Every record of the block is in the copy, in order.
    std::size_t k = 0;
    for (const TVectorRecord& r : out)
        if (k < block.size() && std::memcmp(&r, &block[k], 13) == 0) ++k;
    EXPECT_EQ(k, block.size());
}

TEST_F(ToolLoadBlockTest, BadBlocksGetTheirNamedErrors) {
    WriteAll(RunPath("RELAR0.TMR"), "kept");
    struct Case {
        const char* name;
        std::vector<TVectorRecord> block;
        TToolRecord tool;
        i32 error;
    };
    const f32 nan = std::nanf("");
    const std::vector<Case> cases = {
        {"NaN", {MakeRecord(11, 0, 0), MakeRecord(10, nan, 5)}, LoadCutter(6, 1, 1), kCamErrToolLoadBlockTooLarge},
        {"1e30", {MakeRecord(11, 0, 0), MakeRecord(10, 1e30f, 5)}, LoadCutter(6, 1, 1), kCamErrToolLoadBlockTooLarge},
        {"5000.6 mm grown", {MakeRecord(11, 0, 0), MakeRecord(10, 4997.6f, 0)}, LoadCutter(2, 1, 1),
         kCamErrToolLoadBlockTooLarge},
        {"depth -1e30", {MakeRecord(11, 0, 0), MakeRecord(156, 1, -1e30f, -1), MakeRecord(10, 5, 5)},
         LoadCutter(6, 1, 1), 0},
        {"no shape", {MakeRecord(11, 0, 0), MakeRecord(10, 5, 5)}, LoadCutter(0, 1, 1), kCamErrToolLoadNoProfile},
        {"no station", {MakeRecord(11, 0, 0), MakeRecord(10, 5, 5)}, [] {
             TToolRecord t = LoadCutter(6, 1, 1);
             t.WSt = 0;
             return t;
         }(), kCamErrToolLoadNoProfile},
    };
    for (const Case& c : cases) {
        std::vector<TVectorRecord> b = c.block;
        const i32 before = FileRecordCount("Layer16.TMP");
        ToolLoadControlBlock(b.data(), i32(b.size()), c.tool);
        EXPECT_EQ(CamError, c.error) << c.name;
        if (c.error != 0) {
            EXPECT_EQ(FileRecordCount("Layer16.TMP"), before) << c.name;
        }
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), "kept") << c.name;
    }
    // 5000.6 mm grown: the grid is refused before anything is allocated.
    TExtent3D e{};
    e.max.x = 5000.6f;
    e.max.y = 1;
    TStockGrid g;
    EXPECT_FALSE(CreateStockRelief(e, 0, g));
    EXPECT_TRUE(g.cells.empty());
}

// Mutated layer files (bit flips, cuts, huge counts, non-finite floats)
// through the per-block routine: an error code or a block, never a crash,
// and the relief always back. QUOR_FUZZ_CASES sets the number of cases.
TEST_F(ToolLoadBlockTest, FuzzMutatedLayerFiles) {
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env ? std::max(1, std::atoi(env)) : 300;
    WriteAll(RunPath("RELAR0.TMR"), "relief");
    std::vector<TVectorRecord> seed = {MakeRecord(150, 3, 3, 0), MakeRecord(156, 1, 1, 0), MakeRecord(157, 0, 0, 1),
                                       MakeRecord(11, 0, 0),     MakeRecord(10, 8, 0),     MakeRecord(10, 8, 3),
                                       MakeRecord(10, 0, 3),     MakeRecord(12, 0, 6, 1),  MakeRecord(9, 0, 0)};
    std::mt19937 rng(20261215);
    const f32 specials[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f, -1e30f, 5000.6f, 0.0f, -1.0f};
    for (int n = 0; n < cases; ++n) {
        std::string bytes(reinterpret_cast<const char*>(seed.data()), seed.size() * 13);
        const int kind = int(rng() % 4);
        if (kind == 0) {
            for (int f = 0; f < 3; ++f) bytes[rng() % bytes.size()] ^= char(1u << (rng() % 8));
        } else if (kind == 1) {
            bytes.resize(rng() % bytes.size());
        } else if (kind == 2) {
            const std::size_t rec = rng() % seed.size();
            const std::size_t at = rec * 13 + 1 + 4 * (rng() % 3);
            std::memcpy(&bytes[at], &specials[rng() % 8], 4);
        } else {
            // A long run of repeated records.
            const std::string rec = bytes.substr(13 * (4 + rng() % 3), 13);
            for (int k = 0; k < 2000; ++k) bytes += rec;
        }
        std::vector<TVectorRecord> recs(bytes.size() / 13);
        if (!recs.empty()) std::memcpy(recs.data(), bytes.data(), recs.size() * 13);
        ToolLoadControlBlock(recs.data(), i32(recs.size()), LoadCutter(2, 1, 1));
        EXPECT_TRUE(CamError == 0 || CamError == kCamErrToolLoadBlockTooLarge || CamError == kCamErrToolLoadNoProfile ||
                    CamError == kCamErrToolLoadTooManySamples)
            << n << " " << CamError;
        ASSERT_EQ(ReadAll(RunPath("RELAR0.TMR")), "relief") << n;
        CamError = 0;
        std::remove("Layer16.TMP");
    }
}

}  // namespace
}  // namespace quor::test
