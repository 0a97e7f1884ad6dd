// The count of the relief workspace's entry panel over damaged parked
// selections: mutated VekArZw.TMP files (bit flips, cut records, values
// that are no number, stray kinds, appended bytes) are counted whole
// records only, every contour once, and nothing is read outside the file
// (the sanitizer build watches); so are the seed cut at 10, 50, 75 and
// 90 %, its 0xFF headers and count bombs. QUOR_RELIEF_FUZZ_CASES sets the
// number of cases for long runs (default 300, fixed seed).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "relief_workspace/ParkedContourCount.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

std::string ParkedSeed() {
    const struct {
        u8 kind;
        f32 x, y;
    } seed[] = {{11, 0, 0}, {10, 10, 0}, {10, 10, 10}, {10, 0, 0}, {11, 20, 0}, {12, 30, 5}, {10, 30, 9},
                {11, 40, 0}, {10, 45, 0}, {10, 40, 0}, {5, 1, 1}};
    std::string bytes;
    for (const auto& r : seed) {
        char b[13] = {};
        b[0] = char(r.kind);
        std::memcpy(b + 1, &r.x, 4);
        std::memcpy(b + 5, &r.y, 4);
        bytes.append(b, 13);
    }
    return bytes;
}

class ParkedContourCountFuzz : public test::RunDirTest {};

TEST_F(ParkedContourCountFuzz, MutatedParkedSelectionsCountWholeRecordsOnly) {
    std::mt19937 rng(20261216);
    const std::string seed = ParkedSeed();
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 300);
    // The seed cut at 10, 50, 75 and 90 %, with 0xFF headers and count
    // bombs, first (numbered from -1000 down), then the mutations.
    const std::vector<test::TFuzzEdgeFile> edges = test::FuzzEdgeFiles(seed);
    const int edgeCount = int(edges.size());
    for (int m = 0; m < edgeCount + cases; ++m) {
        const int k = m < edgeCount ? -1000 - m : m - edgeCount;
        std::string bytes = seed;
        if (m < edgeCount) bytes = edges[std::size_t(m)].bytes;
        else
            for (int r = 0, n = 1 + int(rng() % 3); r < n; ++r) bytes = test::MutateOutsideBytes(bytes, rng);
        WriteAll(RunPath("VekArZw.TMP"), bytes);
        // What the whole records hold, counted apart.
        i64 points = 0, starts = 0;
        for (std::size_t at = 0; at + 13 <= bytes.size(); at += 13) {
            const u8 kind = u8(bytes[at]);
            points += kind == 10 || kind == 11 || kind == 12;
            starts += kind == 11;
        }
        const TParkedContourCount n = CountParkedContours("VekArZw.TMP");
        ASSERT_EQ(n.pointRecords, points) << "case " << k;
        ASSERT_GE(n.closed, 0);
        ASSERT_GE(n.open, 0);
        ASSERT_LE(n.closed + n.open, starts) << "case " << k;
    }
}

}  // namespace
}  // namespace quor
