// The contour services on work files: the thinned copy of a traced outline
// of 200,000 points (beside shapely's simplify on the same points, timed
// inside Python, as a reference figure) and the oriented append of 2,000
// glyph contours, whose nesting test asks every contour's scan line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/cycles/ContourFixtures.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "cycles/ContourDirection.h"
#include "cycles/ContourThinning.h"
#include "ScratchDir.h"
#include "toolpath/CorrFiles.h"

namespace {

using namespace quor;
using namespace quor::test;

// A scratch directory made current for one benchmark, removed afterwards.
class ServicesBenchDir {
public:
    ServicesBenchDir() {
        char tmpl[] = "/tmp/quor-bench-XXXXXX";
        if (mkdtemp(tmpl)) dir_ = tmpl;
        if (getcwd(old_, sizeof old_) == nullptr) old_[0] = 0;
        if (!dir_.empty() && chdir(dir_.c_str()) != 0) dir_.clear();
        InitModules();
        WireProgram();
    }
    ~ServicesBenchDir() {
        FinalModules();
        if (old_[0] && chdir(old_) != 0) return;
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    const std::string& Path() const { return dir_; }

private:
    std::string dir_;
    char old_[4096];
};

void WriteRecords(const char* name, const std::vector<TVectorRecord>& recs) {
    bench::WriteRecordFile(name, recs.data(), sizeof(TVectorRecord), recs.size());
}

long FileRecords(const char* name) { return bench::RecordFileCount(name, long(sizeof(TVectorRecord))); }

constexpr int kTracedPoints = 200000;

void BM_ThinnedCopyTraced200k(benchmark::State& state) {
    ServicesBenchDir dir;
    WriteRecords("TRACE.TMP", RingsToRecords({TracedOutline(kTracedPoints, 60, 11)}));
    for (auto _ : state) CopyThinnedVectorFile("TRACE.TMP", "THIN.TMP", 0, 0.0001f, f32(-state.range(0)), 1, 0.01f);
    state.SetItemsProcessed(state.iterations() * kTracedPoints);
    state.counters["kept"] = double(FileRecords("THIN.TMP"));
    state.counters["state"] = CorrIoState;
}

// shapely's simplify of the same ring at 0.01 mm (about the band of mode
// -2 here): argument 0 plain Douglas-Peucker, 1 preserving the topology.
// The time is taken in Python around the call.
void BM_ShapelySimplifyTraced200k(benchmark::State& state) {
    ServicesBenchDir dir;
    WriteRecords("TRACE.TMP", RingsToRecords({TracedOutline(kTracedPoints, 60, 11)}));
    const std::string topology = state.range(0) ? "True" : "False";
    const std::string cmd =
        "/usr/bin/python3 -c \"import struct,time\n"
        "from shapely.geometry import LinearRing\n"
        "d=open('TRACE.TMP','rb').read()\n"
        "p=[struct.unpack_from('<ff',d,k+1) for k in range(0,len(d),13)]\n"
        "r=LinearRing(p)\n"
        "t=time.perf_counter(); s=r.simplify(0.01, preserve_topology=" + topology + "); t=time.perf_counter()-t\n"
        "print(t, len(s.coords))\" 2>/dev/null";
    double kept = 0;
    for (auto _ : state) {
        FILE* pipe = popen(cmd.c_str(), "r");
        double seconds = 0;
        if (!pipe || std::fscanf(pipe, "%lf %lf", &seconds, &kept) != 2) {
            if (pipe) pclose(pipe);
            state.SkipWithError("python3 with shapely is not available");
            return;
        }
        pclose(pipe);
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * kTracedPoints);
    state.counters["kept"] = kept;
}

void BM_OrientedAppendGlyphs(benchmark::State& state) {
    ServicesBenchDir dir;
    // Glyphs "O" and "B" alternate: 2 and 3 contours, 2,000 in all.
    const std::vector<TVectorRecord> recs = RingsToRecords(GlyphLine(800, 10));
    WriteRecords("GLYPHS.TMP", recs);
    for (auto _ : state) {
        WriteRecords("ORIENT.TMP", {});
        AppendContoursOriented("GLYPHS.TMP", "ORIENT.TMP", 1, 0, 1);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    state.counters["records"] = double(recs.size());
    state.counters["state"] = CorrIoState;
}

BENCHMARK(BM_ThinnedCopyTraced200k)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapelySimplifyTraced200k)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrientedAppendGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace
