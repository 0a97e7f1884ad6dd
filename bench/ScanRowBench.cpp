// Speed of the scan display's row expansion: one screen row of 1280 pixels
// from a 600 dpi row (1.4 m, 33,072 pixels) magnified 4 times, at 1:1 and
// reduced to fit (every 26th pixel).
#include <benchmark/benchmark.h>

#include <vector>

#include "drawing/ScanRaster.h"

using namespace quor;

namespace {

void BM_ScanRowExpand(benchmark::State& st) {
    const i32 pixels = 33072;
    std::vector<u8> row(static_cast<std::size_t>(pixels / 8));
    for (std::size_t k = 0; k < row.size(); ++k) row[k] = u8(k * 37 + (k >> 5));
    std::vector<u8> line(1280);
    const i32 n = i32(st.range(0));
    const bool reduces = st.range(1) != 0;
    i32 first = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(ExpandScanRow(row.data(), pixels, first, n, reduces, line.data(), 1280));
        first = (first + 8) % 8192;
    }
    st.SetItemsProcessed(st.iterations() * 1280);
}
BENCHMARK(BM_ScanRowExpand)->Args({4, 0})->Args({1, 0})->Args({26, 1});

}  // namespace
