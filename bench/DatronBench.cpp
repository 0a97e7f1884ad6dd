// The DATRON writer and the Baublys writers on the same drawing as the SOR
// bench: a job of 100,000 points (a spiral of short lines in contours of 500
// points, an arc every 50th record, a feed header and tool changes), written
// into memory; beside them the SOR writer on the same job as the peer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "exchange/BaublysFormats.h"
#include "exchange/DatronExport.h"
#include "exchange/SorExport.h"

namespace quor {
namespace {

std::vector<TVectorRecord> DatronBenchJob() {
    std::vector<TVectorRecord> r;
    r.push_back(TVectorRecord{150, 0, 1.5f, 0});
    r.push_back(TVectorRecord{156, 1000, 1.5f, 2});
    for (int k = 0; k < 100000; ++k) {
        const f64 a = 0.01 * k, rad = 5 + 0.0005 * k;
        if (k % 20000 == 0) r.push_back(TVectorRecord{157, 18000, 0, f32(1 + k / 20000)});
        const u8 kind = k % 500 == 0 ? 11 : k % 50 == 25 ? 13 : 10;
        if (kind == 13) r.push_back(TVectorRecord{13, 2.0f, f32(a), 0.5f});
        else r.push_back(TVectorRecord{kind, f32(100 + rad * std::cos(a)), f32(100 + rad * std::sin(a)), 0.0f});
    }
    return r;
}

void BM_DatronWriter(benchmark::State& state) {
    const std::vector<TVectorRecord> job = DatronBenchJob();
    TDatronSettings s;
    s.toolChanger = 'J';
    s.endZ = 5;
    TDatronProgram p;
    for (auto _ : state) {
        BuildDatronProgram(job, s, {}, "wdef 1, 1, 1, 0, 0, 1, 0", "bench", TDatronView{}, p);
        benchmark::DoNotOptimize(p.text.data());
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(p.text.size()));
}
BENCHMARK(BM_DatronWriter)->Unit(benchmark::kMillisecond);

bool DatronBenchSink(void* context, const char* bytes, i32 n) {
    static_cast<std::string*>(context)->append(bytes, std::size_t(n));
    return true;
}

// The peer: the SOR writer in 3D mode on the same job.
void BM_DatronPeerSorWriter(benchmark::State& state) {
    std::vector<TVectorRecord> job = DatronBenchJob();
    std::string out;
    for (auto _ : state) {
        out.clear();
        auto w = std::make_unique<TSorWriter>();
        w->sink = DatronBenchSink;
        w->context = &out;
        w->threeD = true;
        w->zFactor = 1;
        w->Begin();
        for (std::size_t i = 0; i < job.size(); ++i) w->Record(job, i);
        w->End();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(out.size()));
}
BENCHMARK(BM_DatronPeerSorWriter)->Unit(benchmark::kMillisecond);

// Arg 0: TK3 records, 1: DIG bytes, 2: ".3" in the DC set.
void BM_BaublysWriters(benchmark::State& state) {
    const std::vector<TVectorRecord> job = DatronBenchJob();
    std::vector<TVectorRecord> recs;
    std::string bytes;
    i32 skipped = 0, points3D = 0;
    std::size_t size = 0;
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            BuildTk3Records(job, recs, skipped);
            size = recs.size() * sizeof(TVectorRecord);
            break;
        case 1:
            BuildDigBytes(job, bytes, points3D, skipped);
            size = bytes.size();
            break;
        default:
            Build3Bytes(job, TBaublys3Set::Dc, "BENCH", bytes, skipped);
            size = bytes.size();
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
        benchmark::DoNotOptimize(recs.data());
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(size));
}
BENCHMARK(BM_BaublysWriters)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quor
