// Drawing documents of 1,000,000 records (13 MB) in four layers: writing
// the layers into a document and reading it back into the layers, in bytes
// per second of the vector records. Two in fifty records are move-tos,
// every tenth of them links a property block.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "drawing/DrawingDocument.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "ScratchDir.h"

namespace {

using namespace quor;
using quor::bench::ScratchDir;
using quor::bench::WriteRecordFile;

// Measures writing and reading a drawing document against a prepared set of layer files. The
// fixture sets up the modules, default parameters, layer files, a property file and the text
// store, and both benchmarks build it before their loop, so its cost is not timed. The read
// benchmark first writes the document that it then reads on each pass. Both turn the iteration
// count into bytes with the same constant.
constexpr int kDocumentRecords = 1000000;
constexpr int kDocumentLayers = 4;
// The product is 13,000,000 bytes and is kept in 64 bits because it is multiplied by the iteration
// count; 166 iterations already exceed a 32-bit int.
constexpr i64 kVectorBytes = i64(kDocumentRecords) * i64(sizeof(TVectorRecord));

struct DocumentBench {
    // As a member it is constructed before the constructor body writes files by relative name, and
    // destroyed after the destructor body has shut the modules down.
    ScratchDir scratch;
    DocumentBench() {
        InitModules();
        WireProgram();
        NewParamBlock();
        DefaultAllParams();
        ApplyParamsToGlobals();
        for (int n = 0; n <= LayerCount; ++n) WriteRecordFile(LayerTmpName(n).c_str(), nullptr, 13, 0);
        std::vector<TVectorRecord> recs;
        for (int layer = 0; layer < kDocumentLayers; ++layer) {
            recs.clear();
            for (int i = 0; i < kDocumentRecords / kDocumentLayers; ++i) {
                const bool move = i % 25 == 0;
                // Only move-tos carry a link, a negative number from -1001 to -1007. Record 250 is
                // a move-to with 250 % 7 = 5, so it links -1006.
                const f32 link = move && i % 250 == 0 ? -f32(1001 + i % 7) : 0.0f;
                recs.push_back(MakeRecord(move ? 11 : 10, f32(i % 1000), f32(i / 1000), link));
            }
            WriteRecordFile(LayerTmpName(layer).c_str(), recs.data(), sizeof(TVectorRecord), recs.size());
        }
        WriteRecordFile("EIGENSCH.TMP", "#000001\r\nBOHRUN    1.000\r\n", 1, 27);
        ResetTextStore();
    }
    ~DocumentBench() { FinalModules(); }
};

void BM_WriteDrawingDocument(benchmark::State& state) {
    DocumentBench run;
    for (auto _ : state) WriteDrawingDocument("", "BENCH.SLD", kDocumentAll);
    state.SetBytesProcessed(state.iterations() * kVectorBytes);
}

void BM_ReadDrawingDocument(benchmark::State& state) {
    DocumentBench run;
    WriteDrawingDocument("", "BENCH.SLD", kDocumentAll);
    for (auto _ : state) {
        state.PauseTiming();
        // The text store goes back to the state the fixture left, so no read starts with what the
        // previous one put there; the pause keeps this out of the result.
        ResetTextStore();
        state.ResumeTiming();
        ReadDrawingDocument("BENCH.SLD", 0);
    }
    state.SetBytesProcessed(state.iterations() * kVectorBytes);
}

// No iteration count is fixed, so the library may call the function several times while it looks
// for one, and the fixture is built anew each time.
BENCHMARK(BM_WriteDrawingDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDrawingDocument)->Unit(benchmark::kMillisecond);

}  // namespace
