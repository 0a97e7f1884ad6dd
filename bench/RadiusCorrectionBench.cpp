// Radius correction of a plate with round holes (every hole a 720-gon), the
// material between outline and holes offset inward by 1.5 mm: the core on
// its work files (RadiusCorrectFile) and in memory, each beside Clipper and
// GEOS on the same plate (counters x_clipper and x_geos: our time as a
// multiple of theirs), and the peers alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include <sys/resource.h>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "CorrectionPeers.h"
#include "foundation/base/CamState.h"
#include "toolpath/CorrectionGuard.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/CorrFiles.h"

namespace {

using namespace quor;
using namespace quor::bench;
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

// Length of the corrected points (25-byte records, the last one the end
// mark).
double PathLength(const std::vector<u8>& bytes) {
    double len = 0.0;
    TCorrFileRecord prev{};
    std::size_t n = bytes.size() / 25;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        TCorrFileRecord r;
        std::memcpy(&r, &bytes[i * 25], 25);
        if (r.kind == 10) len += std::hypot(r.x - prev.x, r.y - prev.y);
        prev = r;
    }
    return len;
}

std::vector<u8> ReadBytes(const char* name) {
    std::vector<u8> b;
    FILE* f = std::fopen(name, "rb");
    if (!f) return b;
    u8 buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    return b;
}

void RunCoreFile(benchmark::State& state, const std::vector<Ring>& plate) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    WritePlate("PLATE.TMP", plate);
    double total = 0;
    // Page faults and kernel time of the runs (the work files, fresh memory).
    rusage u0{}, u1{};
    getrusage(RUSAGE_SELF, &u0);
    for (auto _ : state) {
        CamError = 0;
        const auto t0 = std::chrono::steady_clock::now();
        RadiusCorrectFile("PLATE.TMP", 0, f32(kBenchRadius), f32(kRoundingAngle), 3.14159265f);
        total += Elapsed(t0);
    }
    getrusage(RUSAGE_SELF, &u1);
    const double runs = double(state.iterations());
    state.counters["faults"] = double(u1.ru_minflt - u0.ru_minflt) / runs;
    state.counters["sys_ms"] = (double(u1.ru_stime.tv_sec - u0.ru_stime.tv_sec) * 1e3 +
                                double(u1.ru_stime.tv_usec - u0.ru_stime.tv_usec) / 1e3) / runs;
    state.counters["error"] = CamError;
    state.counters["length_mm"] = PathLength(ReadBytes("VekAR6.TMP"));
    ReportBesidePeers(state, plate, total / double(state.iterations()), std::max<int>(int(state.iterations()), 3));
    FinalModules();
}

void RunCoreMemory(benchmark::State& state, const std::vector<Ring>& plate) {
    InitModules();
    WireProgram();
    std::vector<TVectorRecord> recs = RingsToRecords(plate);
    ReusedSink prepared(25), points(25), index(4);
    MemoryOverflowStore overflow;
    CorrTargets t{prepared, points, index, overflow};
    for (auto _ : state) {
        CamError = 0;
        RunRadiusCorrectionOn(recs.data(), i32(recs.size()), 0, f32(kBenchRadius), f32(kRoundingAngle), 3.14159265f, t);
        benchmark::DoNotOptimize(points.bytes.data());
    }
    i32 vertices = 0;
    for (const TVectorRecord& r : recs) vertices += r.kind == 10 ? 1 : 0;
    state.counters["vertices"] = vertices;
    state.counters["error"] = CamError;
    state.counters["length_mm"] = PathLength(points.bytes);
    FinalModules();
}

