// The climb/conventional check against shapely (a probe of 1.1 w to the left
// of every sub-point, against the segments cut before), its edge cases, the
// feed records it writes (read back through the program writer by rs274),
// Esc, the record limit and mutated paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>

#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "ClearingFiles.h"
#include "clearing/SideEngagement.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoWriter.h"

namespace quor::test {
namespace {

class SideEngagementTest : public ClearingFileTest {
protected:
    void TearDown() override {
        KernelSignals.escPressed = nullptr;
        CamError = 0;
        ClearingFileTest::TearDown();
    }
};

ClearRecords SidePocketPath() {
    ClearRecords p;
    // Zig-zag rows 1.5 apart (inside the probe of 2.2), then 3 apart.
    std::vector<std::pair<double, double>> zig;
    for (int row = 0; row < 4; ++row) {
        const double y = row * 1.5;
        zig.push_back({row % 2 ? 20.0 : 0.0, y});
        zig.push_back({row % 2 ? 0.0 : 20.0, y});
    }
    for (int row = 0; row < 3; ++row) {
        const double y = 4.5 + (row + 1) * 3.0;
        zig.push_back({row % 2 ? 20.0 : 0.0, y});
        zig.push_back({row % 2 ? 0.0 : 20.0, y});
    }
    AddClearPolyline(p, zig);
    // A frame around it, a kind-12 point and a jumble of random segments.
    AddClearPolyline(p, {{-1.5, -1.5}, {21.5, -1.5}, {21.5, 15}, {-1.5, 15}, {-1.5, -1.5}});
    p.push_back(MakeRecord(12, -3, 20, 3.0f));
    std::mt19937 rng(1221);
    std::uniform_real_distribution<double> u(-2.0, 22.0);
    std::vector<std::pair<double, double>> walk;
    for (int i = 0; i < 25; ++i) walk.push_back({u(rng), u(rng)});
    AddClearPolyline(p, walk);
    return p;
}

TEST_F(SideEngagementTest, MarksAgreeWithShapelyProbes) {
    const ClearRecords path = SidePocketPath();
    Put("SIDE.TMP", path);
    const f32 w = 2.0f, s = 0.4f;
    const std::vector<std::string> lines =
        AskClearingOracle("side " + RunPath("SIDE.TMP") + " " + std::to_string(w) + " " + std::to_string(s));
    ASSERT_GT(lines.size(), 300u);
    ClearRecords recs = path;
    MarkSideEngagement(recs, false, w, s, 10.0f, 100.0f, true);
    ASSERT_EQ(CamError, 0);
    const std::vector<TSideStretch> st = SideStretches(recs);
    int free = 0, cut = 0;
    std::size_t from = 0;
    for (const std::string& l : lines) {
        std::istringstream in(l);
        f64 x = 0, y = 0;
        int expected = -1;
        in >> x >> y >> expected;
        const int got = SideMarkAt(st, from, x, y);
        EXPECT_EQ(got, expected) << "sub-stretch through " << x << " " << y;
        (expected ? free : cut)++;
    }
    // Both kinds occur, so the comparison proves something.
    EXPECT_GT(free, 20);
    EXPECT_GT(cut, 20);
}

TEST_F(SideEngagementTest, EdgeCases) {
    const f32 w = 1.0f;
    {
        SCOPED_TRACE("a single line: marked whole, one reduced feed before it, none after");
        ClearRecords r{MakeRecord(11, 0, 0, 7.0f), MakeRecord(10, 10, 0, 5.0f)};
        MarkSideEngagement(r, false, w, 0.2f, 40.0f, 50.0f, true);
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[0].kind, 11);
        EXPECT_EQ(f32(r[0].value), 0.0f);
        EXPECT_EQ(r[1].kind, kFeedChangeKind);
        EXPECT_FLOAT_EQ(f32(r[1].x), 20.0f);
        EXPECT_EQ(r[2].kind, 10);
        EXPECT_EQ(f32(r[2].value), 1.0f);
    }
    struct TParallel {
        f32 gap;
        bool marked;
    };
    for (const TParallel& c : {TParallel{1.09f, false}, TParallel{1.11f, true}}) {
        SCOPED_TRACE("second pass at " + std::to_string(c.gap) + " w with the first on its left");
        // Travelling in +x the left side is +y: the first pass lies there.
        ClearRecords r{MakeRecord(11, 0, c.gap), MakeRecord(10, 10, c.gap), MakeRecord(11, 0, 0),
                       MakeRecord(10, 10, 0)};
        MarkSideEngagement(r, false, w, 0.2f, 40.0f, 50.0f, true);
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.back().kind, 10);
        EXPECT_EQ(f32(r.back().value) > 0.0f, c.marked);
    }
    {
        SCOPED_TRACE("a zero-length segment and a line before any move-to write nothing");
        ClearRecords r{MakeRecord(10, 3, 3, 9.0f), MakeRecord(11, 0, 0), MakeRecord(10, 0, 0, 4.0f),
                       MakeRecord(10, 5, 0, 4.0f)};
        MarkSideEngagement(r, false, w, 0.2f, 40.0f, 100.0f, true);
        int lines = 0;
        for (const TVectorRecord& x : r)
            if (x.kind == 10) {
                ++lines;
                EXPECT_EQ(f32(x.value), 1.0f);
                EXPECT_EQ(f32(x.x), 5.0f);
            }
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(r.front().kind, 11);
    }
    {
        SCOPED_TRACE("without write the records stay as they are");
        const ClearRecords in{MakeRecord(11, 0, 0, 7.0f), MakeRecord(10, 10, 0, 5.0f)};
        ClearRecords r = in;
        MarkSideEngagement(r, false, w, 0.2f, 40.0f, 50.0f, false);
        ASSERT_EQ(r.size(), in.size());
        EXPECT_EQ(0, std::memcmp(r.data(), in.data(), in.size() * 13));
    }
}

