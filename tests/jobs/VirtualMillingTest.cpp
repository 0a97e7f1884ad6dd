// The frames of the virtual 3D milling on a fake clock (the worker cuts a
// small relief for real): the frame length from the feed and the period,
// frames that restart at every move, a contour shorter than a frame, the
// load adaptation of the period, '<' changing the factor and the frame
// length at once, the lengths of a path; and mutated path files through
// the 3D loop and the 2D player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "SimulationTestSupport.h"
#include "foundation/base/CamState.h"
#include "foundation/view/View.h"
#include "jobs/PathPlayer.h"
#include "jobs/SimulationWorker.h"
#include "jobs/VirtualMilling.h"
#include "support/Fixture.h"
#include "support/RecordBuilders.h"

namespace quor {
namespace {

// A clock that moves only when the loop sleeps.
struct TFakeSimClock {
    u32 now = 1000;
    u32 slept = 0;
};

struct TFrameLog {
    std::vector<std::vector<TVectorRecord>> frames;
};

class VirtualMilling : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        test::SimTestBlock(60, 80, 0.5f, tool_, 1.5f, 2.0f);
    }
    void TearDown() override {
        test::SimTestEnd();
        test::RunDirTest::TearDown();
    }
    // The host on the fake clock; every frame's points are kept.
    TSim3DHost Host(TSim3DRun& run) {
        TSim3DHost h;
        h.tickCount = [this] { return clock_.now; };
        h.sleep = [this](i32 ms) {
            clock_.now += u32(ms);
            clock_.slept += u32(ms);
        };
        h.drawFrame = [this, &run](const TExtent2D&) {
            log_.frames.emplace_back(run.batch.begin(), run.batch.begin() + run.count);
        };
        return h;
    }
    TSim3DRun Run() {
        TSim3DRun run;
        run.tool = tool_;
        run.feed = tool_.VXY;
        run.depth = tool_.FEt;
        run.extent = MakeBox(0, 0, 40, 30);
        return run;
    }
    TToolRecord tool_ = test::SimTestTool(0, 0, 1, 1, 0.4f, 1.2f);
    TFakeSimClock clock_;
    TFrameLog log_;
};

f64 PlaneDistance(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(f64(a.x) - b.x, f64(a.y) - b.y);
}

TEST_F(VirtualMilling, FrameLengthIsFeedTimesPeriod) {
    EXPECT_FLOAT_EQ(StepPerFrame(1.2f, 1.0f, 80), 1.6f);
    EXPECT_FLOAT_EQ(StepPerFrame(3.0f, 0.5f, 40), 1.0f);
    TSim3DRun run = Run();
    TSim3DHost host = Host(run);
    // The clock ticks by 4 on every reading: the period and the minimum go
    // up to whole ticks above them.
    u32 t = 0;
    host.tickCount = [&t] { return t += 4; };
    CalibrateFramePeriod(run, host, 80, false);
    EXPECT_EQ(run.tick, 4);
    EXPECT_EQ(run.period, 84);
    EXPECT_EQ(run.minimum, 32);
    CalibrateFramePeriod(run, host, 20, true);
    EXPECT_EQ(run.period, 48) << "held at the shaded view's minimum";
}

// Two contours of 2D cuts: each starts with its move, the plunge to the
// depth and a first frame that ends one frame length after the contour's
// start; the following frames are a frame length apart (the speed loop
// corrects the length by 0.5 % per frame); every point is at the depth.
TEST_F(VirtualMilling, FramesRestartAtEveryMove) {
    TSim3DRun run = Run();
    TSim3DHost host = Host(run);
    CalibrateFramePeriod(run, host, 80, false);
    BeginToolSimulation(run, host);
    const f32 L = run.frameLength;
    ASSERT_NEAR(L, StepPerFrame(1.2f, 1.0f, run.period), 1e-6);
    std::vector<TVectorRecord> path = {test::M(2, 2),   test::L(12, 2), test::L(12, 4), test::R(9, 0, 0),
                                       test::M(20, 20), test::L(30, 20)};
    const f32 depth = run.depth;
    PlaySimulationRecords(run, host, path.data(), i32(path.size()));
    ASSERT_GE(log_.frames.size(), 10u);
    const auto& first = log_.frames[0];
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(+first[0].kind, 11);
    EXPECT_EQ(+first[1].kind, 12) << "the plunge at the move point";
    EXPECT_FLOAT_EQ(+first[1].x, 2.0f);
    EXPECT_FLOAT_EQ(+first[1].value, depth);
    EXPECT_NEAR(PlaneDistance(first[0], first.back()), L, 1e-4);
    // The frame that starts the second contour.
    std::size_t second = 0;
    for (std::size_t k = 0; k < log_.frames.size(); ++k)
        if (log_.frames[k][0].x == 20.0f && log_.frames[k][0].kind == 11) second = k;
    ASSERT_GT(second, 0u);
    const auto& s = log_.frames[second];
    EXPECT_NEAR(PlaneDistance(s[0], s.back()), run.frameLength, 0.05 * L);
    for (std::size_t k = 1; k + 1 < second; ++k) {
        const auto& f = log_.frames[k];
        if (f.size() == 3 && f.back().y == 2.0f) {
            EXPECT_NEAR(PlaneDistance(f.front(), f.back()), L, 0.03 * L);
        }
        for (const TVectorRecord& r : f) {
            if (r.kind == 12) {
                EXPECT_FLOAT_EQ(+r.value, depth);
            }
        }
    }
    // Frames take the period: the clock moved once per frame.
    EXPECT_NEAR(f64(clock_.slept), f64(log_.frames.size()) * run.period, 2.0 * run.period);
    EXPECT_NEAR(run.processed, 10 + 2 + 10, 1e-3) << "plunges add no length";
    EXPECT_NEAR(PathFileLength(path.data(), i32(path.size())), 22.0, 1e-6);
}

