// Speed of automatic kerning: the class matrix of the default font (every
// pair of classed glyphs drawn into the raster and measured), in pairs per
// second.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ScratchDir.h"
#include "fonts/FontKerning.h"
#include "fonts/QzeFont.h"
#include "foundation/files/FileChannels.h"

using namespace quor;

namespace {

void BM_KerningMatrixDefaultFont(benchmark::State& st) {
    std::ifstream in(std::string(QUOR_BENCH_RUN_DIR) + "/G1500010.QZE", std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (font.empty()) {
        st.SkipWithError("G1500010.QZE not built");
        return;
    }
    bench::ScratchDir dir;
    VectorBuffers(1, true);
    i64 pairs = 0;
    for (auto _ : st) {
        st.PauseTiming();
        std::ofstream("G1500010.QZE", std::ios::binary | std::ios::trunc) << font;
        FreeFontCache();
        st.ResumeTiming();
        pairs += ComputeKerning("G1500010.QZE", 0, kKerningMatrix, kImportKerningGap);
    }
    VectorBuffers(1, false);
    FreeFontCache();
    st.SetItemsProcessed(pairs);
}
BENCHMARK(BM_KerningMatrixDefaultFont)->Unit(benchmark::kMillisecond);

}  // namespace