// The gouge guard beside the core: the core at 1.5 mm (as above), the path
// at the tool radius whose correction distance that is (1.5 / 1.05) built
// once, then per iteration the core and the guard on that path (both halves
// in one check, as the built paths are held), each timed. Counter x_core:
// the guard's time as a share of the core's; grid_ms the part of the guard's
// time that builds its groups and grid; band_ms the time the far side of the
// band and the completeness take when called on their own after the first
// half (which then keeps a copy of the records for them to compare).
void RunCorrectionGuardBeside(benchmark::State& state, const std::vector<Ring>& plate) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    WritePlate("PLATE.TMP", plate);
    const f32 d = f32(kBenchRadius);
    const f32 c = f32(kBenchRadius / 1.05);
    CamError = 0;
    CorrectionGuardOn = false;
    RadiusCorrectFile("PLATE.TMP", 0, d, f32(kRoundingAngle), 3.14159265f);
    BuildPathFromCorrection("PLATE", "PATH.TMP", 0, d, c, 0, -1);
    CorrectionGuardOn = true;
    const std::vector<TVectorRecord> path = LoadCorrectionInput("PATH.TMP");
    double core = 0, guard = 0, grid = 0, band = 0;
    TGuardVerdict v, w;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        RadiusCorrectFile("PLATE.TMP", 0, d, f32(kRoundingAngle), 3.14159265f);
        core += Elapsed(t0);
        t0 = std::chrono::steady_clock::now();
        v = CheckCorrectedPathBothSides(path.data(), i32(path.size()), c);
        guard += Elapsed(t0);
        // The halves apart, for the other half's share.
        benchmark::DoNotOptimize(CheckCorrectedPath(path.data(), i32(path.size()), c));
        t0 = std::chrono::steady_clock::now();
        w = CheckPathNearAndWhole(path.data(), i32(path.size()), c);
        band += Elapsed(t0);
        // The grid and the groups alone: an empty path.
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(CheckCorrectedPath(path.data(), 0, c));
        grid += Elapsed(t0);
    }
    const double runs = double(state.iterations());
    state.counters["core_ms"] = core / runs;
    state.counters["guard_ms"] = guard / runs;
    state.counters["x_core"] = guard / core;
    state.counters["grid_ms"] = grid / runs;
    state.counters["band_ms"] = band / runs;
    state.counters["path_records"] = double(path.size());
    state.counters["passes"] = v.ok && w.ok ? 1 : 0;
    state.counters["error"] = CamError;
    FinalModules();
}
void BM_CorrectionGuardPlate40(benchmark::State& state) { RunCorrectionGuardBeside(state, Plate40()); }
void BM_CorrectionGuardPlate400(benchmark::State& state) { RunCorrectionGuardBeside(state, Plate400()); }

// 40 holes in a 100 x 61 mm plate: 28,804 vertices.
void BM_RadiusCorrectFilePlate40(benchmark::State& state) { RunCoreFile(state, Plate40()); }
// Ten times the holes on ten times the area: 288,004 vertices.
void BM_RadiusCorrectFilePlate400(benchmark::State& state) { RunCoreFile(state, Plate400()); }
void BM_RadiusCorrectionPlate40(benchmark::State& state) { RunCoreMemory(state, Plate40()); }
void BM_RadiusCorrectionPlate400(benchmark::State& state) { RunCoreMemory(state, Plate400()); }

void RunClipper(benchmark::State& state, const std::vector<Ring>& plate) {
    PeerRun run;
    for (auto _ : state) run = ClipperOffset(plate, -kBenchRadius, 1);
    state.counters["length_mm"] = run.length;
}
void RunGeos(benchmark::State& state, const std::vector<Ring>& plate) {
    PeerRun run;
    for (auto _ : state) run = GeosBuffer(plate, -kBenchRadius, 1);
    state.counters["length_mm"] = run.length;
}
void BM_ClipperOffsetPlate40(benchmark::State& state) { RunClipper(state, Plate40()); }
void BM_ClipperOffsetPlate400(benchmark::State& state) { RunClipper(state, Plate400()); }
void BM_GeosBufferPlate40(benchmark::State& state) { RunGeos(state, Plate40()); }
void BM_GeosBufferPlate400(benchmark::State& state) { RunGeos(state, Plate400()); }

BENCHMARK(BM_CorrectionGuardPlate40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorrectionGuardPlate400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadiusCorrectFilePlate40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadiusCorrectFilePlate400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadiusCorrectionPlate40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadiusCorrectionPlate400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOffsetPlate40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOffsetPlate400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosBufferPlate40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosBufferPlate400)->Unit(benchmark::kMillisecond);

}  // namespace