TEST_F(SideEngagementTest, FeedRecordsFollowThePathsFeeds) {
    // First pass free (reduced), second pass beside it cut (restored), a
    // feed change of 60 in the path, a feed of 0 that must not be taken,
    // then a free pass again.
    ClearRecords r{MakeRecord(11, 0, 1), MakeRecord(10, 10, 1),   MakeRecord(11, 0, 0),
                   MakeRecord(10, 10, 0), MakeRecord(156, 60, 0), MakeRecord(156, 0, 0),
                   MakeRecord(11, 0, 50), MakeRecord(10, 10, 50)};
    MarkSideEngagement(r, false, 1.0f, 0.2f, 40.0f, 50.0f, true);
    std::vector<f32> feeds;
    for (const TVectorRecord& x : r)
        if (x.kind == kFeedChangeKind) feeds.push_back(f32(x.x));
    EXPECT_EQ(feeds, (std::vector<f32>{20.0f, 40.0f, 60.0f, 0.0f, 30.0f}));
}

TEST_F(SideEngagementTest, FeedRecordsKeepTheDepthOfTheirPathBlock) {
    // Two path blocks (depth 0.5, tool value 2; depth 1.5, tool value 3),
    // each with passes 1.5 apart and one 3 apart: reduced and restored
    // feeds in both. A feed record is read as a header record: with y 0 the
    // program writer cut the rest of the block at the work surface.
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    NewParamBlock();
    ResetParamsToDefaults();
    TDinIsoSettings settings = StoredRecord14();
    settings.CurrentDialect = 0;
    StoreRecord14(settings);
    struct TBlock {
        f32 depth, toolValue;
        f32 y0;
    } blocks[] = {{0.5f, 2.0f, 0.0f}, {1.5f, 3.0f, 40.0f}};
    ClearRecords job;
    for (const TBlock& b : blocks) {
        ClearRecords passes;
        AddClearPolyline(passes, {{0.0, b.y0}, {20.0, b.y0}, {20.0, b.y0 + 1.5}, {0.0, b.y0 + 1.5},
                                  {0.0, b.y0 + 4.5}, {20.0, b.y0 + 4.5}});
        AddNcPathBlock(job, b.depth < 1 ? "Engraver 30" : "Cutter 3mm", 0.2f, 0.0f, b.depth, b.toolValue, 18000,
                       b.depth < 1 ? 1 : 3, passes);
    }
    MarkSideEngagement(job, false, 2.0f, 0.4f, 40.0f, 50.0f, true);
    ASSERT_EQ(CamError, 0);
    int feeds = 0;
    std::size_t block = 0;
    bool inBlock = false;
    for (const TVectorRecord& r : job) {
        if (r.kind == 155) {
            // The header's own 156 follows its 155.
            if (inBlock) ++block;
            inBlock = true;
        }
        if (r.kind != kFeedChangeKind) continue;
        ASSERT_LT(block, std::size(blocks));
        EXPECT_FLOAT_EQ(f32(r.y), blocks[block].depth) << "feed " << f32(r.x);
        EXPECT_FLOAT_EQ(f32(r.value), blocks[block].toolValue) << "feed " << f32(r.x);
        ++feeds;
    }
    EXPECT_GE(feeds, 2 + 4);  // the headers and at least a reduction and a restore each

    Put("JOB.TMP", job);
    WriteDinIsoProgram(RunPath("JOB.TMP"), RunPath("JOB.NC"), "JOB", true, 0);
    const std::string program = ReadAll(RunPath("JOB.NC"));
    std::string calls;
    ASSERT_TRUE(InterpretWithRs274(RunDir(), program, "T1 P1 D0.2 Z0 ;engraver\nT3 P3 D0.2 Z0 ;cutter\n", calls))
        << program << ReadAll(RunPath("rs274.log"));
    // Every cut across the passes lies at its block's depth below the work
    // zero (the second block's passes from y = 40).
    int cuts = 0;
    for (const TCanonMove& m : CanonMoves(calls)) {
        if (m.kind == 'T' || std::fabs(m.from.z - m.to.z) > 1e-6) continue;  // traverses, plunges and lifts
        if (std::hypot(m.to.x - m.from.x, m.to.y - m.from.y) < 1e-6) continue;
        const f32 depth = m.to.y >= 39.0 ? blocks[1].depth : blocks[0].depth;
        EXPECT_NEAR(m.to.z, -depth, 1e-3) << "cut to (" << m.to.x << ", " << m.to.y << ")\n" << program;
        ++cuts;
    }
    EXPECT_GE(cuts, 6);
}