// A contour shorter than a frame gets no interpolated point: it goes to
// the worker whole at its block end.
TEST_F(VirtualMilling, ContourShorterThanAFrameIsSentAtItsEnd) {
    TSim3DRun run = Run();
    TSim3DHost host = Host(run);
    CalibrateFramePeriod(run, host, 80, false);
    BeginToolSimulation(run, host);
    std::vector<TVectorRecord> path = {test::M(5, 5), test::L(5.5f, 5), test::L(5.5f, 5.4f), test::R(9, 0, 0)};
    PlaySimulationRecords(run, host, path.data(), i32(path.size()));
    ASSERT_EQ(log_.frames.size(), 1u);
    const auto& f = log_.frames[0];
    ASSERT_EQ(f.size(), 4u) << "move, plunge and the two cuts";
    EXPECT_FLOAT_EQ(+f[2].x, 5.5f);
    EXPECT_FLOAT_EQ(+f[3].y, 5.4f);
    // The worker cut it: the cell at (5.25, 5) holds the depth.
    const std::vector<i16> got = test::ReliefHeights(ReadAll(RunPath("RELAR0.TMR")));
    EXPECT_EQ(got[std::size_t((59 - 10) * 80 + 10)], -40);
}

// Load above 100 % for 11 updates: the 12th takes the average and grows
// the period by one tick (never beyond 300 ms); below 60 % it shrinks (never
// below the minimum); between the two it stays.
TEST_F(VirtualMilling, LoadAdaptsThePeriodInTicks) {
    TSim3DRun run = Run();
    TSim3DHost host = Host(run);
    run.tick = 4;
    run.period = run.wait = 80;
    run.minimum = 32;
    run.toolStart = run.start = clock_.now;
    auto update = [&](i32 loadPercent) {
        run.frameStart = clock_.now - u32(run.period * loadPercent / 100);
        UpdateSimulationStatistics(run, host);
    };
    for (i32 k = 0; k < 11; ++k) update(150);
    EXPECT_EQ(run.period, 80);
    update(150);
    EXPECT_EQ(run.period, 84);
    EXPECT_EQ(run.wait, 84);
    EXPECT_EQ(run.averageLoad, 150);
    EXPECT_NEAR(run.frameLength, StepPerFrame(run.feed, run.factor, 84), 1e-6);
    for (i32 k = 0; k < 12 * 80; ++k) update(150);
    EXPECT_EQ(run.period, 300);
    for (i32 k = 0; k < 12 * 5; ++k) update(80);
    EXPECT_EQ(run.period, 300) << "60..100 % keeps the period";
    for (i32 k = 0; k < 12 * 100; ++k) update(10);
    EXPECT_EQ(run.period, 32);
}

// '<' opens the factor slider: the factor and the frame length change at
// once, and CamError is cleared.
TEST_F(VirtualMilling, FactorKeyChangesTheFrameLengthAtOnce) {
    TSim3DRun run = Run();
    TSim3DHost host = Host(run);
    CalibrateFramePeriod(run, host, 80, false);
    BeginToolSimulation(run, host);
    i32 keys = 0;
    host.key = [&keys]() -> u8 { return keys++ == 0 ? kSimKeyFactor : 0; };
    host.askFeedFactor = [](f32& f) {
        f = 2.5f;
        return true;
    };
    std::vector<TVectorRecord> path = {test::M(2, 2)};
    PlaySimulationRecords(run, host, path.data(), 1);
    EXPECT_FLOAT_EQ(run.factor, 2.5f);
    EXPECT_FLOAT_EQ(run.frameLength, StepPerFrame(run.feed, 2.5f, run.period));
    EXPECT_EQ(CamError, 0);
    // Esc with the question answered yes ends the loop with CamError 1.
    std::vector<TVectorRecord> more = {test::M(2, 2), test::L(30, 2), test::L(30, 20)};
    host.key = []() -> u8 { return kSimKeyEsc; };
    host.confirmAbort = [] { return true; };
    log_.frames.clear();
    PlaySimulationRecords(run, host, more.data(), 3);
    EXPECT_EQ(CamError, 1);
    EXPECT_LE(log_.frames.size(), 1u);
    EXPECT_FALSE(JoinSimulationThread()) << "no worker outlives the loop";
}

