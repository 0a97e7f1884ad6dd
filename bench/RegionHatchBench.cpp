// Region by region hatching of the 40-hole plate beside the one-pass hatch of
// the same file, the even resampling and zigzag of a band around a circle of
// 20,000 points, and the depth profile over the contour distance along the
// hatch of a lettering-sized area.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "../tests/toolpath/CorrFixtures.h"
#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "cycles/ProfileDepth.h"
#include "drawing/BandCommands.h"
#include "toolpath/Hatching.h"
#include "toolpath/RegionHatching.h"

namespace {

using namespace quor;
using namespace quor::test;
using quor::bench::RecordFileCount;
using quor::bench::ScratchDir;
using quor::bench::WriteRecordFile;

// Times hatching on files and in memory. The two plate benchmarks write the same plate through
// this function and hatch it with the same RegionBenchParams, one region by region and one in a
// single pass, so their times can be compared; both need the modules up and the scratch directory
// in place before the first write. The other two use contours built in memory from BenchCircle,
// prepared before the loop so that only the resampling, zigzag or depth work is timed.
void WriteRegionPlate(const char* name) {
    std::vector<TQ2RRecord> recs;
    for (const TVectorRecord& r : RingsToRecords(HolePlate(8, 5, 100.0, 60.0))) recs.push_back({r.kind, r.x, r.y});
    WriteRecordFile(name, recs.data(), sizeof(TQ2RRecord), recs.size());
}

THatchParams RegionBenchParams() {
    THatchParams p{};
    p.spacing = 0.1f;
    p.inset = 0.025f;
    p.boundsFromData = 1;
    return p;
}

void RegionsOfPlate(benchmark::State& state) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    // Written once, before the loop: every round names this same file as its source, so
    // HatchByRegions has to leave it usable.
    WriteRegionPlate("PLATE.Q2R");
    u8 error = 0;
    for (auto _ : state) {
        // Fresh parameters in each round, so nothing a hatcher might change in them carries over
        // to the next.
        THatchParams p = RegionBenchParams();
        HatchByRegions("PLATE.Q2R", "LINES.Q2R", -1, p, kRegionAppendContours, error);
    }
    state.counters["error"] = error;
    state.counters["records"] = double(RecordFileCount("LINES.Q2R", long(sizeof(TQ2RRecord))));
    FinalModules();
}
BENCHMARK(RegionsOfPlate)->Unit(benchmark::kMillisecond);

// The peer: the same plate in one pass (the hatcher spends its source, so
// each round starts from a copy).
void OnePassOfPlate(benchmark::State& state) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    u8 error = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Rewriting the plate falls between pause and resume, which keeps it out of the time set
        // beside RegionsOfPlate.
        WriteRegionPlate("PLATE.Q2R");
        state.ResumeTiming();
        THatchParams p = RegionBenchParams();
        HatchQ2R("PLATE.Q2R", "LINES.Q2R", -1, p, error);
    }
    state.counters["error"] = error;
    FinalModules();
}
BENCHMARK(OnePassOfPlate)->Unit(benchmark::kMillisecond);

// Gives n + 1 records around the origin, the last repeating the first point up to rounding, which
// closes the contour. With n = 4 and r = 1 they are (1, 0), (0, 1), (-1, 0), (0, -1) and (1, 0),
// the first of kind 11. n must be above 0, as the angle is divided by it.
std::vector<TVectorRecord> BenchCircle(f32 r, int n) {
    std::vector<TVectorRecord> c;
    for (int i = 0; i <= n; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / n;
        c.push_back(MakeRecord(i == 0 ? 11 : 10, f32(r * std::cos(a)), f32(r * std::sin(a))));
    }
    return c;
}

void ZigzagResampling(benchmark::State& state) {
    // The radii leave a band 4 wide between two contours of 20,001 records each.
    const std::vector<TVectorRecord> inner = BenchCircle(48.0f, 20000), outer = BenchCircle(52.0f, 20000);
    std::size_t points = 0;
    for (auto _ : state) {
        const auto a = ResampleEvenly(inner, 2000), b = ResampleEvenly(outer, 2000);
        const auto z = ZigzagBetween(a, b);
        points = z.size();
        benchmark::DoNotOptimize(z.data());
    }
    state.counters["points"] = double(points);
}
BENCHMARK(ZigzagResampling)->Unit(benchmark::kMicrosecond);

void ProfileDepthAlongHatch(benchmark::State& state) {
    // A 40 x 10 rectangle with a hole, lines every 0.1 mm, a 2 mm profile.
    std::vector<TVectorRecord> contours = {MakeRecord(11, 0, 0), MakeRecord(10, 40, 0), MakeRecord(10, 40, 10),
                                           MakeRecord(10, 0, 10), MakeRecord(10, 0, 0)};
    // Moves the hole to the middle of the rectangle, where its edge comes within 5 - 3 = 2 of the
    // long sides, the same as the profile length below.
    for (const TVectorRecord& r : BenchCircle(3.0f, 200)) contours.push_back(MakeRecord(r.kind, r.x + 20, r.y + 5));
    std::vector<TVectorRecord> paths;
    // Makes 99 lines from y = 0.1 to y = 9.9, each ending 0.05 inside the short sides. They are
    // not broken at the hole, so those between y = 2 and y = 8 run straight across it.
    for (int k = 1; k < 100; ++k) {
        paths.push_back(MakeRecord(11, 0.05f, f32(k) * 0.1f));
        paths.push_back(MakeRecord(10, 39.95f, f32(k) * 0.1f));
    }
    TProfileCurve curve;
    curve.length = 2.0f;
    curve.step = 2.0f / kProfileSampleCount;
    curve.endHeight = 1.0f;
    // Sample k belongs to the distance k * step and rises as a square root: a quarter of the way
    // along, at 0.5, the height is 0.5. The last sample stays just under 1, the value endHeight
    // holds.
    for (int k = 0; k < kProfileSampleCount; ++k) curve.samples[k] = std::sqrt(f32(k) / kProfileSampleCount);
    // Done once outside the loop, so preparing the contours does not count.
    const std::vector<TVectorRecord> stored = StoreDepthContours(contours);
    std::size_t out = 0;
    for (auto _ : state) {
        bool cancelled = false;
        const auto recs = ProfileDepthRecords(stored, paths, curve, 0.1f, 1.0f, cancelled);
        out = recs.size();
        benchmark::DoNotOptimize(recs.data());
    }
    state.counters["records"] = double(out);
}
BENCHMARK(ProfileDepthAlongHatch)->Unit(benchmark::kMillisecond);

}  // namespace
