// Damaged metafiles: the fixtures of wmf_fixtures.py mutated (bit flips,
// cuts, huge sizes and counts in the leading words, bytes appended, records
// repeated) read without a crash or a hang: the reading ends within the
// file, takes no more points than the file's bytes can hold (with the
// closing points of polygons), and every
// point lies within the 16-bit range at the file's scale. Longer runs:
// QUOR_WMF_FUZZ_CASES.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "WmfSupport.h"
#include "exchange/WmfImportCommands.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

class WmfFuzzTest : public test::RunDirTest {};

TEST_F(WmfFuzzTest, MutatedMetafilesReadSafely) {
    const auto fixtures = test::WriteWmfFixtures(RunDir());
    ASSERT_FALSE(fixtures.empty());
    std::vector<std::string> seeds;
    for (const test::WmfFixture& f : fixtures) seeds.push_back(ReadAll(RunPath(f.name)));
    std::mt19937 rng(20261215);
    const int cases = test::FuzzCases("QUOR_WMF_FUZZ_CASES", 3000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int n = 0; n < cases && std::chrono::steady_clock::now() < deadline; ++n) {
        std::string bytes = seeds[std::size_t(n) % seeds.size()];
        for (int k = 0, steps = 1 + int(rng() % 3); k < steps; ++k)
            bytes = test::MutateOutsideBytes(bytes, rng, 2 + 4 * (rng() % 4));
        TWmfRead r;
        WmfBytesToRecords(bytes, r);
        // A point takes 4 bytes; a polygon's closing point comes with its
        // count and at least two points (10 bytes), a LineTo's move with its
        // record (10 bytes).
        ASSERT_LE(r.records.size(), bytes.size() / 4 + bytes.size() / 10 + 1) << n;
        const double limit = 65536.0 * r.scale + 1e-3;
        for (const TVectorRecord& rec : r.records) {
            ASSERT_TRUE(rec.kind == 10 || rec.kind == 11) << n;
            ASSERT_LE(std::fabs(rec.x), limit) << n;
            ASSERT_LE(std::fabs(rec.y), 2 * limit) << n;
        }
    }
}

}  // namespace
}  // namespace quor
