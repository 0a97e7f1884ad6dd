// Feed control by the tool load and the clearing bench's repeated-point
// filter: samples per second of the engagement and removal walk of a 6 mm
// cutter over a 40 x 40 mm zig-zag pocket at the table's grid step (0.015
// mm, 3,000 x 3,000 cells, no file), and records per second of
// DropRepeatedPoints on 200,000 records beside the plain rule (every record
// compared with all copied ones) on 20,000.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "clearing/ClearingBench.h"
#include "clearing/ToolLoad.h"
#include "foundation/files/VectorRecords.h"

namespace {

using quor::TVectorRecord;

std::vector<TVectorRecord> LoadBenchPocket() {
    std::vector<TVectorRecord> p{quor::MakeRecord(11, 0, 0)};
    for (int row = 0; row <= 16; ++row) {
        const float y = float(row) * 2.5f;
        p.push_back(quor::MakeRecord(10, row % 2 ? 0.0f : 40.0f, y, 2.0f));
        if (row < 16) p.push_back(quor::MakeRecord(10, row % 2 ? 0.0f : 40.0f, y + 2.5f, 2.0f));
    }
    return p;
}

void BM_ToolLoadWalk(benchmark::State& state) {
    const auto pocket = LoadBenchPocket();
    quor::TStockGrid grid;
    grid.x0 = grid.y0 = -4.5f;
    grid.step = 0.015f;
    grid.columns = grid.rows = int(49.0f / grid.step) + 1;
    quor::TToolLoadProfile profile;
    profile.flat = true;
    profile.length = 3;
    profile.step = 3.0f / 2000;
    profile.samples.assign(2000, 0.0f);
    quor::TToolLoadDirections table;
    quor::BuildDirectionTable(3.0 / grid.step, table);
    std::vector<quor::TToolLoadSample> samples;
    quor::SampleBlockPath(pocket.data(), int(pocket.size()), 20 * grid.step, samples);
    for (auto _ : state) {
        grid.cells.assign(std::size_t(grid.columns) * std::size_t(grid.rows), 0);
        double sum = 0;
        for (auto& s : samples) {
            s.angle = quor::EngagementAngle(grid, table, s);
            sum += quor::RemoveStockAt(grid, profile, s);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["samples/s"] =
        benchmark::Counter(double(state.iterations() * samples.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ToolLoadWalk)->Unit(benchmark::kMillisecond);

std::vector<TVectorRecord> RepeatBenchRecords(int n) {
    std::vector<TVectorRecord> r;
    for (int k = 0; k < n; ++k)
        r.push_back(quor::MakeRecord(k % 500 ? 10 : 11, float(k % 700) * 0.01f, float(k / 700) * 0.01f));
    return r;
}

void BM_DropRepeatedPoints(benchmark::State& state) {
    const auto in = RepeatBenchRecords(int(state.range(0)));
    std::vector<TVectorRecord> out;
    for (auto _ : state) {
        quor::DropRepeatedPoints(in, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["records/s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DropRepeatedPoints)->Arg(200000)->Unit(benchmark::kMillisecond);

// The plain rule: each record against every copied one.
void BM_DropRepeatedPointsPlain(benchmark::State& state) {
    const auto in = RepeatBenchRecords(int(state.range(0)));
    for (auto _ : state) {
        std::vector<TVectorRecord> out;
        for (const TVectorRecord& r : in) {
            bool rep = false;
            if (out.size() > 3)
                for (const TVectorRecord& c : out)
                    if (std::fabs(double(c.x) - r.x) + std::fabs(double(c.y) - r.y) <= 0.0001) {
                        rep = true;
                        break;
                    }
            if (!rep) out.push_back(r);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["records/s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DropRepeatedPointsPlain)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
