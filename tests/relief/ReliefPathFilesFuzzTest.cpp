// Damaged path files and point lists through their readers: records of
// every kind with coordinates that are no numbers, huge or far outside the
// extent, files cut inside a record, and texts of random bytes with NULs,
// lone carriage returns, very long lines and broken numbers. Every case
// ends with a named ReliefIoState, a target that still holds exactly its
// grid, and a vector file of whole records whose count the reader gave;
// the sanitizer build watches for reads beyond the buffers. Both readers
// also meet their seeds cut at 10, 50, 75 and 90 %, headers of 0xFF and
// count bombs; a path file cut inside a record is refused as damaged.
// QUOR_PATH_FILES_FUZZ_CASES sets the number of cases (default 300, fixed
// seed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefPathFiles.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

using test::ReliefSpec;

class ReliefPathFilesFuzz : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
    static int Cases() {
        const char* env = std::getenv("QUOR_PATH_FILES_FUZZ_CASES");
        return env ? std::max(1, std::atoi(env)) : 300;
    }
};

f32 PffCoordinate(std::mt19937& rng) {
    const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                       -std::numeric_limits<f32>::infinity(), 3e38f, -3e38f, 1e-40f, 0.0f, -0.5f, 65536.0f};
    if (rng() % 5 == 0) return odd[rng() % 9];
    return f32(i32(rng() % 4000) - 1000) / 100.0f;
}

TEST_F(ReliefPathFilesFuzz, DamagedPathFiles) {
    std::mt19937 rng(4242);
    const u8 kinds[] = {10, 11, 12, 27, 156, 0, 255, 13};
    for (int n = 0; n < Cases(); ++n) {
        const i32 rows = 1 + i32(rng() % 12), columns = 1 + i32(rng() % 12);
        const std::string target = test::ReliefFileBytes(ReliefSpec{.rows = rows, .columns = columns, .dz = 0.001f},
                                                         std::vector<i16>(std::size_t(rows * columns), 0));
        WriteAll(RunPath("T.TMR"), target);
        std::vector<TVectorRecord> path(rng() % 40);
        for (TVectorRecord& r : path) r = TVectorRecord{kinds[rng() % 8], PffCoordinate(rng), PffCoordinate(rng), PffCoordinate(rng)};
        std::string bytes(reinterpret_cast<const char*>(path.data()), path.size() * sizeof(TVectorRecord));
        if (rng() % 4 == 0) bytes.resize(rng() % (bytes.size() + 1));
        WriteAll(RunPath("P.VEK"), bytes);
        TExtent3D e{};
        e.min = TVectorRecord{1, PffCoordinate(rng), PffCoordinate(rng), PffCoordinate(rng)};
        e.max = TVectorRecord{5, f32(e.min.x) + f32(rng() % 20), f32(e.min.y) + f32(rng() % 20), PffCoordinate(rng)};
        ReliefIoState = 0;
        const i32 rowGaps = i32(rng() % 6);
        const i32 columnGaps = i32(rng() % 6);
        const u8 mode = u8(rng() % 4);
        ReliefFromPathFile(RunPath("P.VEK"), e, RunPath("T.TMR"), "FUZZ", -32767.0f, rowGaps, columnGaps, mode);
        const i16 state = ReliefIoState;
        EXPECT_TRUE(state == 0 || state == kPathIoRefused || state == kPathIoDamaged) << n << " state " << state;
        const std::string after = ReadAll(RunPath("T.TMR"));
        EXPECT_EQ(after.size(), target.size()) << n;
        if (state != 0) {
            EXPECT_EQ(after, target) << n;
        }
    }
}

std::string PffText(std::mt19937& rng) {
    const char* pieces[] = {"1", "2.5", "-3", "+", "-", ".", "E", "e", "1e400", "1.5e-3", " ", "\t", ";", ",",
                            "\n", "\r", "\r\n", "M", "NEWROW", "N", "X=", "", "99999999999",
                            "--1", "7.", ".5", "\xff", "abc"};
    std::string s;
    const int count = int(rng() % 80);
    for (int k = 0; k < count; ++k) {
        const std::size_t pick = rng() % 28;
        if (pick == 21) s.push_back('\0');
        else s += pieces[pick];
        if (rng() % 40 == 0) {
            const std::size_t len = 200 + rng() % 200;
            s.append(len, char('0' + rng() % 10));
        }
    }
    return s;
}

