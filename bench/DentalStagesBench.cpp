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
// The whole job of one object as "Mill object" runs it (the factory job and
// tools, cells 0.05 and 0.015 mm, the crown with a margin band): the
// seconds of the job, of each stage in the job's order and the records of
// layers 8..12; each stage again step by step (height field, outline,
// free space, envelope, smoothing, passes, depth limit, append) from the
// same start, its steps checked to leave the layer the stage left; beside
// them the numpy peer of the finishing stage at 0 degrees on the same mesh
// and grid (bench/dental_finishing_peer.py).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "NumpyPeer.h"
#include "ScratchDir.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "dental/DentalBlank.h"
#include "dental/DentalJobFile.h"
#include "dental/DentalMeshRelief.h"
#include "dental/DentalMillingCommands.h"
#include "dental/DentalProject.h"
#include "dental/DentalScreenDisplay.h"
#include "dental/DentalStageCommands.h"
#include "dental/DentalStageLayers.h"
#include "dental/DentalStagePaths.h"
#include "dental/DentalWorkLog.h"
#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/LayerGaps.h"
#include "relief/ReliefFaceRaster.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRefine.h"
#include "relief/ToolEnvelope.h"
#include "relief/TriangleRaster.h"
#include "toolpath/ToolTable.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;

// The scratch directory with the program's texts (the stage step lines
// read them) and the dental module folder with an empty work log, as the
// workspace leaves them.
struct DentBenchRun {
    ScratchDir scratch;
    DentBenchRun() {
        std::error_code ec;
        std::filesystem::copy_file(std::string(QUOR_BENCH_RUN_DIR) + "/QUOR.TX0", "QUOR.TX0", ec);
        std::filesystem::create_directory("QDental", ec);
        InitModules();
        WireProgram();
        CreateEmptyFile(DentalWorkLogName());
    }
    ~DentBenchRun() { FinalModules(); }
};

void DentBenchTriangle(std::FILE* f, const f32 (&a)[3], const f32 (&b)[3], const f32 (&c)[3]) {
    for (const f32* p : {a, b, c}) {
        const TVectorRecord r = MakeRecord(0, p[0], p[1], p[2]);
        std::fwrite(&r, sizeof r, 1, f);
    }
}

// The crown's profile at t in 0..1: the cavity cone (t < 0.3), the widening
// wall, the cap; radius r, height z (0 at the rim, up to 5.5).
constexpr f32 kDentBenchCrownHeight = 5.5f;
void DentBenchProfile(f64 t, f64& r, f64& z) {
    if (t < 0.3) {
        r = 3.0 * t / 0.3, z = 2.0 - 2.0 * t / 0.3;
    } else if (t < 0.5) {
        r = 3.0 + 1.2 * (t - 0.3) / 0.2, z = 3.0 * (t - 0.3) / 0.2;
    } else {
        const f64 a = (t - 0.5) / 0.5 * 1.5707963;
        r = 4.2 * std::cos(a), z = 3.0 + 2.5 * std::sin(a);
    }
}

