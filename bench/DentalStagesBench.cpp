// The dental stage kernels: RasterizeCrownAndConnectors of a crown of about
// 200,000 triangles at 0.015 mm (about 800 x 670 cells) and of a
// 1,000,000-triangle surface over the 90.4 x 72.4 mm blank at 0.05 mm
// (about 1800 x 1450), at 180 degrees (the turned file measured), with the
// seconds of its steps as counters (extent, rasterising, gap filling,
// median, merge); beside each the numpy z-buffer of the same mesh on the
// same grid (bench/dental_zbuffer_peer.py, timed in the same run).
// ClipPassesToOutline of 200,000 pass records against a 2,000-vertex
// outline, beside shapely's intersection of the same lines and polygon
// (bench/dental_clip_peer.py).
// The finishing stage of one object (the crown at 0.015 mm, 0 degrees) in
// the steps the stage runs: the seconds of each (height field, envelope,
// smoothing, outline, passes, append) and their sum, with the records of
// its layer;
// beside it the numpy peer of the same steps on the same mesh and grid
// (bench/dental_finishing_peer.py).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "dental/DentalMeshRelief.h"
#include "dental/DentalStageLayers.h"
#include "dental/DentalWorkLog.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefRefine.h"
#include "relief/ToolEnvelope.h"
#include "toolpath/ToolTable.h"
#include "dental/DentalStageCommands.h"
#include "dental/DentalStagePaths.h"
#include "foundation/base/CamState.h"
#include "foundation/files/VectorRecords.h"
#include "relief/LayerGaps.h"
#include "relief/ReliefFaceRaster.h"
#include "relief/ReliefLayers.h"
#include "relief/TriangleRaster.h"
#include "NumpyPeer.h"
#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

struct DentBenchRun {
    ScratchDir scratch;
    DentBenchRun() {
        InitModules();
        WireProgram();
    }
    ~DentBenchRun() { FinalModules(); }
};

void DentBenchTriangle(std::FILE* f, const f32 (&a)[3], const f32 (&b)[3], const f32 (&c)[3]) {
    for (const f32* p : {a, b, c}) {
        const TVectorRecord r = MakeRecord(0, p[0], p[1], p[2]);
        std::fwrite(&r, sizeof r, 1, f);
    }
}

// Mesh 0: a crown, a revolved profile (cap over a widening wall, a conical
// cavity underneath) of 2 x 400 x 250 triangles, 1.2 times wider in x.
// Mesh 1: a wavy surface of 2 x 707 x 707 triangles over the blank.
void DentBenchMesh(int which, const char* name) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f) return;
    if (which == 0) {
        const int n = 400, m = 250;
        auto profile = [](f64 t, f64& r, f64& z) {
            if (t < 0.3) {
                r = 3.0 * t / 0.3, z = 2.0 - 2.0 * t / 0.3;
            } else if (t < 0.5) {
                r = 3.0 + 1.2 * (t - 0.3) / 0.2, z = 3.0 * (t - 0.3) / 0.2;
            } else {
                const f64 a = (t - 0.5) / 0.5 * 1.5707963;
                r = 4.2 * std::cos(a), z = 3.0 + 2.5 * std::sin(a);
            }
        };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j) {
                f64 r0, z0, r1, z1;
                profile(f64(j) / m, r0, z0);
                profile(f64(j + 1) / m, r1, z1);
                const f64 a0 = 6.2831853 * i / n, a1 = 6.2831853 * (i + 1) / n;
                const f32 p00[3] = {f32(1.2 * r0 * std::cos(a0)), f32(r0 * std::sin(a0)), f32(z0)};
                const f32 p10[3] = {f32(1.2 * r0 * std::cos(a1)), f32(r0 * std::sin(a1)), f32(z0)};
                const f32 p01[3] = {f32(1.2 * r1 * std::cos(a0)), f32(r1 * std::sin(a0)), f32(z1)};
                const f32 p11[3] = {f32(1.2 * r1 * std::cos(a1)), f32(r1 * std::sin(a1)), f32(z1)};
                DentBenchTriangle(f, p00, p10, p11);
                DentBenchTriangle(f, p00, p11, p01);
            }
    } else {
        const int n = 707;
        const f64 w = 90.0, h = 72.0;
        auto z = [](f64 x, f64 y) { return 5.0 + 2.0 * std::sin(x / 7.0) * std::cos(y / 5.0); };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const f64 x0 = -w / 2 + w * i / n, x1 = -w / 2 + w * (i + 1) / n;
                const f64 y0 = -h / 2 + h * j / n, y1 = -h / 2 + h * (j + 1) / n;
                const f32 a[3] = {f32(x0), f32(y0), f32(z(x0, y0))}, b[3] = {f32(x1), f32(y0), f32(z(x1, y0))};
                const f32 c[3] = {f32(x1), f32(y1), f32(z(x1, y1))}, d[3] = {f32(x0), f32(y1), f32(z(x0, y1))};
                DentBenchTriangle(f, a, b, c);
                DentBenchTriangle(f, a, c, d);
            }
    }
    std::fclose(f);
}

