// The crossings of a self-crossing path (a Lissajous figure of 13 by 17
// loops, 432 crossings) of 20,000 and 200,000 records through the weave's
// grid search, in seconds; the search that tests every pair on the 20,000
// records beside it. Peer in the same run: shapely's unary_union noding the
// same path read from the same file.
#include <benchmark/benchmark.h>

#include "NumpyPeer.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "relief_tools/WeaveTool.h"

namespace {

using namespace quor;

std::vector<TVectorRecord> WcbPath(i32 n) {
    std::vector<TVectorRecord> r;
    r.reserve(std::size_t(n));
    for (i32 k = 0; k < n; ++k) {
        const f64 t = 2 * M_PI * k / (n - 1);
        r.push_back(MakeRecord(k == 0 ? 11 : 10, f32(100 + 90 * std::sin(13 * t + 0.3)), f32(100 + 90 * std::sin(17 * t))));
    }
    return r;
}

std::string WcbFile(i32 n) {
    const std::string name =
        (std::filesystem::temp_directory_path() / ("quor-weave-" + std::to_string(n) + ".bin")).string();
    const std::vector<TVectorRecord> r = WcbPath(n);
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * sizeof(TVectorRecord)));
    return name;
}

// Times one search over the path of state.range(0) records.
template <class Search>
void WcbSearch(benchmark::State& state, Search search) {
    std::vector<TVectorRecord> path = WcbPath(i32(state.range(0)));
    f32 total = 0;
    bool several = false;
    AccumulatePathLength(path.data(), i32(path.size()), total, several);
    std::size_t events = 0;
    for (auto _ : state) {
        std::vector<TWeaveEvent> found;
        bool over = true;
        if (!search(path, found, over)) state.SkipWithError("stopped");
        events = found.size();
    }
    state.counters["crossings"] = f64(events / 2);
}

void BM_FindPathCrossings(benchmark::State& state) {
    WcbSearch(state, [](std::vector<TVectorRecord>& path, std::vector<TWeaveEvent>& found, bool& over) {
        return FindPathCrossings(path.data(), i32(path.size()), found, 2, over);
    });
}

void BM_FindPathCrossingsEveryPair(benchmark::State& state) {
    WcbSearch(state, [](std::vector<TVectorRecord>& path, std::vector<TWeaveEvent>& found, bool& over) {
        FindPathCrossingsAllPairs(path.data(), i32(path.size()), found, 2, over);
        return true;
    });
}

void BM_FindPathCrossingsPeerShapely(benchmark::State& state) {
    const std::string file = WcbFile(i32(state.range(0)));
    const std::string cmd =
        "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/weave_crossings_peer.py' '" + file + "'";
    quor::bench::TimePeer(state, cmd, "python3 with shapely is not available");
    std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(BM_FindPathCrossings)->Arg(20000)->Arg(200000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FindPathCrossingsEveryPair)->Arg(20000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FindPathCrossingsPeerShapely)
    ->Arg(20000)
    ->Arg(200000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
