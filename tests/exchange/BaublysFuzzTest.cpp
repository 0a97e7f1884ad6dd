// Damaged TK3 and DIG files: every cut of an export up to 2000 bytes, and
// mutated exports (bit flips, cuts, huge counts, numbers that are no
// numbers) read without a crash, only whole records taken, every record
// read within the coordinate bounds, the rest counted. Longer runs:
// QUOR_BAUBLYS_FUZZ_CASES.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "BaublysSupport.h"
#include "exchange/BaublysCommands.h"
#include "exchange/BaublysFormats.h"
#include "foundation/files/LayerFiles.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::BaRec;

// Feeds damaged bytes to the TK3 and DIG readers and checks what comes out. The job below is
// exported in both formats as seeds, which are then cut or mutated. A buffer goes to both readers
// whichever format it came from, and the results must pass one shared check of record count and
// number ranges. Some mutated buffers also take the longer way through files on disk into the
// layer files, which are emptied again between cases.
std::vector<TVectorRecord> BaublysFuzzJob() {
    std::vector<TVectorRecord> job = {BaRec(150, 10, 0.2f, 30), BaRec(156, 1000, 1.5f, 0.5f),
                                      BaRec(157, 20000, 0, 2)};
    for (int k = 0; k < 120; ++k) {
        const f32 a = f32(k) * 0.05f;
        // The test for 30 comes first, so k = 0, which divides by 7 as well, becomes kind 11 and
        // not 12.
        job.push_back(BaRec(k % 30 == 0 ? 11 : (k % 7 == 0 ? 12 : 10), 50 * std::cos(a), 30 * std::sin(a),
                            f32(k % 5) * 0.25f));
        if (k == 60) job.push_back(BaRec(156, 800, 2.5f, 0));
    }
    return job;
}

bool BaublysFuzzSane(const std::vector<TVectorRecord>& out, std::size_t inputBytes, i32 recordSize) {
    // Integer division ignores a part record at the end: 2000 bytes of 13-byte records hold 153
    // whole ones, so up to 306 output records pass.
    if (out.size() > 2 * (inputBytes / std::size_t(recordSize))) return false;
    for (const TVectorRecord& r : out) {
        const f64 x = r.x, y = r.y, v = r.value;
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(v)) return false;
        // Kinds 128 and 156 need only finite numbers; the coordinate limit is not applied to them.
        if (r.kind != 128 && r.kind != 156 &&
            (std::fabs(x) > kBaublysLargestValue || std::fabs(y) > kBaublysLargestValue))
            return false;
    }
    return true;
}

// A failed ASSERT leaves only this function, so callers must test HasFatalFailure() themselves to
// stop.
void BaublysFuzzRead(const std::string& bytes, const std::string& what) {
    std::vector<TVectorRecord> tk3, dig;
    TBaublysReadReport a, b;
    Tk3BytesToRecords(bytes, 3, tk3, a);
    DigBytesToRecords(bytes, dig, b);
    ASSERT_TRUE(BaublysFuzzSane(tk3, bytes.size(), kTk3RecordSize)) << what;
    ASSERT_TRUE(BaublysFuzzSane(dig, bytes.size(), kDigRecordSize)) << what;
    ASSERT_EQ(a.trailingBytes, i32(bytes.size() % kTk3RecordSize)) << what;
    ASSERT_EQ(b.trailingBytes, i32(bytes.size() % kDigRecordSize)) << what;
    ASSERT_LE(a.skipped, i32(bytes.size() / kTk3RecordSize)) << what;
}

