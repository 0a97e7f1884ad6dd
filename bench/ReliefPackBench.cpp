// Packing and unpacking a relief of 5000 x 5000 heights (50 MB): a shaded
// relief (domes over terraces, the typical working relief) and a noisy one,
// in bytes per second of the unpacked relief with the packed size as a
// ratio; beside them gzip -6 of the same file in the same run as the peer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "relief/QRL_Pack.h"
#include "relief/ReliefGrid.h"
#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

constexpr int kPackSide = 5000;
constexpr i64 kPackBytes = 128 + 2 * i64(kPackSide) * kPackSide;

i64 PackFileSize(const char* name) {
    FILE* f = std::fopen(name, "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fclose(f);
    return n;
}

void WritePackRelief(bool noisy) {
    TReliefHeader h{};
    InitReliefHeader(h, kPackSide, kPackSide, -32767, 32767, 0.05f, 0.05f, 0.0005f, 0, 0, 0, "BENCH");
    std::vector<i16> row(kPackSide);
    std::mt19937 rng(5);
    FILE* f = std::fopen("RELAR0.QRL", "wb");
    if (!f) return;
    std::fwrite(&h, sizeof h, 1, f);
    for (int r = 0; r < kPackSide; ++r) {
        for (int c = 0; c < kPackSide; ++c) {
            if (noisy) {
                row[std::size_t(c)] = i16(i32(rng() % 65535) - 32767);
                continue;
            }
            const double x = (c % 1000) / 500.0 - 1, y = (r % 1000) / 500.0 - 1, d = 1 - x * x - y * y;
            row[std::size_t(c)] = i16(d > 0 ? std::lround(20000 * std::sqrt(d)) : (c / 250) * 500 % 8000);
        }
        std::fwrite(row.data(), 2, row.size(), f);
    }
    std::fclose(f);
}

struct PackBenchRun {
    ScratchDir scratch;
    explicit PackBenchRun(bool noisy) {
        InitModules();
        WireProgram();
        WritePackRelief(noisy);
    }
    ~PackBenchRun() { FinalModules(); }
};

void BM_PackReliefFile(benchmark::State& state) {
    PackBenchRun run(state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(PackReliefFile("RELAR0.QRL", "RELAR0.QRP"));
    state.SetBytesProcessed(state.iterations() * kPackBytes);
    state.counters["size_ratio"] = double(PackFileSize("RELAR0.QRP")) / double(kPackBytes);
}

void BM_UnpackReliefFile(benchmark::State& state) {
    PackBenchRun run(state.range(0) != 0);
    PackReliefFile("RELAR0.QRL", "RELAR0.QRP");
    for (auto _ : state) benchmark::DoNotOptimize(UnpackReliefFile("RELAR0.QRP", "BACK.QRL"));
    state.SetBytesProcessed(state.iterations() * kPackBytes);
    state.counters["size_ratio"] = double(PackFileSize("RELAR0.QRP")) / double(kPackBytes);
}

// The peer: gzip -6 of the same .QRL (a process per iteration, real time).
void BM_Gzip6Peer(benchmark::State& state) {
    PackBenchRun run(state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(std::system("gzip -6 -c RELAR0.QRL > RELAR0.QRL.gz"));
    state.SetBytesProcessed(state.iterations() * kPackBytes);
    state.counters["size_ratio"] = double(PackFileSize("RELAR0.QRL.gz")) / double(kPackBytes);
}

}  // namespace

// Argument 0: shaded relief, 1: noise.
BENCHMARK(BM_PackReliefFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackReliefFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gzip6Peer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