// Mesh 0: a crown, the revolved profile of 2 x 400 x 250 triangles, 1.2
// times wider in x. Mesh 1: a wavy surface of 2 x 707 x 707 triangles over
// the blank. Mesh 2: the crown's margin, the band of its surface at the
// rim (t 0.26 .. 0.34), 2 x 400 x 20 triangles.
void DentBenchMesh(int which, const char* name) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f) return;
    if (which == 0 || which == 2) {
        const int n = 400, m = which == 0 ? 250 : 20;
        const f64 t0 = which == 0 ? 0.0 : 0.26, t1 = which == 0 ? 1.0 : 0.34;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j) {
                f64 r0, z0, r1, z1;
                DentBenchProfile(t0 + (t1 - t0) * j / m, r0, z0);
                DentBenchProfile(t0 + (t1 - t0) * (j + 1) / m, r1, z1);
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
    i32 written = 0;
    SaveVectorFile("outline.TMP", RecordBufferOver(outline), written);
    SaveVectorFile("passes.TMP", RecordBufferOver(passes), written);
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

// ---- The whole job of one object ---------------------------------------------------

// The input of 3513 on the bench crown: the factory job and its dental
// tools (as the workspace prepares them), a rectangular blank of 40 x 30 x
// 16 mm chosen as the blank dialog sets it, the crown centred on z 0 as the
// import leaves it, no connectors, and the margin band of the crown's rim
// as its margin mesh; the object unturned at the blank's centre.
struct DentBenchObject {
    TDentalJobParams job{};
    TRecordBuffer crown, connectors, margin;
    TDentalObject object{};
    DentBenchObject() {
        NewParamBlock();
        DefaultAllParams();
        PrepareDentalJob(job);
        for (int k = 0; k < 6; ++k) {
            job.MBLANX[k] = 40;
            job.MBLANY[k] = 30;
        }
        job.MSTAER[0] = 16;
        job.BLANKNR = 1;
        job.MATX = 40;
        job.MATY = 30;
        job.MATZ = 16;
        DentBenchMesh(0, "Krone.TMP");
        DentBenchMesh(2, "margin.TMP");
        LoadVectorFile("Krone.TMP", crown);
        LoadVectorFile("margin.TMP", margin);
        for (TRecordBuffer* b : {&crown, &margin})
            for (i32 k = 0; k < b->count; ++k) b->records[k].value -= kDentBenchCrownHeight / 2;
        // The numpy peer reads the crown as the job places it.
        i32 written = 0;
        SaveVectorFile("Krone.TMP", crown, written);
        object.number = 1;
        RecordBufferExtent(crown, object.extent);
        CamError = 0;
    }
    ~DentBenchObject() {
        for (TRecordBuffer* b : {&crown, &connectors, &margin}) FreeRecordBuffer(*b);
    }
    DentBenchObject(const DentBenchObject&) = delete;
    DentBenchObject& operator=(const DentBenchObject&) = delete;
};

// The stages in the job's order: layer, angle and name.
struct DentBenchStage {
    i16 layer;
    f32 angle;
    const char* name;
};
const DentBenchStage kDentBenchStages[] = {{9, 180, "roughing 180"},
                                           {8, 0, "roughing 0"},
                                           {10, 0, "finishing 0"},
                                           {11, 180, "finishing 180"},
                                           {12, 180, "margin 180"}};

void DentBenchRunStage(TDentalJobParams& job, int k) {
    const DentBenchStage& s = kDentBenchStages[k];
    if (k < 2) RoughingStage(job, s.layer, s.angle);
    else if (k < 4) FinishingStage(job, s.layer, s.angle);
    else FineFinishingStage(job, s.layer, s.angle);
}

// What RunDentalObjectJob does before its stages: the meshes placed and
// saved as the triangle work files, the crown outline, the cutting length.
void DentBenchPrologue(DentBenchObject& in, TDentalJobParams& job) {
    job.BLANKNR = 1;
    job.RMORG = in.object.extent;
    const TVectorRecord turn = in.object.orientation, at = in.object.position;
    TExtent3D e;
    i32 written = 0;
    PlaceMesh(in.crown, e, turn.x, turn.y, turn.value, at.x, at.y);
    job.RMSKA = e;
    SaveVectorFile(kDentalCrownFile, in.crown, written);
    SaveVectorFile(kDentalConnectorFile, in.connectors, written);
    SaveVectorFile(kDentalMarginFile, in.margin, written);
    MakeCrownOutline(job);
    if (CamError == 0) CheckCuttingLength(job);
}

void DentBenchEmptyLayers() {
    for (i16 layer = kStageLayerFirst; layer <= kStageLayerLast; ++layer) {
        CreateEmptyFile(LayerTmpName(layer));
        LayerRecordCounts[layer] = 0;
    }
}

std::string DentBenchFileBytes(const std::string& name) {
    std::string bytes;
    if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
        char block[65536];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
        std::fclose(f);
    }
    return bytes;
}

i64 DentBenchLayerRecords(i16 layer) { return std::max<i64>(FileSizeOf(LayerTmpName(layer)), 0) / 13; }

// Runs f and adds its seconds to s.
template <class F>
void DentBenchTimed(f64& s, F&& f) {
    const auto t = std::chrono::steady_clock::now();
    f();
    s += DentBenchSeconds(t);
}

// The five stage layers, byte for byte.
struct DentBenchLayers {
    std::string bytes[kStageLayerSlots];
    DentBenchLayers() {
        for (i32 k = 0; k < kStageLayerSlots; ++k) bytes[k] = DentBenchFileBytes(LayerTmpName(kStageLayerFirst + k));
    }
    bool operator==(const DentBenchLayers& o) const { return std::equal(bytes, bytes + kStageLayerSlots, o.bytes); }
};

