// The nesting run on occupancy grids: 60 mixed parts (rectangles, L shapes,
// rings with a hole, triangles, 15 to 70 mm) on a plate of 1000 x 500 mm,
// turned by 90 degrees, at accuracy 2 (1 mm cells) and 4 (0.2 mm cells),
// each part's outline offset by the cutter's gap through the correction.
// The counter part_s is the time per part.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "jobs/ContourGrouping.h"
#include "jobs/NestingRun.h"
#include "ScratchDir.h"

namespace {

using namespace quor;

// Times the nesting of generated parts on a plate at two accuracies. The outlines are written to a
// file, grouped into a second file, read back as records and turned into a part table, all before
// the timed loop, which only resets the table and nests. A polygon is closed by repeating its
// first point, so the point list must not be empty. The layout limits and the error code are
// globals shared with the nesting code.
void NestBenchPolygon(std::vector<TVectorRecord>& r, const std::vector<std::pair<f32, f32>>& pts) {
    for (std::size_t k = 0; k < pts.size(); ++k)
        r.push_back(MakeRecord(k == 0 ? 11 : 10, pts[k].first, pts[k].second));
    r.push_back(MakeRecord(10, pts[0].first, pts[0].second));
}

void NestBenchCircle(std::vector<TVectorRecord>& r, f32 cx, f32 cy, f32 radius, int n) {
    std::vector<std::pair<f32, f32>> pts;
    for (int k = 0; k < n; ++k) {
        const double a = 6.283185307179586 * k / n;
        pts.push_back({f32(cx + radius * std::cos(a)), f32(cy + radius * std::sin(a))});
    }
    NestBenchPolygon(r, pts);
}

std::vector<TVectorRecord> NestBenchParts(int n) {
    std::vector<TVectorRecord> r;
    for (int k = 0; k < n; ++k) {
        // The parts start from a 100 mm raster, ten to a row, with s between 15 and 54. For k = 1,
        // s is 15 + 7 = 22: an L at x = 100 with a foot 22 wide and 8 high and a stem 10 wide and
        // 22 high.
        const f32 x = f32((k % 10) * 100), y = f32((k / 10) * 100), s = f32(15 + (k * 7) % 40);
        switch (k % 4) {
        case 0: NestBenchPolygon(r, {{x, y}, {x + s + 10, y}, {x + s + 10, y + s / 2}, {x, y + s / 2}}); break;
        case 1: NestBenchPolygon(r, {{x, y}, {x + s, y}, {x + s, y + 8}, {x + 10, y + 8}, {x + 10, y + s}, {x, y + s}}); break;
        case 2:
            NestBenchCircle(r, x + s, y + s, s, 64);
            // The hole is a contour of its own, so a ring is two contours that the grouping has to
            // bring together into one part.
            NestBenchCircle(r, x + s, y + s, s / 3, 32);
            break;
        default: NestBenchPolygon(r, {{x, y}, {x + s + 20, y}, {x + 5, y + s}}); break;
        }
    }
    return r;
}

void BM_NestingRun(benchmark::State& state) {
    bench::ScratchDir dir;
    InitModules();
    WireProgram();
    LayoutLimits = MakeBox(0, 0, 1000, 500);
    const std::vector<TVectorRecord> parts = NestBenchParts(60);
    bench::WriteRecordFile("parts.TMP", parts.data(), sizeof(TVectorRecord), parts.size());
    // A count of 0 creates the groups file empty before the grouping runs; the data pointer only
    // fills the argument.
    bench::WriteRecordFile("groups.TMP", parts.data(), sizeof(TVectorRecord), 0);
    EmitContourGroups("parts.TMP", "groups.TMP", false, TGroupHeader{});
    std::vector<TVectorRecord> recs;
    {
        std::FILE* f = std::fopen("groups.TMP", "rb");
        // A record is 13 bytes on disk, a kind byte and three 4-byte floats. Reading ends at the
        // first incomplete one, and a file that does not open leaves the list empty.
        TVectorRecord rec;
        while (f && std::fread(&rec, 13, 1, f) == 1) recs.push_back(rec);
        if (f) std::fclose(f);
    }
    std::vector<TNestPart> table;
    // The index of the last part, not a count: the rate below uses last + 1.
    const i32 last = BuildNestParts(recs, table);
    TNestSettings s;
    s.accuracy = i32(state.range(0));
    s.stride = NestStrideOfAccuracy(s.accuracy);
    s.turning = 3;
    s.margin = 5;
    s.contourOffset = 0.5f;
    // The plate less the margin of 5 on both sides: 1000 - 10 by 500 - 10.
    const TExtent2D sheet = MakeBox(0, 0, 990, 490);
    for (auto _ : state) {
        ResetNestParts(table, last);
        f32 used = 0;
        // Cleared before the run, so the check after it sees this run's error alone. A failure
        // does not return early, so the modules are still shut down.
        CamError = 0;
        NestingRun(s, 1.0f, recs, table, "", 2, used, sheet, last, 1000.0f);
        benchmark::DoNotOptimize(used);
        if (CamError > 0) state.SkipWithError("the nesting failed");
    }
    // Seconds per part placed.
    state.counters["part_s"] = benchmark::Counter(f64(state.iterations()) * f64(last + 1),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    FinalModules();
}
BENCHMARK(BM_NestingRun)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
