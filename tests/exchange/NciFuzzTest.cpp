// Damaged NCI files and point lists: cut at every byte, bit flips, long
// digit runs, control bytes, piles of tool changes. Nothing crashes or
// hangs, and every record read holds finite numbers.
// QUOR_NCI_FUZZ_CASES sets the number of mutated cases for longer runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "NciSupport.h"

namespace quor {
namespace {

// Puts a tool table, two tool changes (the second with a short line), arcs both ways and the
// unknown code 99 close together, so that a single damaged byte can reach many branches of the
// reader.
const char* const kNciFuzzHand =
    "1050\r\n8\r\n20001\r\nFlat 3mm\r\n20004\r\n2 12 0 0 3 0.5 0 30\r\n20006\r\n1 2 3 4 5 6\r\n"
    "1013\r\n0 3 0.1 1 1 0 0 0 2\r\n1001\r\n0 1 1 2 2 2 0 9000 0.4 0 0 0 0 0 0 0 0 1\r\n"
    "0\r\n0 1 2 -5 -2.\r\n1\r\n0 1 2 1 200.\r\n3\r\n0 0 11 2 6 2 1 -1.\r\n2\r\n0 0 1 2 6 2 1 -1.\r\n"
    "1002\r\n0 1 1 3 3 3 0 9000 0.4 0\r\n1\r\n0 4 4 1 -1.\r\n99\r\nx\r\n1003\r\n0 0 0\r\n";

// Looks only at records that hold a point; others keep counts or name pieces in the same bytes,
// which need not read as finite numbers.
bool NciAllFinite(const std::vector<TVectorRecord>& recs) {
    for (const TVectorRecord& r : recs)
        if (RecordHoldsPoint(r) && !(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value)))
            return false;
    return true;
}

// Sends each text through both NCI modes and both point list readers, whatever format it came
// from. An ASSERT leaves only this function, so the caller has to look for the failure itself.
void NciReadAll(const std::string& text, const std::string& what) {
    for (int mode : {1, 2}) {
        TNciReadResult r;
        ReadNciText(text, mode, r);
        ASSERT_TRUE(NciAllFinite(r.records)) << what << " mode " << mode;
        if (mode == 2) {
            ASSERT_EQ(r.headers, 0) << what;
        }
    }
    std::vector<TVectorRecord> doc, fia;
    ReadPointsDocText(text, 0.005, doc);
    ReadPointsFiaText(text, 0.005, fia);
    ASSERT_TRUE(NciAllFinite(doc)) << what;
    ASSERT_TRUE(NciAllFinite(fia)) << what;
}

// Works on its own copy, so the seed stays whole for later cases. The loop stops once the text is
// empty, as rng() % 0 is undefined.
std::string NciMutate(std::string s, std::mt19937& rng) {
    const char* pieces[] = {"1001\r\n", "\r\n", "99999999999999999999999999999999999999999999", "-", ".", "E",
                            "E99999", "\0", "\x1a", "M", "X", "nan", "1002\r\n0 1 1 70000\r\n", "2\r\n", "3\r\n"};
    const int steps = 1 + int(rng() % 6);
    for (int k = 0; k < steps && !s.empty(); ++k) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 5) {
        case 0: s[at] = char(u8(s[at]) ^ u8(1u << (rng() % 8))); break;
        case 1: s.resize(at); break;
        case 2: s.insert(at, pieces[rng() % (sizeof pieces / sizeof *pieces)]); break;
        case 3: {
            const std::size_t len = 1 + rng() % 2000;
            // One character repeated up to 2000 times; the 14 is the length of the literal it is
            // picked from.
            s.insert(at, std::string(len, "0123456789 \r\nX"[rng() % 14]));
            break;
        }
        default: s.erase(at, 1 + rng() % 20); break;
        }
    }
    return s;
}

TEST(NciFuzz, CutAtEveryByte) {
    const std::string hand = kNciFuzzHand;
    const std::string doc = "1 2 3\n1.5,2.5,3E1\n-4 +5 .6\n";
    const std::string fia = "M01\nX5 Y5 Z-1\nX10 F100\nM02 X1E2 Y-3\n";
    // n runs from the empty text up to the whole seed.
    for (const std::string* seed : {&hand, &doc, &fia})
        for (std::size_t n = 0; n <= seed->size(); ++n) NciReadAll(seed->substr(0, n), "cut " + std::to_string(n));
}

TEST(NciFuzz, MutatedSeeds) {
    const auto job = test::NciThreeToolJob();
    // The last seed is all 0xff bytes, which are negative where char is signed.
    const std::vector<std::string> seeds = {
        NciTextOf(job.data(), i32(job.size()), {1, 2, 3}), kNciFuzzHand, "1 2 3\n4 5 6\n7 8 9\n",
        "M01\nX5 Y5 Z-1\nX10\nN5 G1 X2 Y2\n", std::string(4096, '\xff')};
    const char* env = std::getenv("QUOR_NCI_FUZZ_CASES");
    // atoi gives 0 for text that is no number, and max then still runs one case.
    const int cases = env ? std::max(1, std::atoi(env)) : 300;
    // A fixed seed repeats the same cases on each run. All cases share the generator, so case k is
    // reached only by running those before it; a longer run starts with the same 300.
    std::mt19937 rng(20261214);
    for (int k = 0; k < cases; ++k) {
        const std::string& seed = seeds[std::size_t(k) % seeds.size()];
        NciReadAll(NciMutate(seed, rng), "case " + std::to_string(k));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace quor