// 3513's job of one object: RunDentalObjectJob once to warm the caches and
// give the layers, then timed, then the same job with its prologue and each
// stage function timed in the job's order; both must leave the same five
// layers byte for byte. The records of layers 8..12.
void BM_DentalObjectJob(benchmark::State& state) {
    DentBenchRun run;
    DentBenchObject in;
    const TDentalJobParams factory = in.job;
    state.SetLabel("crown 200k triangles + margin band, cells 0.05 and 0.015");
    f64 jobS = 0, prologueS = 0, stageS[5] = {}, stagesS = 0;
    i64 records[kStageLayerSlots] = {};
    bool same = true;
    for (auto _ : state) {
        TDentalJobParams job;
        f64 s[2] = {};
        for (f64& seconds : s) {
            DentBenchEmptyLayers();
            job = factory;
            CamError = 0;
            DentBenchTimed(seconds, [&] { RunDentalObjectJob(job, in.crown, in.connectors, 1, in.object, in.margin); });
        }
        jobS = s[1];
        if (CamError != 0) {
            state.SkipWithError(("the job failed: CamError " + std::to_string(CamError)).c_str());
            break;
        }
        for (i32 k = 0; k < kStageLayerSlots; ++k) records[k] = DentBenchLayerRecords(i16(kStageLayerFirst + k));
        const DentBenchLayers whole;
        DentBenchEmptyLayers();
        job = factory;
        DentBenchTimed(prologueS, [&] { DentBenchPrologue(in, job); });
        for (int k = 0; k < 5 && CamError == 0; ++k) DentBenchTimed(stageS[k], [&] { DentBenchRunStage(job, k); });
        if (CamError != 0) {
            state.SkipWithError(("a stage failed: CamError " + std::to_string(CamError)).c_str());
            break;
        }
        same = whole == DentBenchLayers();
    }
    state.counters["job s"] = jobS;
    state.counters["prologue s"] = prologueS;
    stagesS = prologueS;
    for (int k = 0; k < 5; ++k) {
        state.counters[std::string(kDentBenchStages[k].name) + " s"] = stageS[k];
        stagesS += stageS[k];
    }
    state.counters["prologue + stages s"] = stagesS;
    for (i32 k = 0; k < kStageLayerSlots; ++k)
        state.counters["layer " + std::to_string(kStageLayerFirst + k)] = f64(records[k]);
    state.counters["same layers"] = same ? 1 : 0;
}
BENCHMARK(BM_DentalObjectJob)->Unit(benchmark::kSecond)->Iterations(1);

// The seconds of one stage's steps.
struct DentBenchSteps {
    f64 field = 0, marginOutline = 0, outline = 0, freeSpace = 0, envelope = 0, smoothing = 0, passes = 0,
        depthLimit = 0, append = 0;
    f64 Sum() const {
        return field + marginOutline + outline + freeSpace + envelope + smoothing + passes + depthLimit + append;
    }
};

// The stage's tool under its stage name as the path header.
void DentBenchStageHeader(const TToolRecord& tool, f32 a) {
    TToolRecord named = tool;
    named.Nam = StageToolName(tool.Nam.View(), a);
    WriteStageHeader(named);
}

// The envelope of the working relief and its 5 x 5 smoothing, the blank
// drawn after (counted with the smoothing).
void DentBenchEnvelope(const TDentalJobParams& job, const TToolRecord& tool, DentBenchSteps& s) {
    std::string relief;
    WorkReliefName(relief);
    DentBenchTimed(s.envelope, [&] {
        ToolEnvelopeRelief(relief, relief, kEnvelopeDisk, tool.FrS, tool.FWi, tool.FrK, tool.SnR);
        CamError = TakeReliefResult();
    });
    if (CamError != 0) return;
    DentBenchTimed(s.smoothing, [&] {
        SmoothReliefFileAbove(relief, relief, 5);
        DrawDentalBlank(job);
        RedrawWithMode("", 18, 8);
    });
}

// The finishing passes of a strategy (1: direction 1, 2: direction 0, 3: both).
void DentBenchFinishingPasses(const TDentalJobParams& job, const TToolRecord& tool, i16 strategy, f32 spacing) {
    std::string relief;
    WorkReliefName(relief);
    if (strategy == 2 || strategy == 3) FinishingPassAtAngle(job, relief, "VekArZw.TMP", tool, spacing, 0, 0);
    if (CamError == 0 && (strategy == 1 || strategy == 3))
        FinishingPassAtAngle(job, relief, "VekArZw.TMP", tool, spacing, 0, 1);
}

