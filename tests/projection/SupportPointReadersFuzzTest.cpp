// The measuring-file readers on mutated MES, IBL and MF files (and the DXF
// point chaining on mutated records): every case ends, refuses with
// CamError 1 or writes whole records whose coordinates are finite and
// within the limit.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/CamState.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/SupportPointReaders.h"
#include "relief/ReliefGuardedIo.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

// Two tests share the run directory and its scratch files. The first sends damaged text through
// the three measuring-file readers and judges status, error state and written records together.
// The second damages binary move and point records and checks what the chaining step keeps. Both
// use fixed random seeds, so a failing case number can be reproduced.
class SupportPointReadersFuzz : public test::RunDirTest {};

TEST_F(SupportPointReadersFuzz, MutatedSourcesNeverGiveBadRecords) {
    // The index is the reader number used throughout: 0 MES, 1 IBL, 2 MF.
    const std::string seeds[3] = {
        "0 0 0 0 100000 100000 1000 500 20000\r\nX1000 Y2000 Z500\r\nX2000 Z600\r\nX5000 Y2500 Z0\r\n",
        "10.0 20.0 -3.5\n10.5 20.0 -3.6\n; comment\n11 21 -2\n",
        "m 1 2 -3\nd 2 2 -3\nx 9 9 9\nd 3 2 -4\n",
    };
    // The text files have no end mark: their cut files, 0xFF headers and
    // count bombs only must give whole, sane records or a refusal.
    std::vector<std::pair<int, std::string>> inputs;
    for (int reader = 0; reader < 3; ++reader)
        for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(seeds[reader])) inputs.emplace_back(reader, edge.bytes);
    // Marks where the edge files end, so the trace can number random cases from 0.
    const std::size_t edges = inputs.size();
    std::mt19937 rng(2371);
    const int cases = test::FuzzCases("QUOR_FUZZ_CASES", 300);
    for (int k = 0; k < cases; ++k) {
        std::string bytes = seeds[k % 3];
        // The number of mutation rounds follows the seed: one for MES, two for IBL, three for MF.
        for (int m = 0; m < 1 + k % 3; ++m) bytes = test::MutateOutsideBytes(bytes, rng, 0, 8);
        inputs.emplace_back(k % 3, bytes);
    }
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        SCOPED_TRACE(k < edges ? "edge file " + std::to_string(k) : "case " + std::to_string(k - edges));
        const int reader = inputs[k].first;
        WriteAll(RunPath("S.TXT"), inputs[k].second);
        // Without this, records left by the previous case could be taken for this one's output.
        std::remove(RunPath("OUT.TMP").c_str());
        const std::string s = RunPath("S.TXT"), o = RunPath("OUT.TMP");
        const TSupportReadResult r = reader == 0 ? ReadMesFile(s, o) : reader == 1 ? ReadIblFile(s, o) : ReadMfFile(s, o);
        ASSERT_EQ(ReliefIoState, 0) << k;
        // CamError is not reset between cases, so a successful read after a refused one passes
        // only if the reader clears it.
        ASSERT_EQ(CamError != 0, r.status != TSupportRead::kOk) << k;
        if (r.status != TSupportRead::kOk) continue;
        const std::string out = ReadAll(o);
        ASSERT_EQ(out.size() % sizeof(TVectorRecord), 0u) << k;
        for (const TVectorRecord& rec : test::GetRecords(o)) {
            const f32 x = rec.x, y = rec.y, v = rec.value;
            ASSERT_TRUE(rec.kind == 11 || rec.kind == 12) << k;
            ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(v)) << k;
            ASSERT_LE(std::fabs(x), kSupportCoordinateLimit) << k;
            // The value is only required to be finite. For MES it is a difference: reference 20000
            // and Z500 give 19.5.
            ASSERT_LE(std::fabs(y), kSupportCoordinateLimit) << k;
        }
    }
}

TEST_F(SupportPointReadersFuzz, MutatedDxfRecordsChainSafely) {
    std::string seed;
    for (int k = 0; k < 12; ++k) {
        // Each point is a move and a point record at the same place on a 4 x 3 raster; k = 5 gives
        // x 1, y 1, value 5.
        const TVectorRecord m{11, f32(k % 4), f32(k / 4), 0}, p{10, f32(k % 4), f32(k / 4), f32(k)};
        seed.append(reinterpret_cast<const char*>(&m), sizeof m);
        seed.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    std::mt19937 rng(2372);
    for (int k = 0; k < test::FuzzCases("QUOR_FUZZ_CASES", 200); ++k) {
        WriteAll(RunPath("D.TMP"), test::MutateOutsideBytes(seed, rng));
        // 2.83 is about twice the diagonal of a 1 mm raster cell, 2 * sqrt(1 + 1).
        const i32 n = ThinDxfPoints(RunPath("D.TMP"), RunPath("OUT.TMP"), 2.83);
        const auto out = test::GetRecords(RunPath("OUT.TMP"));
        // The returned count covers move records as well as points.
        ASSERT_EQ(i32(out.size()), n) << k;
        for (const TVectorRecord& rec : out) {
            const f32 x = rec.x, y = rec.y, v = rec.value;
            ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(v)) << k;
        }
    }
}

}  // namespace
}  // namespace quor