std::string BaublysMutate(std::string s, std::mt19937& rng) {
    const f32 specials[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                            -std::numeric_limits<f32>::infinity(), 3.0e38f, -2.0e9f, 1.0e6f, 1.0000001e6f};
    const i32 ints[] = {std::numeric_limits<i32>::max(), std::numeric_limits<i32>::min(), 100000001, -1};
    const int steps = 1 + int(rng() % 6);
    // Cutting at position 0 empties the string, and a further step would then compute rng() % 0.
    for (int k = 0; k < steps && !s.empty(); ++k) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 6) {
        case 0: s[at] = char(u8(s[at]) ^ u8(1u << (rng() % 8))); break;
        case 1: s.resize(at); break;
        case 2: {
            const f32 v = specials[rng() % (sizeof specials / sizeof *specials)];
            // The position need not be aligned or on a field, hence memcpy; with fewer than four
            // bytes left the step changes nothing.
            if (at + 4 <= s.size()) std::memcpy(s.data() + at, &v, 4);
            break;
        }
        case 3: {
            const i32 v = ints[rng() % (sizeof ints / sizeof *ints)];
            if (at + 4 <= s.size()) std::memcpy(s.data() + at, &v, 4);
            break;
        }
        case 4: {
            const std::size_t len = 1 + rng() % 200;
            // Unless the length is a multiple of the record size, the records after this point are
            // read out of step.
            s.insert(at, std::string(len, char(rng() % 256)));
            break;
        }
        default: s.erase(at, 1 + rng() % 40); break;
        }
    }
    return s;
}

class BaublysFuzzTest : public test::BaublysTest {
protected:
    // The two exports of the fuzz job as seeds.
    std::vector<std::string> Seeds() {
        PutJob(BaublysFuzzJob());
        i32 skipped = 0;
        EXPECT_TRUE(WriteTk3File("VekAR1.TMP", "SEED.TK3", skipped));
        EXPECT_TRUE(WriteDigFile("VekAR1.TMP", "SEED.DIG", skipped));
        return {ReadAll(RunPath("SEED.TK3")), ReadAll(RunPath("SEED.DIG"))};
    }
};

TEST_F(BaublysFuzzTest, EveryLengthUpTo2000Bytes) {
    const std::vector<std::string> seeds = Seeds();
    for (const std::string& seed : seeds) {
        // Also protects the loop below, which would never end on an empty seed.
        ASSERT_GT(seed.size(), 1000u);
        std::string s = seed;
        while (s.size() < 2001) s += seed;
        for (std::size_t n = 0; n <= 2000; ++n) {
            BaublysFuzzRead(s.substr(0, n), "cut " + std::to_string(n));
            if (HasFatalFailure()) return;
        }
    }
}

// Through the files and the layers as the import commands read them.
TEST_F(BaublysFuzzTest, MutatedExports) {
    const std::vector<std::string> seeds = Seeds();
    const char* env = std::getenv("QUOR_BAUBLYS_FUZZ_CASES");
    // Text that is no number gives 0 from atoi and so runs one case.
    const int cases = env ? std::max(1, std::atoi(env)) : 300;
    // The fixed seed makes runs repeatable, but the cases share one generator, so case k is
    // reached only by running those before it.
    std::mt19937 rng(20261215);
    LayerCount = 2;
    for (int k = 0; k < cases; ++k) {
        const std::string what = "case " + std::to_string(k);
        const std::string bytes = BaublysMutate(seeds[std::size_t(k) % seeds.size()], rng);
        BaublysFuzzRead(bytes, what);
        if (HasFatalFailure()) return;
        if (k % 10 == 0) {
            WriteAll(RunPath("M.TK3"), bytes);
            WriteAll(RunPath("M.DIG"), bytes);
            TBaublysReadReport report;
            test::BoxRecorder boxes;
            ASSERT_TRUE(LoadTk3File("M.TK3", "Layer0.TMP", report)) << what;
            ASSERT_TRUE(LoadDigFile("M.DIG", "Layer0.TMP", report)) << what;
            for (int layer = 0; layer <= 2; ++layer) {
                const auto recs = test::SorReadRecords(RunPath("Layer" + std::to_string(layer) + ".TMP"));
                // The size passed in allows four times the records present, so only the number
                // checks can fail here.
                ASSERT_TRUE(BaublysFuzzSane(recs, recs.size() * 2 * 13, 13)) << what;
                WriteAll(RunPath("Layer" + std::to_string(layer) + ".TMP"), "");
            }
        }
    }
}

}  // namespace
}  // namespace quor
