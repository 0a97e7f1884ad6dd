// The job walk in graphic output (no machine) on damaged job files and
// damaged repeat settings: mutated seeds with bit flips, cuts, huge counts
// and non-finite values. The run must end, report at most once and touch
// no port. QUOR_JOBRUN_FUZZ_CASES sets the number of cases for long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <array>
#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "machine/ComPort.h"
#include "machine/JobRunCommands.h"
#include "machine/MachineOps.h"
#include "machine/RunStartChoice.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/PathBlocks.h"

namespace quor::test {
namespace {

std::vector<TVectorRecord> FuzzRunHeader(f32 fet, f32 station) {
    TToolRecord t{};
    InitToolRecord(t, 2);
    t.Nam = "Cutter";
    t.FEt = fet;
    t.Off = 1;
    t.FrS = 0.2f;
    t.VXY = 1;
    t.EVZ = 0.5f;
    t.Spd = 10000;
    TPathHeader h{};
    BuildPathHeader(0, t, h, kPathKindMilling);
    h[11].value = station;
    return std::vector<TVectorRecord>(&h[0], &h[0] + kPathHeaderRecords);
}

std::vector<std::vector<TVectorRecord>> FuzzRunSeeds() {
    std::vector<std::vector<TVectorRecord>> seeds;
    {
        // Two paths in one file: the second header follows the first path's last line directly,
        // with no block end between them.
        auto r = FuzzRunHeader(3, 1);
        // Only the first point finds r at bare header length, so it becomes the move-to (11) and
        // the other four become lines (10).
        for (auto p : {std::array<f32, 2>{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}})
            r.push_back(MakeRecord(r.size() == kPathHeaderRecords ? 11 : 10, p[0], p[1]));
        auto h = FuzzRunHeader(2, 120);
        r.insert(r.end(), h.begin(), h.end());
        r.push_back(MakeRecord(11, 30, 30));
        for (int k = 0; k < 6; ++k) r.push_back(MakeRecord(12, 30 + f32(k), 30, f32(k) * 0.5f));
        r.push_back(MakeRecord(10, 40, 40));
        r.push_back(MakeRecord(133, 1, 4));
        r.push_back(MakeRecord(156, 1.5f, 0));
        r.push_back(MakeRecord(kKindBlockEnd, 0, 0));
        seeds.push_back(r);
    }
    {
        // Path records with no header in front, so the scan meets a file that starts in the middle
        // of a path.
        std::vector<TVectorRecord> r = {MakeRecord(11, 1, 1), MakeRecord(12, 2, 2, 1), MakeRecord(10, 3, 3)};
        seeds.push_back(r);
    }
    return seeds;
}

// The seed's bytes with 1..8 edits: bit flips, cuts, odd values in a
// coordinate, odd record kinds.
std::vector<u8> FuzzMutateRecords(const std::vector<TVectorRecord>& recs, std::mt19937& rng) {
    // 3e38 is still finite but close to the f32 limit of about 3.4e38, so doubling it gives
    // infinity.
    const f32 oddValues[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), 1e30f,
                             -1e30f, 0.0f, -5.0f, 3e38f};
    std::vector<u8> bytes(recs.size() * sizeof(TVectorRecord));
    std::memcpy(bytes.data(), recs.data(), bytes.size());
    const int edits = 1 + int(rng() % 8);
    // A cut at offset 0 empties the buffer; the loop must then stop, as the modulo by its size
    // would divide by zero.
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const std::size_t at = rng() % bytes.size();
        switch (rng() % 4) {
        case 0: bytes[at] = u8(bytes[at] ^ (1u << (rng() % 8))); break;
        // The cut may fall inside a record and leave a partial one at the end of the file.
        case 1: bytes.resize(at); break;
        case 2: {
            // A record is 13 bytes, the kind and then three 4-byte values. For at = 30 the record
            // starts at 26 and its values at 27, 31 and 35.
            const std::size_t rec = at / 13 * 13 + 1 + 4 * (rng() % 3);
            // After an earlier cut the chosen value may lie partly or wholly past the end; the
            // edit is then dropped.
            if (rec + 4 <= bytes.size()) {
                const f32 v = oddValues[rng() % std::size(oddValues)];
                std::memcpy(&bytes[rec], &v, 4);
            }
            break;
        }
        // Kinds 0 to 159 take in those the seeds use, up to 156, as well as others.
        default: bytes[at - at % 13] = u8(rng() % 160); break;
        }
    }
    return bytes;
}

class JobRunFuzzTest : public HeadlessTest {};