// The steps of stage k as its stage function runs them (the status lines
// left out), each timed.
void DentBenchStageSteps(TDentalJobParams& job, int k, DentBenchSteps& s) {
    const f32 a = kDentBenchStages[k].angle;
    std::string relief;
    WorkReliefName(relief);
    TToolRecord tool;
    if (k < 2) {
        job.ADREHWI = a;
        BlankBoundaryFile(job, "QDent5.TMP");
        GetTool(tool, job.VFRWZNR);
        DentBenchStageHeader(tool, a);
        tool.FrK += 0.1f;
        if (tool.FrK > tool.SnR) tool.SnR += 0.1f;
        const f32 width = ToolWidthAtModelHeight(job, tool);
        SetBlankBox(job, job.RMSKA, width, 2.0f * job.RELVAUF + job.SRANDKO);
        const f32 allowance = width + job.VRANDKO;
        DentBenchTimed(s.field, [&] {
            RasterizeCrownAndConnectors(job, kDentalCrownFile, kDentalConnectorFile, a,
                                        allowance + 1.5f * job.RELVAUF, job.RELVAUF, 0);
        });
        DentBenchTimed(s.outline, [&] { SideOutline(kDentalStageOutline, a, job.DREHMP.y, allowance); });
        job.VFRAUSZ = job.RMMAT.min.value;
        DentBenchTimed(s.freeSpace, [&] { FreeSpaceRoughing(job, tool, kDentalStageFile, job.VFRFRBA); });
        if (CamError != 0) return;
        DentBenchEnvelope(job, tool, s);
        DentBenchTimed(s.passes, [&] {
            if (job.VVERFAH == 1) {
                RoughingByLevels(job, relief, tool, job.VFROFFS, job.VFRGEGE == 1 ? 1 : 0, 50000, job.VFRAPPR,
                                 job.VFRVERD, job.VFRSCHS);
            } else if (job.VVERFAH == 2 || job.VVERFAH == 3) {
                OutlineRoughing(job, tool, relief, kDentalStageOutline);
                if (CamError == 0)
                    AreaRoughing(job, relief, kDentalStageOutline, job.VVERFAH == 2 ? 1 : 0,
                                 job.VFRMITR == 1 ? 1 : 0, job.VFRBAAB, tool);
            }
        });
    } else if (k < 4) {
        GetTool(tool, job.SCHWZNR);
        const f32 allowance = ToolWidthAtModelHeight(job, tool) + job.SRANDKO;
        DentBenchStageHeader(tool, a);
        WriteRotaryRecord(kStageRotaryX, a, job.VFRAUSZ);
        job.ADREHWI = a;
        BlankBoundaryFile(job, "QDent5.TMP");
        DentBenchTimed(s.field, [&] {
            RasterizeCrownAndConnectors(job, kDentalCrownFile, kDentalConnectorFile, a, allowance, job.RELSAUF, 0);
        });
        if (CamError != 0) return;
        DentBenchEnvelope(job, tool, s);
        DentBenchTimed(s.outline,
                       [&] { SideOutline("VekArZw.TMP", a, job.DREHMP.y, allowance - job.SRANDKO / 2); });
        if (CamError == 0)
            DentBenchTimed(s.passes, [&] { DentBenchFinishingPasses(job, tool, job.SCHVERF, job.SCHBAAB); });
        CreateEmptyFile("VekArZw.TMP");
        DentBenchTimed(s.depthLimit, [&] {
            TReliefHeader h{};
            if (CamError == 0 && ReadReliefHeaderFile(relief, h)) {
                const f32 dz = h.dz;
                LimitFinishingDepth(kDentalStageFile, dz * f32(i32(h.zmax) - i32(h.zmin)), job.SCHSLEN);
            }
        });
    } else {
        if (FileSizeOf(kDentalMarginFile) < 40) return;
        DentBenchTimed(s.marginOutline, [&] {
            RasterizeMeshFile(job, kDentalMarginFile, 0.0f, job.RELVAUF);
            if (CamError == 0) ReliefOutlineToFile(relief, kDentalStageOutline, 1, 0.0f, 0.1f);
        });
        if (CamError != 0) return;
        GetTool(tool, job.FSCWZNR);
        DentBenchStageHeader(tool, a);
        WriteRotaryRecord(kStageRotaryX, a, job.VFRAUSZ);
        DentBenchTimed(s.field, [&] {
            RasterizeCrownAndConnectors(job, kDentalCrownFile, kDentalConnectorFile, a, 0.0f, job.RELSAUF, 0);
        });
        if (CamError != 0) return;
        DentBenchEnvelope(job, tool, s);
        if (CamError != 0) return;
        DentBenchTimed(s.outline, [&] { CopyOutlineForSide(kDentalStageOutline, "VekArZw.TMP", a, job.DREHMP.y); });
        DentBenchTimed(s.passes, [&] { DentBenchFinishingPasses(job, tool, job.FSCVERF, job.FSCBAAB); });
        CreateEmptyFile("VekArZw.TMP");
    }
    if (CamError != 0) return;
    DentBenchTimed(s.append, [&] {
        if (AppendStageToLayer(kDentBenchStages[k].layer) == TStageAppendResult::WriteFailed) CamError = 1;
    });
}

