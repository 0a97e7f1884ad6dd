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
        auto r = FuzzRunHeader(3, 1);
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
        std::vector<TVectorRecord> r = {MakeRecord(11, 1, 1), MakeRecord(12, 2, 2, 1), MakeRecord(10, 3, 3)};
        seeds.push_back(r);
    }
    return seeds;
}

class JobRunFuzzTest : public HeadlessTest {};

TEST_F(JobRunFuzzTest, DamagedJobFilesInGraphicOutput) {
    int cases = 300;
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
        std::vector<u8> bytes(recs.size() * sizeof(TVectorRecord));
        std::memcpy(bytes.data(), recs.data(), bytes.size());
        const int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 4) {
            case 0: bytes[at] = u8(bytes[at] ^ (1u << (rng() % 8))); break;
            case 1: bytes.resize(at); break;
            case 2: {
                const std::size_t rec = at / 13 * 13 + 1 + 4 * (rng() % 3);
                if (rec + 4 <= bytes.size()) {
                    const f32 v = oddValues[rng() % std::size(oddValues)];
                    std::memcpy(&bytes[rec], &v, 4);
                }
                break;
            }
            default: bytes[at - at % 13] = u8(rng() % 160); break;
            }
        }
        std::ofstream(RunPath("FUZZJOB.TMP"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                      std::streamsize(bytes.size()));
        TMachineJob job;
        job.jobFile = "FUZZJOB.TMP";
        ScanMachineJob(job, false, 0);
        for (TToolRecord& t : job.tools)
            for (int k = 0; k < 5; ++k) t.depth[k] = oddValues[rng() % std::size(oddValues)];
        TMachineSetup setup = ReadMachineSetup();
        setup.MachineType = kMachineZrk;
        setup.JobOption3913 = (c % 3 == 0) ? 'J' : 'N';
        setup.JobOption335 = (c % 2) ? 'J' : 'N';
        setup.AxisAssign[rng() % 3] = char("XYZxyzQ"[rng() % 7]);
        TJobRepeatFields f;
        f.arrayMode = (c % 4 == 1) ? 'J' : 'N';
        const i16 counts[] = {0, 1, 2, 3, -5, 30000};
        f.columns = counts[rng() % std::size(counts)];
        f.rows = counts[rng() % std::size(counts)];
        f.repeatCount = counts[rng() % std::size(counts)];
        f.pitchX = oddValues[rng() % std::size(oddValues)];
        f.pitchY = 10;
        f.markMode = u8(rng() % 5);
        WriteJobRepeatFields(setup, f);
        MachineErrorState = 0;
        RunMachineJob(job, false, setup);
        EXPECT_EQ(MachineErrorState, 0);  // reported and cleared
        EXPECT_FALSE(ComPortIsOpen());
    }
    QuietMode = false;
}

}  // namespace
}  // namespace quor::test