TEST_F(SideEngagementTest, EscLeavesTheRecordsAndLimitIsReported) {
    const ClearRecords in{MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(10, 10, 10)};
    ClearRecords r = in;
    KernelSignals.escPressed = [] { return true; };
    MarkSideEngagement(r, false, 1.0f, 0.2f, 40.0f, 50.0f, true);
    EXPECT_EQ(CamError, 1);
    ASSERT_EQ(r.size(), in.size());
    EXPECT_EQ(0, std::memcmp(r.data(), in.data(), in.size() * 13));
    KernelSignals.escPressed = nullptr;
    CamError = 0;
    // A path whose marks change at every step passes the limit: 301.
    ClearRecords big;
    big.push_back(MakeRecord(11, 0, 0));
    for (int i = 1; i < 130000; ++i) big.push_back(MakeRecord(10, f32(i % 2 ? 1 : 0), f32(i) * 0.01f));
    for (int i = 0; i < 80000; ++i) big.push_back(MakeRecord(10, f32(i % 7), 1400.0f + f32(i % 5)));
    MarkSideEngagement(big, false, 1.0f, 0.2f, 40.0f, 50.0f, true);
    EXPECT_EQ(CamError, kSideEngagementTooLong);
    EXPECT_LE(big.size(), std::size_t(kSideEngagementLimit));
}

// Mutated paths: bit flips, cuts, huge and non-finite numbers. The kernel
// finishes, never writes more than the limit, and writes only kinds it may.
TEST_F(SideEngagementTest, MutatedPathsDoNotCrash) {
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 300;
    std::mt19937 rng(20261214);
    const ClearRecords seed = [] {
        ClearRecords s = SidePocketPath();
        s.insert(s.begin() + 3, MakeRecord(156, 30, 0));
        return s;
    }();
    const f32 specials[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f, 1e-30f};
    for (int c = 0; c < cases; ++c) {
        ClearRecords r = seed;
        std::string bytes(reinterpret_cast<const char*>(r.data()), r.size() * 13);
        const int flips = 1 + int(rng() % 8);
        for (int k = 0; k < flips; ++k) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 3) {
                case 0: bytes[at] = char(bytes[at] ^ (1 << (rng() % 8))); break;
                case 1: {
                    const std::size_t rec = at / 13 * 13;
                    const f32 v = specials[rng() % 7];
                    std::memcpy(&bytes[rec + 1 + 4 * (rng() % 3)], &v, 4);
                    break;
                }
                default: bytes.resize(std::max<std::size_t>(13, at)); break;
            }
        }
        r.assign(bytes.size() / 13, TVectorRecord{});
        std::memcpy(r.data(), bytes.data(), r.size() * 13);
        CamError = 0;
        MarkSideEngagement(r, false, 1.0f + f32(c % 3), 0.3f, 40.0f, 50.0f, c % 2 == 0);
        EXPECT_LE(r.size(), std::size_t(kSideEngagementLimit));
        if (c % 2 == 0) {
            for (const TVectorRecord& x : r) {
                if (x.kind == 10 || x.kind == 11) {
                    EXPECT_TRUE(std::isfinite(f32(x.x)) && std::isfinite(f32(x.y)));
                }
                if (x.kind == kFeedChangeKind) {
                    EXPECT_TRUE(!(f32(x.x) > 0) || std::isfinite(f32(x.x)));
                }
            }
        }
    }
}

}  // namespace
}  // namespace quor::test
