// Speed of drawing vector files into the view: the fast polyline path and
// the clipped record walk, in records per second, on the headless screen.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "HeadlessScreen.h"
#include "platform/HeadlessBackend.h"

using namespace quor;

namespace {

constexpr int kContours = 20000;
constexpr int kPointsPerContour = 12;

// A drawing of small closed polygons spread over a 400 x 300 mm plate, some
// of them reaching past the view.
std::string WriteDrawing(std::string& osPath) {
    std::vector<TVectorRecord> recs;
    recs.reserve(std::size_t(kContours) * (kPointsPerContour + 1));
    for (int c = 0; c < kContours; ++c) {
        // Centres fall in 0..419 by 0..309 and radii in 2..8, which pushes some polygons over the
        // plate's edge. For c = 100 the centre is (340, 30) and the radius 4.
        const f32 cx = f32((c * 37) % 420), cy = f32((c * 53) % 310), r = 2.0f + f32(c % 7);
        recs.push_back(MakeRecord(11, cx + r, cy));
        for (int k = 1; k <= kPointsPerContour; ++k) {
            // The last point, k = 12, is a full turn and lands back on the start record up to
            // rounding, which closes the polygon. Each contour therefore takes 13 records, 260,000
            // in total.
            const f64 a = 6.283185307179586 * k / kPointsPerContour;
            recs.push_back(MakeRecord(10, cx + r * f32(std::cos(a)), cy + r * f32(std::sin(a))));
        }
    }
    // mkdtemp writes the unique name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/quor-view-bench-XXXXXX";
    if (!mkdtemp(dir)) return std::string();
    const std::string path = std::string(dir) + "/DRAWING.TMP";
    osPath = path;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(recs.data(), sizeof(TVectorRecord), recs.size(), f);
        std::fclose(f);
    }
    // The drawing call gets the path with backslashes, while osPath keeps the slashes that the
    // file removal in DrawFile needs.
    std::string name = path;
    for (char& ch : name)
        if (ch == '/') ch = '\\';
    return name;
}

void DrawFile(benchmark::State& st, i32 flags) {
    bench::HeadlessScreen screen;
    bench::HeadlessScreen::PlaceView();
    std::string osPath;
    const std::string name = WriteDrawing(osPath);
    for (auto _ : st) DrawVectorFile(name, kRopCopy, 9, flags);
    st.SetItemsProcessed(st.iterations() * i64(kContours) * (kPointsPerContour + 1));
    // The backend is detached before screen goes out of scope at the end of the function.
    SetActiveBackend(nullptr);
    std::remove(osPath.c_str());
    // rmdir removes only an empty directory, so the drawing has to be deleted first.
    rmdir(osPath.substr(0, osPath.rfind('/')).c_str());
}

void BM_DrawVectorFileFast(benchmark::State& st) { DrawFile(st, 0); }
void BM_DrawVectorFileClipped(benchmark::State& st) { DrawFile(st, 0x01); }
BENCHMARK(BM_DrawVectorFileFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawVectorFileClipped)->Unit(benchmark::kMillisecond);

}  // namespace