TEST_F(ReliefPathFilesFuzz, DamagedPointLists) {
    std::mt19937 rng(777);
    for (int n = 0; n < Cases(); ++n) {
        WriteAll(RunPath("P.TXT"), PffText(rng));
        const u8 rule = u8(rng() % 7);
        i32 count = -1, contours = -1;
        ReliefIoState = 0;
        if (rng() % 2) PointFileToVectors(RunPath("P.TXT"), RunPath("P.VEK"), rule, 1.0f, 2.0f, 0.5f, count);
        else PointGridFileToVectors(RunPath("P.TXT"), RunPath("P.VEK"), rule, 10.0f, count, contours);
        const i16 state = ReliefIoState;
        EXPECT_TRUE(state == 0 || state == kPathIoDamaged || state == kPointIoFormat) << n << " state " << state;
        if (state == kPathIoDamaged) continue;
        const std::string out = ReadAll(RunPath("P.VEK"));
        EXPECT_EQ(out.size() % sizeof(TVectorRecord), 0u) << n;
        if (state == 0) {
            EXPECT_EQ(i32(out.size() / sizeof(TVectorRecord)), count) << n;
        } else {
            EXPECT_EQ(count, 0) << n;
        }
    }
}

// A path of whole records (two contours) and a point list, each through its
// reader as cut files, 0xFF headers and count bombs: the same ends as the
// mutated files, and a path file that ends inside a record is damaged.
TEST_F(ReliefPathFilesFuzz, EdgeFilesOfPathsAndPointLists) {
    const std::string target = test::ReliefFileBytes(ReliefSpec{.rows = 8, .columns = 9, .dz = 0.001f},
                                                     std::vector<i16>(std::size_t(8 * 9), 0));
    std::vector<TVectorRecord> path = {{11, 0.5f, 0.5f, 1.0f}, {10, 7.5f, 0.5f, 2.0f}, {10, 7.5f, 6.5f, 3.0f},
                                       {10, 0.5f, 6.5f, 2.0f}, {12, 0.5f, 0.5f, 1.0f}, {11, 2.0f, 2.0f, 4.0f},
                                       {10, 6.0f, 2.0f, 4.0f}, {10, 6.0f, 5.0f, 5.0f}, {27, 2.0f, 5.0f, 5.0f}};
    const std::string pathSeed(reinterpret_cast<const char*>(path.data()), path.size() * sizeof(TVectorRecord));
    TExtent3D e{};
    e.min = TVectorRecord{1, 0.0f, 0.0f, 0.0f};
    e.max = TVectorRecord{5, 8.0f, 7.0f, 6.0f};
    // The whole path draws.
    WriteAll(RunPath("T.TMR"), target);
    WriteAll(RunPath("P.VEK"), pathSeed);
    ReliefIoState = 0;
    ReliefFromPathFile(RunPath("P.VEK"), e, RunPath("T.TMR"), "EDGE", -32767.0f, 2, 2, kPathKeepHigher);
    ASSERT_EQ(ReliefIoState, 0);
    ASSERT_NE(ReadAll(RunPath("T.TMR")), target);
    for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(pathSeed)) {
        SCOPED_TRACE(edge.what);
        WriteAll(RunPath("T.TMR"), target);
        WriteAll(RunPath("P.VEK"), edge.bytes);
        ReliefIoState = 0;
        ReliefFromPathFile(RunPath("P.VEK"), e, RunPath("T.TMR"), "EDGE", -32767.0f, 2, 2, kPathKeepHigher);
        const i16 state = ReliefIoState;
        EXPECT_TRUE(state == 0 || state == kPathIoRefused || state == kPathIoDamaged) << state;
        if (edge.bytes.size() % sizeof(TVectorRecord) != 0) { EXPECT_EQ(state, kPathIoDamaged); }
        const std::string after = ReadAll(RunPath("T.TMR"));
        EXPECT_EQ(after.size(), target.size());
        if (state != 0) { EXPECT_EQ(after, target); }
    }
    const std::string points = "1.5 2.5 0.5\r\n2.5 2.5 0.75\r\n2.5 1.5 1\r\n1 1 1.25\r\n3 3 1.5\r\n-2 4.5 2\r\n";
    for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(points)) {
        SCOPED_TRACE(edge.what);
        for (const bool grid : {false, true}) {
            WriteAll(RunPath("P.TXT"), edge.bytes);
            i32 count = -1, contours = -1;
            ReliefIoState = 0;
            if (grid) PointGridFileToVectors(RunPath("P.TXT"), RunPath("P.VEK"), 1, 10.0f, count, contours);
            else PointFileToVectors(RunPath("P.TXT"), RunPath("P.VEK"), 2, 1.0f, 2.0f, 0.5f, count);
            const i16 state = ReliefIoState;
            EXPECT_TRUE(state == 0 || state == kPathIoDamaged || state == kPointIoFormat) << state;
            if (state == kPathIoDamaged) continue;
            const std::string out = ReadAll(RunPath("P.VEK"));
            EXPECT_EQ(out.size() % sizeof(TVectorRecord), 0u);
            if (state == 0) {
                EXPECT_EQ(i32(out.size() / sizeof(TVectorRecord)), count);
            } else {
                EXPECT_EQ(count, 0);
            }
        }
    }
}

}  // namespace
}  // namespace quor
