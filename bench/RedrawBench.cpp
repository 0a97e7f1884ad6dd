// The redraw that ends every command, on a drawing of 1,000,000 records
// over four layers (milliseconds per redraw), and the track renderer on
// 100,000 segments at a constant width and with a width that changes along
// every segment (3D points of a V tool), on the headless screen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "drawing/RedrawCommands.h"
#include "drawing/TrackDisplayCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "HeadlessScreen.h"
#include "ScratchDir.h"

using namespace quor;

namespace {

constexpr int kRedrawLayers = 4;
constexpr int kRedrawRecords = 1000000;
constexpr int kSegments = 100000;

// Small closed polygons of 13 records spread over a 400 x 300 mm plate.
std::vector<TVectorRecord> Polygons(int records, int seed) {
    std::vector<TVectorRecord> r;
    r.reserve(std::size_t(records));
    for (int c = 0; int(r.size()) + 13 <= records; ++c) {
        const f32 cx = f32((c * 37 + seed * 11) % 400), cy = f32((c * 53 + seed * 7) % 300), rad = 2.0f + f32(c % 7);
        r.push_back(MakeRecord(11, cx + rad, cy));
        for (int k = 1; k <= 12; ++k) {
            const f64 a = 6.283185307179586 * k / 12;
            r.push_back(MakeRecord(10, cx + rad * f32(std::cos(a)), cy + rad * f32(std::sin(a))));
        }
    }
    return r;
}

void BM_RedrawScreenMillionRecords(benchmark::State& st) {
    bench::ScratchDir dir;
    bench::HeadlessScreen screen;
    NewParamBlock();
    bench::HeadlessScreen::PlaceView();
    for (int n = 0; n < kRedrawLayers; ++n) {
        const std::vector<TVectorRecord> r = Polygons(kRedrawRecords / kRedrawLayers, n);
        const std::string name = "Layer" + std::to_string(n) + ".TMP";
        bench::WriteRecordFile(name.c_str(), r.data(), sizeof(TVectorRecord), r.size());
    }
    CountAllLayerRecords();
    for (auto _ : st) RedrawScreen(2);
    st.SetItemsProcessed(st.iterations() * i64(TotalLayerRecords()));
    SetActiveBackend(nullptr);
}

// Segments of 2 mm zig-zagging over the plate; varying: 3D points whose
// depth alternates between 0 and 1.5 mm under a 90-degree V tool.
void DrawTracks(benchmark::State& st, bool varying) {
    bench::ScratchDir dir;
    bench::HeadlessScreen screen;
    NewParamBlock();
    bench::HeadlessScreen::PlaceView();
    std::vector<TVectorRecord> r;
    r.reserve(kSegments + 1);
    r.push_back(MakeRecord(11, 10, 10));
    for (int k = 1; k <= kSegments; ++k) {
        const int row = (k / 180) % 140;
        const f32 x = 10.0f + f32(k % 180) * 2.0f, y = 10.0f + f32(row) * 2.0f + f32(k % 2);
        r.push_back(varying ? MakeRecord(12, x, y, f32(k % 2) * 1.5f) : MakeRecord(10, x, y));
    }
    bench::WriteRecordFile("Track.TMP", r.data(), sizeof(TVectorRecord), r.size());
    TToolRecord tool = DefaultTrackTool();
    tool.FrS = 0.5f;
    tool.FWi = 45.0f;
    tool.SnR = 5.0f;
    for (auto _ : st) DrawTrackFile("Track.TMP", 0, 9, tool);
    st.SetItemsProcessed(st.iterations() * i64(kSegments));
    SetActiveBackend(nullptr);
}

void BM_DrawTrackFileConstantWidth(benchmark::State& st) { DrawTracks(st, false); }
void BM_DrawTrackFileVaryingWidth(benchmark::State& st) { DrawTracks(st, true); }

BENCHMARK(BM_RedrawScreenMillionRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTrackFileConstantWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTrackFileVaryingWidth)->Unit(benchmark::kMillisecond);

}  // namespace