// One stage of 3513's job step by step (first argument: 0 roughing 180,
// 1 roughing 0, 2 finishing 0, 3 finishing 180, 4 the margin at 180; the
// second: the roughing method, 0 the job's), after the stages before it:
// the stage function timed once to warm the caches and then timed whole,
// then its steps timed one by one from the same start; the steps must leave
// the layer the stage left.
void BM_DentalStageSteps(benchmark::State& state) {
    DentBenchRun run;
    DentBenchObject in;
    const int stage = int(state.range(0));
    const i16 layer = kDentBenchStages[stage].layer;
    if (state.range(1) != 0) in.job.VVERFAH = i16(state.range(1));
    state.SetLabel(std::string(kDentBenchStages[stage].name) + (in.job.VVERFAH == 1 ? " by levels" : ""));
    DentBenchSteps s;
    f64 stageS = 0;
    i64 records = 0;
    bool same = false;
    for (auto _ : state) {
        DentBenchEmptyLayers();
        TDentalJobParams job = in.job;
        CamError = 0;
        DentBenchPrologue(in, job);
        for (int k = 0; k < stage && CamError == 0; ++k) DentBenchRunStage(job, k);
        const TDentalJobParams before = job;
        const TStageLayerMarks marks = MarkStageLayers();
        // Once to warm the caches and give the layer, then timed.
        f64 seconds[2] = {};
        std::string layers[2];
        for (int pass = 0; pass < 2 && CamError == 0; ++pass) {
            CutStageLayersBack(marks);
            job = before;
            DentBenchTimed(seconds[pass], [&] { DentBenchRunStage(job, stage); });
            layers[pass] = DentBenchFileBytes(LayerTmpName(layer));
        }
        stageS = seconds[1];
        if (CamError != 0) {
            state.SkipWithError(("the stage failed: CamError " + std::to_string(CamError)).c_str());
            break;
        }
        records = DentBenchLayerRecords(layer) - marks.counts[layer - kStageLayerFirst];
        CutStageLayersBack(marks);
        job = before;
        DentBenchStageSteps(job, stage, s);
        if (CamError != 0) {
            state.SkipWithError(("the steps failed: CamError " + std::to_string(CamError)).c_str());
            break;
        }
        same = layers[0] == layers[1] && layers[0] == DentBenchFileBytes(LayerTmpName(layer));
    }
    state.counters["stage s"] = stageS;
    state.counters["height field s"] = s.field;
    if (stage == 4) state.counters["margin outline s"] = s.marginOutline;
    state.counters["outline s"] = s.outline;
    if (stage < 2) state.counters["free space s"] = s.freeSpace;
    state.counters["envelope s"] = s.envelope;
    state.counters["smoothing s"] = s.smoothing;
    state.counters["passes s"] = s.passes;
    if (stage == 2 || stage == 3) state.counters["depth limit s"] = s.depthLimit;
    state.counters["append s"] = s.append;
    state.counters["steps s"] = s.Sum();
    state.counters["records"] = f64(records);
    state.counters["same layer"] = same ? 1 : 0;
}
BENCHMARK(BM_DentalStageSteps)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0}})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The numpy peer of the finishing stage at 0 degrees on the same crown and
// grid (the finishing tool's ball, its spacing).
void BM_DentalFinishingStageNumpy(benchmark::State& state) {
    DentBenchRun run;
    DentBenchObject in;
    const TDentalJobParams& job = in.job;
    state.SetLabel("finishing 0 numpy");
    TToolRecord tool;
    GetTool(tool, job.SCHWZNR);
    TDentalJobParams placed = job;
    placed.RMSKA = in.object.extent;
    const f32 cell = job.RELSAUF, margin = ToolWidthAtModelHeight(placed, tool) + job.SRANDKO + 2 * job.RELVAUF;
    const TExtent3D e = in.object.extent;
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
