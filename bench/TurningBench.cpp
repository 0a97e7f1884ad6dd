// The turning path of a long stepped profile (hatched roughing and the
// layered copies) and the spline edit's curve through 4000 support points,
// in records per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "commands/LatheProfile.h"
#include "commands/SplineEdit.h"
#include "CorrectionPeers.h"
#include "drawing/ContourEdits.h"
#include "toolpath/ToolTable.h"

namespace {

using namespace quor;
using namespace quor::bench;

// Builds 401 records: the start at (400, 0), then 400 lines stepping x down by 1 to 0. Y swings
// around -10 by 8, so it stays between -18 and -2; i = 0 gives (399, -10).
std::vector<TVectorRecord> LatheBenchProfile() {
    std::vector<TVectorRecord> p;
    p.push_back(MakeRecord(11, 400, 0));
    for (int i = 0; i < 400; ++i) p.push_back(MakeRecord(10, f32(399 - i), f32(-10 - 8 * std::sin(i * 0.05))));
    return p;
}

void BM_LathePath(benchmark::State& state) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    const std::vector<TVectorRecord> profile = LatheBenchProfile();
    TToolRecord tool{};
    GetTool(tool, 1);
    std::size_t records = 0;
    // Nothing pauses the timer here, so the rate includes saving both files and loading the result
    // as well as the path computation.
    for (auto _ : state) {
        // The profile is saved anew in each pass, so PrepareLatheProfile starts from the same
        // input whatever the previous pass left under that name.
        SaveRecordList("VekAR1.TMP", profile, false);
        TExtent2D e{};
        PrepareLatheProfile("VekAR1.TMP", e, false);
        SaveRecordList("VekAR2.TMP", {}, false);
        BuildLathePath("VekAR1.TMP", e, i16(state.range(0)), tool, 1, "VekAR2.TMP", 0.5f);
        TRecordList out;
        LoadRecordList("VekAR2.TMP", out);
        records += out.size();
    }
    state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
    // The modules are shut down while the scratch directory still exists, since its destructor
    // runs only when the function returns.
    FinalModules();
}
BENCHMARK(BM_LathePath)->Arg(kLatheHatched)->Arg(kLatheLayered)->Unit(benchmark::kMillisecond);

void BM_SplineCurve(benchmark::State& state) {
    std::vector<TVectorRecord> r;
    for (int i = 0; i < 4000; ++i) r.push_back(MakeRecord(i == 0 ? 11 : 10, f32(i), f32(20 * std::sin(i * 0.01))));
    TSplinePoints s;
    LoadSplinePoints(r, s);
    std::size_t points = 0;
    for (auto _ : state) {
        // The support points are loaded once before the loop, so only the curve computation and
        // its result vector are timed.
        const std::vector<TSplinePoint> c = SplineCurve(s, 16);
        points += c.size();
        benchmark::DoNotOptimize(c.data());
    }
    state.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplineCurve)->Unit(benchmark::kMillisecond);

}  // namespace
