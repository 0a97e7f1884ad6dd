// Radius correction of a plate with round holes: every hole a 720-gon, the
// material between outline and holes offset inward by 1.5 mm.
#include <benchmark/benchmark.h>

#include <cstring>

#include "../tests/toolpath/CorrFixtures.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/base/CamState.h"

namespace {

using namespace quor;
using namespace quor::test;

// A sink that keeps its memory between runs.
class ReusedSink : public CorrSink {
public:
    explicit ReusedSink(i32 size) : size_(size) {}
    bool Open() override { bytes.clear(); return true; }
    i32 Write(const void* r, i32 n) override {
        const u8* p = static_cast<const u8*>(r);
        bytes.insert(bytes.end(), p, p + std::size_t(n) * std::size_t(size_));
        return n;
    }
    void Close() override {}
    std::vector<u8> bytes;

private:
    i32 size_;
};

double PathLength(const std::vector<u8>& bytes) {
    double len = 0.0;
    TCorrFileRecord prev{};
    std::size_t n = bytes.size() / 25;
    for (std::size_t i = 0; i + 1 < n; ++i) {  // the last record is the end mark
        TCorrFileRecord r;
        std::memcpy(&r, &bytes[i * 25], 25);
        if (r.kind == 10) len += std::hypot(r.x - prev.x, r.y - prev.y);
        prev = r;
    }
    return len;
}

void RunPlate(benchmark::State& state, int cols, int rows, double w, double h) {
    InitModules();
    WireProgram();
    std::vector<TVectorRecord> recs = RingsToRecords(HolePlate(cols, rows, w, h));
    ReusedSink prepared(25), points(25), index(4);
    MemoryOverflowStore overflow;
    CorrTargets t{prepared, points, index, overflow};
    for (auto _ : state) {
        CamError = 0;
        RunRadiusCorrectionOn(recs.data(), i32(recs.size()), 0, 1.5f, 0.34906584f, 3.14159265f, t);
        benchmark::DoNotOptimize(points.bytes.data());
    }
    i32 vertices = 0;
    for (const TVectorRecord& r : recs) vertices += r.kind == 10 ? 1 : 0;
    state.counters["vertices"] = vertices;
    state.counters["error"] = CamError;
    state.counters["length_mm"] = PathLength(points.bytes);
    FinalModules();
}

// 40 holes in a 100 x 60 mm plate: 28,804 vertices; the exact length of the
// result is 1438.973 mm.
void BM_RadiusCorrectionPlate40(benchmark::State& state) { RunPlate(state, 8, 5, 100.0, 60.0); }
// Ten times the holes on ten times the area.
void BM_RadiusCorrectionPlate400(benchmark::State& state) { RunPlate(state, 25, 16, 312.5, 192.0); }

BENCHMARK(BM_RadiusCorrectionPlate40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadiusCorrectionPlate400)->Unit(benchmark::kMillisecond);

}  // namespace
