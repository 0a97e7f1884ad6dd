// Damaged plotter files through the HP-GL reader: our own exports and hand
// fixtures of every command family with bit flips, cuts, noise, long runs
// and HP-GL pieces put in. Nothing crashes or hangs, the reading ends in
// bounded time, and every record written is a finite move or draw within
// the coordinate limit. QUOR_FUZZ_RUNS sets the number of cases.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "HpglImportSupport.h"
#include "PlotterOutputSupport.h"
#include "exchange/HpglExport.h"
#include "foundation/base/KernelSignals.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

// Damages HP-GL texts at random and feeds them to the reader, to check that whatever it writes
// stays within its rules. The seeds are three hand-written files and one text from our own writer.
// The test takes them in turn, passes each through one to five random changes and reads the result
// with ReadHpglText, which sorts the records by output. All changes draw from one generator with a
// fixed seed, so a failing case comes back only when the cases before it run too.
std::string HpglFuzzMutate(std::string s, std::mt19937& rng) {
    const char* pieces[] = {"AA0,0,1e9;", "AT1,1,2,2;", "CI99999999999;", "SP-7;", "SP65535;", "LB",
                            "\x03",       "DT;",        "PE",             ";",      "\x1b.",     "\x1b.I",
                            "\x1b%",      "PR;",        "TA;AA0,0,36000", "EA",     "IP",        "ER-1,-1;",
                            "999999999999999999999999999999999999999",   ".-+",    "\r\n",      "AR,,;"};
    const int steps = 1 + int(rng() % 5);
    for (int k = 0; k < steps; ++k) {
        // An earlier erase can leave the text empty, and a remainder by zero is undefined.
        const std::size_t at = s.empty() ? 0 : rng() % s.size();
        switch (rng() % 4) {
            case 0: s.insert(at, pieces[rng() % (sizeof pieces / sizeof *pieces)]); break;
            case 1: {
                const std::size_t len = 1 + rng() % 6000;
                // A run of one repeated character; 18 is the length of the set, so its terminating
                // zero is not picked.
                s.insert(at, std::string(len, "0123456789,.;-AZ \x1b"[rng() % 18]));
                break;
            }
            case 2: s = test::MutateOutsideBytes(s, rng, 0); break;
            default: s.erase(at, 1 + rng() % 30); break;
        }
    }
    return s;
}

TEST(HpglImportFuzzTest, MutatedFiles) {
    std::vector<std::string> seeds = {
        "IN;SP1;PU800,400;PD;AA400,400,90;PU;PA;AR-400,0,-135,5;CI200;AT400,400,800,0;RT1,-1,2,0;",
        "IN;IP0,0,4000,4000;SC0,4000,0,4000;SP2;PU0,0;PD;EA400,200;ER40,20;RA1,1;RR2,2;PR;PD1,1,2,2;PA;",
        "\x1b.(;\x1b.I81;;17:\x1b.N;19:IN;DT*;LBTEXT*;PE<=5AB;UL1,0,5;FP0;LT2;SP3;U 0,0;D 1,1;\x1b.)",
    };
    // Held at "not pressed" while the fourth seed is written, so that a key press cannot cut it
    // short.
    HpglEscPressed = [] { return false; };
    {
        const std::vector<TVectorRecord> job = test::PlotterFixtureJob();
        THpglWriter w;
        std::string text;
        w.sink = &text;
        w.settings.StepSize = 0.025f;
        w.settings.Separator = ',';
        w.settings.HpglSpeed = 38.1f;
        WriteHpglRecords(w, job.data(), job.size());
        // The writer collects its text in a buffer. Without this call the end of the job would be
        // missing from the seed.
        FlushHpglBuffer(w);
        seeds.push_back(text);
    }
    HpglEscPressed = KernelEscPressed;
    const int cases = test::FuzzCases("QUOR_FUZZ_RUNS", 400);
    std::mt19937 rng(20261215);
    // The clock is read between cases, so a slow machine runs fewer of them and the test still
    // ends normally.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int k = 0; k < cases && std::chrono::steady_clock::now() < until; ++k) {
        const std::string input = HpglFuzzMutate(seeds[std::size_t(k) % seeds.size()], rng);
        const test::HpglReadBack b = test::ReadHpglText(input, 5, 12);
        for (const auto& [layer, recs] : b.outputs) {
            // With five layers the outputs run from -1, the target, to 4.
            ASSERT_GE(layer, -1) << "case " << k;
            ASSERT_LT(layer, 5) << "case " << k;
            for (const TVectorRecord& r : recs) {
                ASSERT_TRUE(r.kind == 10 || r.kind == 11) << "case " << k;
                ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y)) << "case " << k;
                // This limit is in millimetres and includes the end value, whereas the writer's
                // limit of the same number counts plotter units.
                ASSERT_LE(std::fabs(r.x), 1000000.0f) << "case " << k;
                ASSERT_LE(std::fabs(r.y), 1000000.0f) << "case " << k;
            }
        }
    }
}

}  // namespace
}  // namespace quor