f64 DentBenchSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<f64>(std::chrono::steady_clock::now() - since).count();
}

const f32 kDentBenchCells[] = {0.015f, 0.05f};
const char* const kDentBenchLabels[] = {"crown 200k triangles at 0.015", "blank 1M triangles at 0.05"};

TDentalJobParams DentBenchJob() {
    TDentalJobParams job{};
    job.RELVAUF = 0.05f;
    job.DREHMP = MakeRecord(0, 0, 0, 2.5f);
    return job;
}

void BM_DentalRasterizeCrown(benchmark::State& state) {
    DentBenchRun run;
    const int which = int(state.range(0));
    DentBenchMesh(which, "Krone.TMP");
    const TDentalJobParams job = DentBenchJob();
    const f32 cell = kDentBenchCells[which];
    state.SetLabel(kDentBenchLabels[which]);
    f64 extentS = 0, rasterS = 0, gapsS = 0, medianS = 0, mergeS = 0;
    for (auto _ : state) {
        CamError = 0;
        // The steps one by one, as RasterizeCrownAndConnectors runs them.
        auto t = std::chrono::steady_clock::now();
        TExtent3D e;
        StageMeshExtent(job, "Krone.TMP", 180, 2 * job.RELVAUF + 2 * cell, e);
        extentS = DentBenchSeconds(t);
        if (!NewMeshRelief(e, cell)) {
            state.SkipWithError("grid refused");
            break;
        }
        TReliefRaster layer;
        i32 object = 0;
        OpenLayer(layer, object);
        t = std::chrono::steady_clock::now();
        const TVectorRecord centre = job.DREHMP;
        RasterizeTriangleFile("Krone.TMP", layer, centre, 0, 3.14159265f, 0, false);
        rasterS = DentBenchSeconds(t);
        t = std::chrono::steady_clock::now();
        FillRowGaps(layer, 3);
        FillPointGaps(layer);
        gapsS = DentBenchSeconds(t);
        t = std::chrono::steady_clock::now();
        MedianFilterLayer(layer);
        medianS = DentBenchSeconds(t);
        t = std::chrono::steady_clock::now();
        CloseLayer(layer, -1, cmCopy);
        mergeS = DentBenchSeconds(t);
        // The whole routine.
        RasterizeCrownAndConnectors(job, "Krone.TMP", "", 180, 0, cell, 0);
    }
    state.counters["extent s"] = extentS;
    state.counters["raster s"] = rasterS;
    state.counters["gaps s"] = gapsS;
    state.counters["median s"] = medianS;
    state.counters["merge s"] = mergeS;
}
BENCHMARK(BM_DentalRasterizeCrown)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

// Runs a Python peer and times what it reports: its seconds, or the skip.
void DentBenchPeer(benchmark::State& state, const std::string& cmd, const char* missing) {
    quor::bench::TimePeer(state, cmd, missing);
}