TEST_F(VirtualMilling, DamagedRecordsMakeNoExtent) {
    const TExtent2D layout = MakeBox(0, 0, 10, 10);
    TExtent3D e{};
    std::vector<TVectorRecord> ok = {test::M(1, 1), test::L(20, 3)};
    ASSERT_TRUE(SimulationRecordsUsable(ok.data(), 2));
    ASSERT_TRUE(SimulationExtent(ok.data(), 2, layout, 0.5f, e));
    EXPECT_FLOAT_EQ(+e.max.x, 20.0f);
    EXPECT_FLOAT_EQ(+e.max.value, 0.5f);
    for (const f32 bad : {std::nanf(""), INFINITY, 3e7f}) {
        std::vector<TVectorRecord> r = {test::M(1, 1), test::L(bad, 3)};
        EXPECT_FALSE(SimulationRecordsUsable(r.data(), 2)) << bad;
    }
    const TExtent2D thin = MakeBox(0, 0, 0.05f, 0.05f);
    std::vector<TVectorRecord> dot = {test::M(0.01f, 0.01f), test::L(0.02f, 0.02f)};
    EXPECT_FALSE(SimulationExtent(dot.data(), 2, thin, 0, e)) << "below 0.1 mm nothing is made";
}

// Mutated path files (bit flips, cuts, huge counts, values that are not
// numbers) through the 3D loop and the 2D player on fake clocks: each
// either refused by the record check or played to its end without a
// crash, a hang or a worker left running. QUOR_SIMULATION_FUZZ_CASES sets
// the number of cases.
TEST_F(VirtualMilling, FuzzedPathFilesPlayOrAreRefused) {
    std::vector<TVectorRecord> seed = {test::R(150, 1, 0, 0),  test::R(151, 1, 0, 0), test::R(156, 30, 0.5f, 0),
                                       test::R(157, 20000, 0, 1), test::M(2, 2),      test::L(12, 2),
                                       test::L(12, 8),          test::R(9, 0, 0),     test::R(11, 20, 10, -1),
                                       test::R(12, 20, 10, 0.3f), test::R(12, 26, 14, 0.6f), test::R(128, 2, 0),
                                       test::R(12, 30, 20, 0.2f), test::R(9, 0, 0)};
    const char* env = std::getenv("QUOR_SIMULATION_FUZZ_CASES");
    const i32 cases = env ? std::max(1, std::atoi(env)) : 300;
    // A fast feed (long frames) keeps damaged long segments to few frames.
    std::mt19937 rng(1003);
    i32 played = 0;
    for (i32 c = 0; c < cases; ++c) {
        std::vector<TVectorRecord> r = seed;
        u8* bytes = reinterpret_cast<u8*>(r.data());
        const std::size_t n = r.size() * 13;
        switch (rng() % 5) {
            case 0:
                for (i32 k = 0; k < 4; ++k) bytes[rng() % n] ^= u8(1u << (rng() % 8));
                break;
            case 1: r.resize(rng() % r.size()); break;
            case 2: {
                // Either within the table or far beyond what a record may hold.
                const i32 e = rng() % 2 ? i32(rng() % 8) : 21 + i32(rng() % 100);
                r[rng() % r.size()].x = f32(std::min(std::ldexp(1.0, e), 1e38));
                break;
            }
            case 3: r[rng() % r.size()].value = std::nanf(""); break;
            default: r[rng() % r.size()].kind = u8(rng()); break;
        }
        SCOPED_TRACE(c);
        CamError = 0;
        if (!SimulationRecordsUsable(r.data(), i32(r.size()))) continue;
        ++played;
        TSim3DRun run = Run();
        TSim3DHost host = Host(run);
        CalibrateFramePeriod(run, host, 80, false);
        BeginToolSimulation(run, host);
        PlaySimulationRecords(run, host, r.data(), i32(r.size()));
        EXPECT_FALSE(JoinSimulationThread());
        CamError = 0;
        TPlayerState s;
        s.feed = 2.0f;
        TPlayerHost ph;
        ph.sleep = [](i32) {};
        PlayPathRecords(s, ph, r.data(), i32(r.size()));
        log_.frames.clear();
    }
    EXPECT_GT(played, cases / 3);
}

}  // namespace
}  // namespace quor
