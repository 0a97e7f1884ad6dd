// Clipping a large layer file to a rectangle (ClipVectorFile, file to file,
// 20,000 segments of random zig-zag paths) beside Clipper's intersection of
// the same open paths with the rectangle in memory.
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <random>
#include <vector>

#include "ScratchDir.h"
#include "exchange/Clipping.h"
#include "foundation/files/VectorRecords.h"

namespace {

using quor::TVectorRecord;

// Clips the same random open paths with ClipVectorFile and with Clipper. The fixed seed gives both
// benchmarks identical input: a kind 11 record starts a new path every 50 segments and kind 10
// records continue it, so 20,000 segments make 400 paths and 20,400 records. The first gets them
// through a file written before timing, the second as integer paths converted before timing.
std::vector<TVectorRecord> RectClipZigZags(int segments) {
    std::mt19937 rng(3197);
    std::uniform_real_distribution<double> step(-20, 20), start(0, 600);
    std::vector<TVectorRecord> out;
    double x = 0, y = 0;
    for (int i = 0; i < segments; ++i) {
        if (i % 50 == 0) {
            x = start(rng);
            // Scales the 0 to 600 draw to 0 to 400, so paths start inside a 600 x 400 area, though
            // their steps may leave it.
            y = start(rng) * 400 / 600;
            out.push_back(quor::MakeRecord(11, float(x), float(y)));
        }
        x += step(rng);
        y += step(rng);
        out.push_back(quor::MakeRecord(10, float(x), float(y)));
    }
    return out;
}

void BM_ClipVectorFile(benchmark::State& state) {
    quor::bench::ScratchDir dir;
    const auto in = RectClipZigZags(int(state.range(0)));
    // 13 is the size of one record in bytes.
    quor::bench::WriteRecordFile("CLIPIN.TMP", in.data(), 13, in.size());
    for (auto _ : state) quor::ClipVectorFile("CLIPIN.TMP", "CLIPOUT.TMP", 0, 100, 50, 400, 300, 100, 50);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClipVectorFile)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ClipperOpenPathsToRect(benchmark::State& state) {
    const auto in = RectClipZigZags(int(state.range(0)));
    ClipperLib::Paths paths;
    for (const TVectorRecord& r : in) {
        // The first record must be of kind 11, or back() would be called on an empty list; the
        // generator starts a path at segment 0.
        if (r.kind == 11) paths.emplace_back();
        // Clipper works on integers, so coordinates become thousandths, cut toward zero: 12.3456
        // turns into 12345. The box below uses the same scale, 100 becoming 100000.
        paths.back().push_back({ClipperLib::cInt(double(r.x) * 1000), ClipperLib::cInt(double(r.y) * 1000)});
    }
    const ClipperLib::Path box = {{100000, 50000}, {400000, 50000}, {400000, 300000}, {100000, 300000}};
    for (auto _ : state) {
        ClipperLib::Clipper c;
        c.AddPaths(paths, ClipperLib::ptSubject, false);
        c.AddPath(box, ClipperLib::ptClip, true);
        // Clipper's Execute needs a PolyTree when the subject paths are open; the open results are
        // then taken out of the tree.
        ClipperLib::PolyTree tree;
        c.Execute(ClipperLib::ctIntersection, tree);
        ClipperLib::Paths open;
        ClipperLib::OpenPathsFromPolyTree(tree, open);
        benchmark::DoNotOptimize(open.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClipperOpenPathsToRect)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
