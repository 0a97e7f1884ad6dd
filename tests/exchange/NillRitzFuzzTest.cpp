// Damaged LOG files: our own export and a hand-made file cut at every byte,
// then mutated (bit flips, cuts, control bytes, keywords and numbers
// swapped in, lines of 100 kB, counts far out). The reader never crashes or
// hangs, every record it gives holds finite numbers within the bounds, and
// what is read from the file runs through the import into a layer file.
// QUOR_FUZZ_RUNS sets the number of mutated cases for longer runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "NillRitzSupport.h"
#include "exchange/NillRitzCommands.h"
#include "foundation/base/CamState.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"

namespace quor {
namespace {

const char* const kNillRitzFuzzHand =
    "SCALE=10000\r\nINFO=MGCAD\r\nOFFSET=1,2,3\r\n}\r\n>\tOBJ=0\r\nWV 2 100 20 18000\r\nWD 3 0.2 90\r\nMAF 2\r\n"
    "MAS 0.5\r\nDF 4\r\nGEO 0 0\r\nGE 100 0\r\nGR 0 100\r\nGW 50 180\r\nEB 3\r\nGE 0 10\r\nGE 10 10\r\nGE 10 0\r\n"
    "KW 10 0 90\r\nKWN 10 0 90\r\nKE 0 0 10 0\r\nKEN 0 0 -10 0\r\nKV 5 20 0\r\nGD 1 2 3\r\nMP\r\nMV 50\r\n"
    "MVZ 10\r\nMVS 100\r\nWZ 4\r\nENDOBJ\r\n";

std::string NillRitzFuzzExport() {
    std::vector<std::pair<f32, f32>> pts;
    for (int k = 0; k < 40; ++k) pts.emplace_back(f32(30 * std::cos(k * 0.2)), f32(20 * std::sin(k * 0.2)));
    std::vector<TVectorRecord> job = test::TestMillingBlock(pts);
    job.push_back(MakeRecord(13, 10, 0, 1.5f));
    job.push_back(MakeRecord(12, 1, 2, -3));
    TNillRitzWriter w;
    std::string out;
    w.Header(TExtent3D{}, "notice", out);
    for (const TVectorRecord& r : job) w.Record(r, out);
    w.Finish(out);
    return out;
}

std::string NillRitzFuzzMutate(std::string s, std::mt19937& rng) {
    const char* const words[] = {"EB 100", "EB -3", "EB 7", "SCALE=0", "KE 1 1 1 1", "KV 1e", "}", "GE ",
                                 "99999999999999999999999999999999999999999", "-.", "\x01\x02\x7f\xff", "\r", "\n",
                                 "KW 1000000 0 720", "GD 1 2 100000000", "WD 999999 -1 -1"};
    const int steps = 1 + int(rng() % 5);
    for (int k = 0; k < steps; ++k) {
        const std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 5) {
        case 0: s = test::MutateOutsideBytes(s, rng, 0, 2); break;
        case 1: s.insert(at, words[rng() % (sizeof words / sizeof *words)]); break;
        case 2: s.insert(at, std::string(100000, char('0' + rng() % 10))); break;
        case 3: s.erase(at, std::min<std::size_t>(s.size() - std::min(at, s.size()), rng() % 40)); break;
        default:
            if (!s.empty()) s[rng() % s.size()] = char(rng() % 256);
            break;
        }
    }
    return s;
}

void NillRitzFuzzCheck(const std::string& text, const std::string& what) {
    const test::NillRitzRun run = test::NillRitzReadText(text);
    for (const TVectorRecord& r : run.records) {
        if (r.kind < 10 || r.kind > 12) continue;
        ASSERT_TRUE(std::isfinite(f32(r.x)) && std::isfinite(f32(r.y)) && std::isfinite(f32(r.value))) << what;
        ASSERT_LE(std::fabs(f32(r.x)), 1.0e6f) << what;
        ASSERT_LE(std::fabs(f32(r.y)), 1.0e6f) << what;
    }
    if (run.end == TNillRitzEnd::ScaleRefused) {
        ASSERT_TRUE(run.records.empty()) << what;
    }
}

TEST(NillRitzFuzz, CutAtEveryByte) {
    for (const std::string& seed : {NillRitzFuzzExport(), std::string(kNillRitzFuzzHand)}) {
        const std::size_t n = std::min<std::size_t>(seed.size(), 3000);
        for (std::size_t cut = 0; cut <= n; ++cut) NillRitzFuzzCheck(seed.substr(0, cut), "cut " + std::to_string(cut));
    }
}

TEST(NillRitzFuzz, MutatedFiles) {
    const std::vector<std::string> seeds = {NillRitzFuzzExport(), kNillRitzFuzzHand};
    std::mt19937 rng(20261215);
    const int runs = test::FuzzCases("QUOR_FUZZ_RUNS", 400);
    for (int k = 0; k < runs; ++k) {
        const std::string text = NillRitzFuzzMutate(seeds[std::size_t(k) % seeds.size()], rng);
        NillRitzFuzzCheck(text, "case " + std::to_string(k));
    }
}

// Through the import itself: the target grows by whole records only.
class NillRitzFuzzImport : public test::SorTest {};

TEST_F(NillRitzFuzzImport, ThroughTheImport) {
    test::BoxRecorder boxes;
    std::mt19937 rng(7);
    const std::string seed = kNillRitzFuzzHand;
    for (int k = 0; k < 20; ++k) {
        WriteAll(RunPath("F.LOG"), NillRitzFuzzMutate(seed, rng));
        WriteAll(RunPath("F.TMP"), "");
        ReadNillRitzLog("F.LOG", "F.TMP");
        CamError = 0;
        EXPECT_EQ(ReadAll(RunPath("F.TMP")).size() % sizeof(TVectorRecord), 0u) << k;
    }
}

}  // namespace
}  // namespace quor