void BM_DentalZBufferNumpy(benchmark::State& state) {
    DentBenchRun run;
    const int which = int(state.range(0));
    DentBenchMesh(which, "Krone.TMP");
    const TDentalJobParams job = DentBenchJob();
    const f32 cell = kDentBenchCells[which];
    state.SetLabel(std::string(kDentBenchLabels[which]) + " numpy");
    TExtent3D e;
    const TVectorRecord centre = job.DREHMP;
    RotatedMeshFileExtent("Krone.TMP", centre, e, 0, 0);
    char args[300];
    std::snprintf(args, sizeof args, " Krone.TMP %.6f %.6f %.6f %.6f %d %d", f64(e.min.x), f64(e.min.y), f64(cell),
                  f64(cell), int(std::lround((e.max.x - e.min.x) / cell)) + 1,
                  int(std::lround((e.max.y - e.min.y) / cell)) + 1);
    DentBenchPeer(state, "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/dental_zbuffer_peer.py'" + args,
                  "python3 with numpy is not available");
}
BENCHMARK(BM_DentalZBufferNumpy)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// A 2,000-vertex outline and 200,000 pass records across it, written to
// outline.TMP and passes.TMP.
void DentBenchClipInput(std::vector<TVectorRecord>& outline, std::vector<TVectorRecord>& passes) {
    for (int k = 0; k <= 2000; ++k) {
        const f64 a = 6.2831853 * (k % 2000) / 2000, r = 20 + 4 * std::cos(5 * a) + std::sin(37 * a);
        outline.push_back(MakeRecord(k == 0 ? 11 : 10, f32(r * std::cos(a)), f32(r * std::sin(a)), 0));
    }
    for (int j = 0; passes.size() < 200000; ++j) {
        const f32 y = -26.0f + 0.052f * f32(j % 1000);
        passes.push_back(MakeRecord(11, -30, y, 0));
        for (int i = 1; i <= 199; ++i) passes.push_back(MakeRecord(12, -30.0f + 0.3f * f32(i), y, 1));
    }
    TRecordBuffer b;
    i32 written = 0;
    b.records = outline.data();
    b.count = b.capacity = i32(outline.size());
    SaveVectorFile("outline.TMP", b, written);
    b.records = passes.data();
    b.count = b.capacity = i32(passes.size());
    SaveVectorFile("passes.TMP", b, written);
}

