// Damaged relief files through every reader of this module: mutated seeds
// (bit flips, cut files, huge or zero counts, non-finite floats, a range
// upside down) through CheckReliefFile, ReadReliefHeaderFile,
// RescanReliefRange and NormaliseReliefHeights. Each gets a named result, a
// refused file is left byte for byte as it was, and nothing reads outside
// the file (the sanitizer build watches). QUOR_RELIEF_FUZZ_CASES sets the
// number of cases for long runs (default 400, fixed seed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefSpec;

class ReliefFilesFuzz : public test::RunDirTest {};

std::vector<std::string> FuzzSeeds() {
    std::vector<i16> grid(6 * 5);
    for (std::size_t k = 0; k < grid.size(); ++k) grid[k] = i16(k * 1000 - 15000);
    grid[7] = -32767;
    std::vector<std::string> seeds;
    seeds.push_back(ReliefFileBytes(ReliefSpec{.rows = 6, .columns = 5, .zmin = -15000, .zmax = 14000}, grid));
    seeds.push_back(ReliefFileBytes(ReliefSpec{.kind = 255, .rows = 2, .columns = 3, .zmax = 9}, {1, 2, 3, 4, 5, 6, 0, 0}));
    seeds.push_back(ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 1}, {42}));
    return seeds;
}

std::string Mutate(std::string bytes, std::mt19937& rng) {
    constexpr std::size_t kFloatFields[] = {10, 14, 18, 22, 26, 30, 34, 38};
    const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                       -std::numeric_limits<f32>::infinity(), 0.0f, -1e30f, 1e-40f};
    const u16 counts[] = {0, 1, 2, 65534, 65535, 32768};
    const int rounds = 1 + int(rng() % 3);
    for (int r = 0; r < rounds; ++r) {
        switch (rng() % 6) {
        case 0:  // bit flips in the header
            if (!bytes.empty()) {
                const std::size_t at = rng() % std::min<std::size_t>(bytes.size(), 128);
                bytes[at] = char(u8(bytes[at]) ^ u8(1u << (rng() % 8)));
            }
            break;
        case 1:  // cut
            bytes.resize(rng() % (bytes.size() + 1));
            break;
        case 2:  // huge or zero counts
            if (bytes.size() >= 6) {
                const std::size_t at = 2 + 2 * (rng() % 2);
                test::PutLe<u16>(bytes, at, counts[rng() % 6]);
            }
            break;
        case 3:  // non-finite and odd floats
            if (bytes.size() >= 42) {
                const std::size_t at = kFloatFields[rng() % 8];
                test::PutLe<f32>(bytes, at, odd[rng() % 6]);
            }
            break;
        case 4:  // the range upside down, or a kind
            if (bytes.size() >= 10) {
                test::PutLe<i16>(bytes, 6, 30000);
                test::PutLe<i16>(bytes, 8, i16(-30000));
            }
            if (bytes.size() >= 2 && rng() % 2) bytes[0] = char(rng() % 2 ? 10 : 255);
            break;
        default: {  // grown
            const std::size_t len = std::size_t(rng() % 9);
            bytes.append(len, char(rng()));
            break;
        }
        }
    }
    return bytes;
}

TEST_F(ReliefFilesFuzz, DamagedFilesGetANamedResultAndStayAsTheyWere) {
    const char* env = std::getenv("QUOR_RELIEF_FUZZ_CASES");
    const int cases = env ? std::max(1, std::atoi(env)) : 400;
    std::mt19937 rng(20261214u);
    const std::vector<std::string> seeds = FuzzSeeds();
    test::BoxRecorder boxes;
    // Cut files, 0xFF headers and count bombs first (a cut file is refused),
    // then the mutations.
    std::vector<std::pair<std::string, bool>> inputs;
    for (const std::string& seed : seeds)
        for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(seed, 48)) inputs.emplace_back(edge.bytes, edge.cut);
    const int edges = int(inputs.size());
    for (int c = 0; c < cases; ++c) inputs.emplace_back(Mutate(seeds[std::size_t(c) % seeds.size()], rng), false);
    int refused = 0;
    for (int c = 0; c < int(inputs.size()); ++c) {
        const std::string& bytes = inputs[std::size_t(c)].first;
        WriteAll(RunPath("F.QRL"), bytes);
        const TReliefCheck check = CheckReliefFile("F.QRL");
        TReliefHeader h;
        const bool headerRead = ReadReliefHeaderFile("F.QRL", h);
        EXPECT_EQ(headerRead, bytes.size() >= 128) << c;
        if (headerRead) {
            EXPECT_TRUE(+h.dx != 0.0f && h.dy != 0.0f && h.dz != 0.0f) << c;  // repaired, never zero
        } else {
            EXPECT_EQ(+h.rows, 0) << c;
        }
        EXPECT_EQ(RescanReliefRange("F.QRL"), check) << c;
        EXPECT_EQ(NormaliseReliefHeights("F.QRL"), check) << c;
        const std::string after = ReadAll(RunPath("F.QRL"));
        if (inputs[std::size_t(c)].second) { EXPECT_NE(check, TReliefCheck::Ok) << c; }
        if (check != TReliefCheck::Ok) {
            if (c >= edges) ++refused;
            EXPECT_EQ(after, bytes) << c << " " << ReliefCheckName(check);
        } else {
            EXPECT_EQ(after.size(), bytes.size()) << c;
            EXPECT_EQ(CheckReliefFile("F.QRL"), TReliefCheck::Ok) << c;
        }
        CamError = 0;
    }
    // The mutations reach both sides of the check.
    EXPECT_GT(refused, cases / 10);
    EXPECT_LT(refused, cases);
}

}  // namespace
}  // namespace quor
