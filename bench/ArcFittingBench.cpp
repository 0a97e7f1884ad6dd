// The arc fitter on a million points of traced contours (circles, rounded
// rectangles and wavy outlines on a 0.1 mm raster), in the arc-record mode
// and the centre-record mode the NC output uses; items are input points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "drawing/ArcFitting.h"

namespace {

using quor::MakeRecord;
using quor::TVectorRecord;

float Raster(double v) { return float(std::round(v * 10) / 10); }

std::vector<TVectorRecord> TracedContours(int points) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<TVectorRecord> r;
    r.reserve(std::size_t(points) + 1000);
    double ox = 0;
    while (int(r.size()) < points) {
        const double rad = 2 + 60 * u(rng);
        const int kind = int(r.size() / 97) % 3;
        const int n = 40 + int(400 * u(rng));
        for (int i = 0; i <= n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            double x = std::cos(a), y = std::sin(a), m = rad;
            if (kind == 1) {  // a rounded rectangle: flat sides, round corners
                x = std::clamp(x * 1.6, -1.0, 1.0);
                y = std::clamp(y * 1.6, -1.0, 1.0);
            } else if (kind == 2) {
                m = rad * (1 + 0.15 * std::sin(5 * a));
            }
            r.push_back(MakeRecord(i == 0 ? 11 : 10, Raster(ox + m * x), Raster(m * y)));
        }
        ox += 3 * rad;
    }
    r.resize(std::size_t(points));
    return r;
}


void BM_FitArcs(benchmark::State& state) {
    static const std::vector<TVectorRecord> in = TracedContours(1000000);
    quor::TArcFeedSettings feed{};
    feed.maxFeed = 10;
    std::vector<TVectorRecord> out;
    const quor::u8 mode = quor::u8(state.range(0));
    for (auto _ : state) {
        quor::FitArcs(in.data(), quor::i32(in.size()), out, mode | quor::kArcNoProgress, 10000, 0.05f,
                      mode == quor::kArcModeCentre ? 1.5629814f : float(2 * std::numbers::pi), feed);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * quor::i64(in.size()));
}
BENCHMARK(BM_FitArcs)->Arg(quor::kArcModeArc)->Arg(quor::kArcModeCentre)->Unit(benchmark::kMillisecond);

}  // namespace