TEST_F(JobRunFuzzTest, DamagedJobFilesInGraphicOutput) {
    int cases = 300;
    // Text that is not a number gives 0 from atoi, which is raised to one case.
    if (const char* n = std::getenv("QUOR_JOBRUN_FUZZ_CASES")) cases = std::max(1, std::atoi(n));
    QuietMode = true;
    NewParamBlock();
    DefaultMachineSetupParams();
    const auto seeds = FuzzRunSeeds();
    std::mt19937 rng(20261214);
    const f32 oddValues[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), 1e30f,
                             -1e30f, 0.0f, -5.0f, 3e38f};
    for (int c = 0; c < cases; ++c) {
        SCOPED_TRACE(c);
        std::vector<TVectorRecord> recs = seeds[std::size_t(c) % seeds.size()];
        const std::vector<u8> bytes = FuzzMutateRecords(recs, rng);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the scan opens it.
        std::ofstream(RunPath("FUZZJOB.TMP"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                      std::streamsize(bytes.size()));
        TMachineJob job;
        job.jobFile = "FUZZJOB.TMP";
        ScanMachineJob(job, false, 0);
        // Done after the scan, so that the odd depths reach the run whatever the file held.
        for (TToolRecord& t : job.tools)
            for (int k = 0; k < 5; ++k) t.depth[k] = oddValues[rng() % std::size(oddValues)];
        TMachineSetup setup = ReadMachineSetup();
        setup.MachineType = kMachineZrk;
        setup.JobOption3913 = (c % 3 == 0) ? 'J' : 'N';
        setup.JobOption335 = (c % 2) ? 'J' : 'N';
        setup.AxisAssign[rng() % 3] = char("XYZxyzQ"[rng() % 7]);
        TJobRepeatFields f;
        f.arrayMode = (c % 4 == 1) ? 'J' : 'N';
        // Three counts of 30000 multiply to 2.7e13, far beyond 32 bits.
        const i16 counts[] = {0, 1, 2, 3, -5, 30000};
        f.columns = counts[rng() % std::size(counts)];
        f.rows = counts[rng() % std::size(counts)];
        f.repeatCount = counts[rng() % std::size(counts)];
        f.pitchX = oddValues[rng() % std::size(oddValues)];
        f.pitchY = 10;
        f.markMode = u8(rng() % 5);
        WriteJobRepeatFields(setup, f);
        // Cleared for each case, so that an error left by one is not counted against the next.
        MachineErrorState = 0;
        RunMachineJob(job, false, setup);
        EXPECT_EQ(MachineErrorState, 0);  // reported and cleared
        EXPECT_FALSE(ComPortIsOpen());
    }
    QuietMode = false;
}

// The start steps and the start by distance on damaged job files: every
// step ends, the start stays inside the file or where it was.
TEST_F(JobRunFuzzTest, DamagedJobFilesForTheStartChoice) {
    int cases = 300;
    if (const char* n = std::getenv("QUOR_JOBRUN_FUZZ_CASES")) cases = std::max(1, std::atoi(n));
    QuietMode = true;
    const auto seeds = FuzzRunSeeds();
    std::mt19937 rng(20261215);
    // A path of 6000 lines without a further move-to: longer than a block.
    std::vector<TVectorRecord> longSeed = FuzzRunHeader(1, 1);
    longSeed.push_back(MakeRecord(11, 0, 0));
    // Rows of 50 points: k = 49 gives (49, 0) and k = 50 gives (0, 1).
    for (int k = 1; k <= 6000; ++k) longSeed.push_back(MakeRecord(10, f32(k % 50), f32(k / 50)));
    const TStartStep steps[] = {TStartStep::PlusPos,      TStartStep::MinusPos, TStartStep::PlusContour,
                                TStartStep::MinusContour, TStartStep::PlusMm,   TStartStep::MinusMm};
    const f32 lengths[] = {0.01f, 5, 1000, std::numeric_limits<f32>::quiet_NaN(), 1e30f};
    for (int c = 0; c < cases; ++c) {
        SCOPED_TRACE(c);
        const std::vector<u8> bytes =
            FuzzMutateRecords(c % 10 == 9 ? longSeed : seeds[std::size_t(c) % seeds.size()], rng);
        std::ofstream(RunPath("FUZZJOB.TMP"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                      std::streamsize(bytes.size()));
        // Whole records only: 40 bytes count as 3.
        const i32 records = i32(bytes.size() / 13);
        TMachineJob job;
        job.jobFile = "FUZZJOB.TMP";
        ScanMachineJob(job, false, 0);
        // Starts inside the file, 40 records past its end, and 647 below the i32 maximum, where
        // adding a larger step would overflow.
        const i32 starts[] = {0, 12, std::max(records - 1, 0), records + 40, 2147483000};
        job.startRecord = starts[rng() % std::size(starts)];
        // The steps are chained, each going on from where the one before left the start.
        for (int k = 0; k < 12; ++k) {
            const i32 before = job.startRecord;
            const TStartStep step = steps[rng() % std::size(steps)];
            const f32 length = lengths[rng() % std::size(lengths)];
            if (StepStartPosition(job, step, length)) {
                EXPECT_GE(job.startRecord, 0);
                // A start already past the end may stay there but not move further out: with 100
                // records, one at 140 may end at 140 at most, one at 12 at 99 at most.
                EXPECT_LT(job.startRecord, std::max(records, before + 1));
            }
        }
        const f64 distances[] = {0, 17, 1e30, std::numeric_limits<f64>::quiet_NaN()};
        // Stricter than the steps: a start that is found must lie inside the file, even if the
        // job's start was beyond it before.
        if (StartAtDistance(job, distances[rng() % std::size(distances)])) {
            EXPECT_GE(job.startRecord, 0);
            EXPECT_LT(job.startRecord, records);
            EXPECT_GE(job.startPath, 1);
        }
        // The result is not checked, as the damaged file may hold nothing to pick; the start just
        // must not turn negative.
        StartAtPickedPoint(job, 10, 10, (c % 2) == 0);
        EXPECT_GE(job.startRecord, 0);
    }
    QuietMode = false;
}

}  // namespace
}  // namespace quor::test