void BM_DentalClipPasses(benchmark::State& state) {
    DentBenchRun run;
    std::vector<TVectorRecord> outline, passes;
    DentBenchClipInput(outline, passes);
    i32 written = 0;
    for (auto _ : state) {
        SaveVectorFile("clipped.TMP", TRecordBuffer{}, written);
        CamError = 0;
        ClipPassesToOutline("passes.TMP", "outline.TMP", "clipped.TMP", -2);
    }
    state.counters["records/s"] = benchmark::Counter(f64(passes.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DentalClipPasses)->Unit(benchmark::kSecond)->Iterations(1);

void BM_DentalClipPassesShapely(benchmark::State& state) {
    DentBenchRun run;
    std::vector<TVectorRecord> outline, passes;
    DentBenchClipInput(outline, passes);
    DentBenchPeer(state,
                  "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/dental_clip_peer.py' passes.TMP outline.TMP",
                  "python3 with shapely is not available");
}
BENCHMARK(BM_DentalClipPassesShapely)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// The job of the finishing benchmark: the factory job on the bench crown
// at 0.015 mm, its crown outline and finishing tool in place.
TDentalJobParams DentBenchFinishingJob() {
    NewParamBlock();
    DefaultAllParams();
    TDentalJobParams job;
    const std::vector<u8> bytes = DentalJobDefaults();
    std::memcpy(&job, bytes.data(), sizeof job);
    job.RELSAUF = kDentBenchCells[0];
    job.RELVAUF = 0.05f;
    job.DREHMP = MakeRecord(0, 0, 0, 2.75f);
    TRecordBuffer mesh;
    LoadVectorFile("Krone.TMP", mesh);
    RecordBufferExtent(mesh, job.RMSKA);
    FreeRecordBuffer(mesh);
    // The crown outline: the rectangle round the crown's extent (it bounds
    // the passes only).
    const TExtent3D e = job.RMSKA;
    std::vector<TVectorRecord> outline = {MakeRecord(11, e.min.x, e.min.y, 0), MakeRecord(10, e.max.x, e.min.y, 0),
                                          MakeRecord(10, e.max.x, e.max.y, 0), MakeRecord(10, e.min.x, e.max.y, 0),
                                          MakeRecord(10, e.min.x, e.min.y, 0)};
    TRecordBuffer b;
    b.records = outline.data();
    b.count = b.capacity = i32(outline.size());
    i32 written = 0;
    SaveVectorFile("QDent1.TMP", b, written);
    // The finishing tool of the factory job: a 0.5 mm ball on a 1.5 mm shaft.
    TToolRecord tool{};
    tool.version = 53;
    tool.FEt = 3;
    tool.Off = 2;
    tool.FrK = 0.5f;
    tool.SnR = 1.5f;
    tool.VXY = 1000;
    tool.EVZ = 300;
    tool.WSt = 1;
    PutTool(tool, job.SCHWZNR);
    CamError = 0;
    return job;
}

void BM_DentalFinishingStage(benchmark::State& state) {
    DentBenchRun run;
    DentBenchMesh(0, "Krone.TMP");
    TDentalJobParams job = DentBenchFinishingJob();
    state.SetLabel("crown 200k triangles at 0.015, finishing 0 degrees");
    TToolRecord tool;
    GetTool(tool, job.SCHWZNR);
    std::string relief;
    WorkReliefName(relief);
    f64 fieldS = 0, envelopeS = 0, smoothS = 0, outlineS = 0, passesS = 0, appendS = 0, stageS = 0;
    i64 records = 0;
    for (auto _ : state) {
        CamError = 0;
        const f32 allowance = ToolWidthAtModelHeight(job, tool) + job.SRANDKO;
        auto t = std::chrono::steady_clock::now();
        WriteStageHeader(tool);
        RasterizeCrownAndConnectors(job, "Krone.TMP", "", 0, allowance, job.RELSAUF, 0);
        fieldS = DentBenchSeconds(t);
        t = std::chrono::steady_clock::now();
        ToolEnvelopeRelief(relief, relief, kEnvelopeDisk, tool.FrS, tool.FWi, tool.FrK, tool.SnR);
        envelopeS = DentBenchSeconds(t);
        t = std::chrono::steady_clock::now();
        SmoothReliefFile(relief, relief, 5);
        smoothS = DentBenchSeconds(t);
        t = std::chrono::steady_clock::now();
        SideOutline("VekArZw.TMP", 0, job.DREHMP.y, allowance - job.SRANDKO / 2);
        outlineS = DentBenchSeconds(t);
        t = std::chrono::steady_clock::now();
        FinishingPassAtAngle(job, relief, "VekArZw.TMP", tool, job.SCHBAAB, 0, 1);
        passesS = DentBenchSeconds(t);
        t = std::chrono::steady_clock::now();
        CreateEmptyFile(LayerTmpName(10));
        AppendStageToLayer(10);
        appendS = DentBenchSeconds(t);
        stageS = fieldS + envelopeS + smoothS + outlineS + passesS + appendS;
        records = FileSizeOf(LayerTmpName(10)) / 13;
        if (CamError != 0) {
            state.SkipWithError(("the stage failed: CamError " + std::to_string(CamError)).c_str());
            break;
        }
    }
    state.counters["height field s"] = fieldS;
    state.counters["envelope s"] = envelopeS;
    state.counters["smoothing s"] = smoothS;
    state.counters["outline s"] = outlineS;
    state.counters["passes s"] = passesS;
    state.counters["append s"] = appendS;
    state.counters["stage s"] = stageS;
    state.counters["layer records"] = f64(records);
}
BENCHMARK(BM_DentalFinishingStage)->Unit(benchmark::kSecond)->Iterations(1);

void BM_DentalFinishingStageNumpy(benchmark::State& state) {
    DentBenchRun run;
    DentBenchMesh(0, "Krone.TMP");
    const TDentalJobParams job = DentBenchFinishingJob();
    state.SetLabel("crown 200k triangles at 0.015, finishing 0 degrees numpy");
    TToolRecord tool;
    GetTool(tool, job.SCHWZNR);
    const f32 cell = job.RELSAUF, margin = ToolWidthAtModelHeight(job, tool) + job.SRANDKO + 2 * job.RELVAUF;
    const TExtent3D e = job.RMSKA;
    char args[300];
    std::snprintf(args, sizeof args, " Krone.TMP %.6f %.6f %.6f %d %d %.6f %.6f", f64(e.min.x - margin),
                  f64(e.min.y - margin), f64(cell), int(std::lround((e.max.x - e.min.x + 2 * margin) / cell)) + 1,
                  int(std::lround((e.max.y - e.min.y + 2 * margin) / cell)) + 1, f64(tool.FrK),
                  f64(tool.FrS + tool.FrK) * job.SCHBAAB / 100.0);
    DentBenchPeer(state, "/usr/bin/python3 '" + std::string(QUOR_BENCH_DIR) + "/dental_finishing_peer.py'" + args,
                  "python3 with numpy and scipy is not available");
}
BENCHMARK(BM_DentalFinishingStageNumpy)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace
