// The correction on work files: the same results as in memory, the overflow
// file of a crowded grid, and Esc leaving every file closed.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "CorrFixtures.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

class RadiusCorrectionFilesTest : public RunDirTest {
protected:
    void WriteInput(const std::vector<TVectorRecord>& recs) {
        WriteAll(RunPath("IN.TMP"), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
    }
    static int OpenFiles() {
        int n = 0;
        DIR* d = opendir("/proc/self/fd");
        while (d && readdir(d)) ++n;
        if (d) closedir(d);
        return n;
    }
};

// The poll at which the test's Esc hook answers yes.
int gEscAt = 0;
int gPolls = 0;

std::string BytesText(const std::vector<u8>& v) { return std::string(v.begin(), v.end()); }

TEST_F(RadiusCorrectionFilesTest, FilesMatchTheRunInMemory) {
    auto recs = RingsToRecords({Rect(0, 0, 30, 20), Circle(10, 10, 4, 72, true), Rect(20, 5, 25, 15, true)});
    WriteInput(recs);
    RunRadiusCorrection("IN.TMP", 0, 1.0f, kRound20, kPiF);
    ASSERT_EQ(CamError, 0);
    CorrRun mem;
    mem.Run(recs, 0, 1.0f, kRound20, kPiF);
    EXPECT_EQ(ReadAll(RunPath("VekAR7.TMP")), BytesText(mem.prepared.bytes));
    EXPECT_EQ(ReadAll(RunPath("VekAR6.TMP")), BytesText(mem.points.bytes));
    EXPECT_EQ(ReadAll(RunPath("VekAR5.TMP")), BytesText(mem.index.bytes));
    EXPECT_FALSE(Exists(RunPath("VekAR3.TMP")));
}

// A small circle far from a large outline: the grid is coarse, the circle's
// cells overflow into VekAR3.TMP, and its path is the one it gets alone.
TEST_F(RadiusCorrectionFilesTest, CrowdedCellsOverflow) {
    Ring circle = Circle(500, 500, 3, 800, true);
    CorrRun alone;
    alone.Run(RingsToRecords({Circle(500, 500, 3, 800, false)}), 1, 0.1f, kRound20, kPiF);
    ASSERT_EQ(alone.error, 0);

    // In memory: the overflow store is used.
    struct Watched : MemoryOverflowStore {
        bool created = false;
        bool Create() override { created = true; return MemoryOverflowStore::Create(); }
    };
    CamError = 0;
    MemorySink a(25), b(25), c(4);
    Watched overflow;
    CorrTargets t{a, b, c, overflow};
    auto both = RingsToRecords({Rect(0, 0, 1000, 1000), circle});
    RunRadiusCorrectionOn(both.data(), i32(both.size()), 0, 0.1f, kRound20, kPiF, t);
    ASSERT_EQ(CamError, 0);
    EXPECT_TRUE(overflow.created);

    WriteInput(both);
    RunRadiusCorrection("IN.TMP", 0, 0.1f, kRound20, kPiF);
    ASSERT_EQ(CamError, 0);
    EXPECT_FALSE(Exists(RunPath("VekAR3.TMP")));
    std::string bytes = ReadAll(RunPath("VekAR6.TMP"));
    std::vector<CorrPointOut> pts;
    for (std::size_t o = 0; o + 25 <= bytes.size(); o += 25) {
        TCorrFileRecord r;
        std::memcpy(&r, bytes.data() + o, 25);
        if (std::hypot(r.x - 500, r.y - 500) < 10) pts.push_back({r.kind, r.x, r.y, r.value});
    }
    // The circle ran clockwise here and counter-clockwise alone: compare as sets.
    auto ref = alone.Points();
    ref.pop_back();
    ASSERT_GT(pts.size(), 800u);
    for (const auto& p : pts) {
        double best = 1e9;
        for (const auto& q : ref) best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
        ASSERT_LT(best, 1e-4) << p.x << "," << p.y;
        EXPECT_NEAR(p.ratio, 1.0, 1e-6);
    }
}

TEST_F(RadiusCorrectionFilesTest, EscStopsWithFilesClosed) {
    WriteInput(RingsToRecords({Rect(0, 0, 30, 20), Circle(10, 10, 4, 72, true)}));
    int before = OpenFiles();
    const TKernelSignals keep = KernelSignals;
    for (int at : {1, 3, 40}) {
        SCOPED_TRACE(at);
        CamError = 0;
        gEscAt = at;
        gPolls = 0;
        KernelSignals.escPressed = [] { return ++gPolls == gEscAt; };
        RunRadiusCorrection("IN.TMP", 0, 1.0f, kRound20, kPiF);
        EXPECT_EQ(CamError, 1);
        EXPECT_EQ(OpenFiles(), before);
        EXPECT_FALSE(Exists(RunPath("VekAR3.TMP")));
    }
    KernelSignals = keep;
}

// The work files are written over, not emptied first: after a larger run
// each holds what the next run wrote and nothing more, also where that run
// stops at Esc part way (the same bytes as the run gives on no files).
TEST_F(RadiusCorrectionFilesTest, WorkFilesHoldOnlyTheLastRun) {
    const auto large = RingsToRecords({Rect(0, 0, 60, 40), Circle(15, 15, 5, 720, true), Circle(42, 20, 6, 720, true)});
    const auto small = RingsToRecords({Rect(0, 0, 30, 20), Circle(10, 10, 4, 72, true)});
    const char* names[] = {"VekAR7.TMP", "VekAR6.TMP", "VekAR5.TMP"};
    auto files = [&] {
        std::vector<std::string> v;
        for (const char* n : names) v.push_back(ReadAll(RunPath(n)));
        return v;
    };
    auto run = [&](const std::vector<TVectorRecord>& recs, int escAt) {
        gEscAt = escAt;
        gPolls = 0;
        WriteInput(recs);
        CamError = 0;
        RunRadiusCorrection("IN.TMP", 0, 1.0f, kRound20, kPiF);
        return CamError;
    };
    const TKernelSignals keep = KernelSignals;
    KernelSignals.escPressed = [] { return ++gPolls == gEscAt; };
    for (int escAt : {0, 40}) {
        SCOPED_TRACE(escAt);
        for (const char* n : names) std::remove(RunPath(n).c_str());
        const i32 error = run(small, escAt);
        EXPECT_EQ(error, escAt == 0 ? 0 : 1);
        const auto fresh = files();
        ASSERT_EQ(run(large, 0), 0);
        const auto before = files();
        for (std::size_t k = 0; k < 3; ++k) ASSERT_GT(before[k].size(), fresh[k].size()) << names[k];
        EXPECT_EQ(run(small, escAt), error);
        const auto after = files();
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(after[k].size(), fresh[k].size()) << names[k];
            EXPECT_TRUE(after[k] == fresh[k]) << names[k];
        }
    }
    KernelSignals = keep;
}

// In the program the correction polls the general Esc test: a waiting Esc
// asks, and yes stops the run as the signal above does.
TEST_F(RadiusCorrectionFilesTest, EscKeyAsksAndYesStops) {
    WriteInput(RingsToRecords({Rect(0, 0, 30, 20), Circle(10, 10, 4, 72, true)}));
    for (i32 answer : {kIdNo, kIdYes}) {
        SCOPED_TRACE(answer);
        BoxRecorder boxes(answer);
        CamError = 0;
        PushKey(27);
        RunRadiusCorrection("IN.TMP", 0, 1.0f, kRound20, kPiF);
        EXPECT_EQ(KeyBuffer.count, 0);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], MessageText(29, -kMessageTextLength));
        EXPECT_EQ(CamError, answer == kIdYes ? 1 : 0);
    }
    EXPECT_FALSE(Exists(RunPath("VekAR3.TMP")));
}

}  // namespace
}  // namespace quor::test
