// The pass builder on a hatched pocket of 200,000 records (a zigzag of
// 2000 hatch lines, each in 2 mm pieces, inside a 200 mm square boundary):
// 10 passes, 4 tabs, boundary with lead curves.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/VectorRecords.h"
#include "ScratchDir.h"
#include "toolpath/MachiningPasses.h"

namespace {

using namespace quor;

// Times a pass builder that reads a hatch file and a boundary file and writes its records to a
// third. Both inputs are made in memory and saved once, before the loop; the save lends the
// vector's own storage to a record buffer, without a copy. Each iteration starts from an empty
// output file and a cleared error code. The files go by plain names, so the scratch directory is
// made first and goes last.
void SaveRecords(const char* name, const std::vector<TVectorRecord>& r) {
    TRecordBuffer b;
    b.records = const_cast<TVectorRecord*>(r.data());
    b.count = b.capacity = i32(r.size());
    i32 written = 0;
    SaveVectorFile(name, b, written);
}

std::vector<TVectorRecord> HatchedPocket() {
    std::vector<TVectorRecord> r{MakeRecord(11, 1.0f, 1.0f)};
    for (int line = 0; r.size() < 200000; ++line) {
        const float y = 1.0f + line * 0.1f;
        const bool right = line % 2 == 0;
        if (line > 0) r.push_back(MakeRecord(10, right ? 1.0f : 199.0f, y));
        for (int k = 1; k <= 99 && r.size() < 200000; ++k)
            r.push_back(MakeRecord(10, right ? 1.0f + 2.0f * k : 199.0f - 2.0f * k, y));
    }
    return r;
}

void BM_MachiningPassesHatchedPocket(benchmark::State& state) {
    bench::ScratchDir dir;
    InitModules();
    WireProgram();
    SaveRecords("CONT.TMP", HatchedPocket());
    SaveRecords("BOUND.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 200, 0), MakeRecord(10, 200, 200),
                              MakeRecord(10, 0, 200), MakeRecord(10, 0, 0)});
    TPassParams p;
    p.passEndDepth = 10.0f;
    p.boundaryDepth = 10.5f;
    p.depthStep = 1.0f;
    p.rampAngle = 60.0f;
    p.mode = 'L';
    p.leadSide = 1;
    p.tabCount = 4;
    p.tabAngle = 45.0f;
    p.tabWidth = 5.0f;
    p.tabHeight = 1.0f;
    i64 records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CreateEmptyFile("OUT.TMP");
        CamError = 0;
        state.ResumeTiming();
        BuildMachiningPasses("CONT.TMP", "BOUND.TMP", "OUT.TMP", p);
        state.PauseTiming();
        // Summed over all iterations and read while the clock is paused: the rate is in records
        // written, not records read.
        records += FileRecordCount("OUT.TMP");
        state.ResumeTiming();
    }
    state.counters["records_per_s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
    state.counters["records"] = double(FileRecordCount("OUT.TMP"));
    // Cleared before every run, so this is the last run's code.
    state.counters["error"] = CamError;
    FinalModules();
}

BENCHMARK(BM_MachiningPassesHatchedPocket)->Unit(benchmark::kMillisecond);

}  // namespace
