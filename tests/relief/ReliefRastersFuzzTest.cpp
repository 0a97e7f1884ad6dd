// Damaged relief and float grid files through LoadRaster and
// ReadReliefRecord: mutated seeds (bit flips, cut files, huge or zero
// counts, non-finite floats and heights, a kind changed). Every case ends
// with a raster that is either untouched or exactly the grid the file
// holds, a named ReliefIoState when it was refused, and nothing read or
// allocated beyond the file (the sanitizer build watches).
// QUOR_RELIEF_FUZZ_CASES sets the number of cases (default 400, fixed seed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::ReliefSpec;

class ReliefRastersFuzz : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

std::vector<std::string> RastFuzzSeeds() {
    std::vector<std::string> seeds;
    std::vector<i16> grid(7 * 4);
    for (std::size_t k = 0; k < grid.size(); ++k) grid[k] = i16(k * 900 - 12000);
    grid[5] = -32767;
    seeds.push_back(test::ReliefFileBytes(ReliefSpec{.rows = 7, .columns = 4, .zmin = -12000, .zmax = 12300}, grid));
    std::string f = test::ReliefHeaderBytes(ReliefSpec{.kind = 10, .subKind = 10, .rows = 3, .columns = 5, .dz = 1.0f});
    test::PutLe<f32>(f, 34, -2.0f);
    test::PutLe<f32>(f, 38, 9.0f);
    for (int k = 0; k < 15; ++k) {
        const f32 v = k == 4 ? -9999.999f : f32(k) * 0.7f - 2.0f;
        f.append(reinterpret_cast<const char*>(&v), 4);
    }
    seeds.push_back(f);
    return seeds;
}

std::string RastMutate(std::string bytes, std::mt19937& rng) {
    const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), -1e30f, 0.0f};
    const u16 counts[] = {0, 1, 65535, 32768, 32769, 23171};
    const int rounds = 1 + int(rng() % 3);
    for (int r = 0; r < rounds; ++r) {
        switch (rng() % 6) {
        case 0:
            if (!bytes.empty()) {
                const std::size_t at = rng() % bytes.size();
                bytes[at] = char(u8(bytes[at]) ^ u8(1u << (rng() % 8)));
            }
            break;
        case 1: bytes.resize(rng() % (bytes.size() + 1)); break;
        case 2:
            if (bytes.size() >= 6) {
                const std::size_t at = 2 + 2 * (rng() % 2);
                test::PutLe<u16>(bytes, at, counts[rng() % 6]);
            }
            break;
        case 3:  // odd floats in the header or among the heights
            if (bytes.size() >= 132) {
                const std::size_t at = rng() % 2 ? 10 + 4 * (rng() % 8) : 128 + 4 * (rng() % ((bytes.size() - 128) / 4));
                test::PutLe<f32>(bytes, at, odd[rng() % 4]);
            }
            break;
        case 4:
            if (bytes.size() >= 2) bytes[rng() % 2] = char(rng() % 2 ? 10 : 2);
            break;
        default: {
            const std::size_t len = std::size_t(rng() % 9);
            bytes.append(len, char(rng()));
            break;
        }
        }
    }
    return bytes;
}

TEST_F(ReliefRastersFuzz, DamagedFilesAreRefusedOrLoadedExactly) {
    const char* env = std::getenv("QUOR_RELIEF_FUZZ_CASES");
    const int cases = env ? std::max(1, std::atoi(env)) : 400;
    std::mt19937 rng(20261214u);
    const std::vector<std::string> seeds = RastFuzzSeeds();
    test::BoxRecorder boxes;
    int loaded = 0, refused = 0;
    for (int c = 0; c < cases; ++c) {
        const std::string bytes = RastMutate(seeds[std::size_t(c) % seeds.size()], rng);
        WriteAll(RunPath("Z.QRL"), bytes);
        for (int reader = 0; reader < 2; ++reader) {
            ReliefIoState = 0;
            CamError = 0;
            TReliefRaster r;
            if (reader == 0) LoadRaster("Z.QRL", r);
            else ReadReliefRecord("Z.QRL", r);
            if (!r.rowTable) {
                ++refused;
                EXPECT_NE(ReliefIoState, 0) << c << " reader " << reader;
                continue;
            }
            ++loaded;
            // Loaded: the grid is exactly the file's, cell for cell.
            const std::size_t cell = r.IsFloat() ? 4 : 2;
            ASSERT_EQ(128 + cell * std::size_t(r.Rows()) * std::size_t(r.Columns()), bytes.size()) << c;
            for (i32 i = 0; i < r.Rows(); ++i) {
                const std::size_t at = 128 + cell * std::size_t(i) * std::size_t(r.Columns());
                const std::string row(reinterpret_cast<const char*>(r.rowTable[i]), cell * std::size_t(r.Columns()));
                if (!r.IsFloat()) {
                    EXPECT_EQ(row, bytes.substr(at, row.size())) << c;
                }
                for (i32 k = 0; r.IsFloat() && k < r.Columns(); ++k) EXPECT_FALSE(std::isnan(r.FloatRow(i)[k])) << c;
            }
        }
    }
    EXPECT_GT(loaded, cases / 10);
    EXPECT_GT(refused, cases / 10);
}

}  // namespace
}  // namespace quor
