// A page of the file list dialog: twelve thumbnails of 4000 x 3000 JPEG
// pictures (decoded at the reduction that still covers the cell) and of
// 1,000,000-record .TM1 files (every record is drawn), in milliseconds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "HeadlessScreen.h"
#include "platform/HeadlessBackend.h"
#include "platform/ImageFiles.h"
#include "ScratchDir.h"
#include "ui/FileListDialog.h"
#include "ui/FilePreviews.h"

using namespace quor;

namespace {

// Measures how long a page of twelve previews takes for one file type. A writer function makes the
// sample file, the page routine turns it into twelve separately named files in a scratch
// directory, and the timed loop draws them into the cells of the file list. The two benchmarks
// differ only in the extension, which selects the preview, and in the writer passed along with it.
void WritePicture(const std::string& path) {
    Image img(4000, 3000);
    // The multiplication copies one grey value into three bytes: x = 70, y = 50 gives 20, or
    // 0x141414. The mask wraps the sum at 256, so the ramp repeats across the picture.
    for (i32 y = 0; y < img.h; ++y)
        for (i32 x = 0; x < img.w; ++x) img.Row(y)[x] = u32((x / 7 + y / 5) & 0xFF) * 0x010101u;
    SaveJpeg(path, img, 85);
}

void WriteTm1(const std::string& path) {
    std::vector<TVectorRecord> recs;
    recs.reserve(1000000);
    // The moduli 997 and 773 share no factor, so a point recurs only after 770,681 records and the
    // lines spread over an area of about 299 by 154.
    for (int i = 0; i < 1000000; ++i)
        recs.push_back(MakeRecord(i % 50 == 0 ? 11 : 10, f32(i % 997) * 0.3f, f32((i * 7) % 773) * 0.2f));
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(recs.data(), sizeof(TVectorRecord), recs.size(), f);
        std::fclose(f);
    }
}

void Page(benchmark::State& st, const char* ext, void (*write)(const std::string&)) {
    bench::ScratchDir dir;
    bench::HeadlessScreen screen;
    write(std::string("first") + ext);
    std::vector<std::string> names;
    for (int k = 0; k < 12; ++k) {
        names.push_back("p" + std::to_string(k) + ext);
        std::rename((std::string("first") + ext).c_str(), names.back().c_str());
        // The rename has used up the file, so a new one is written for the next name, except after
        // the last.
        if (k < 11) write(std::string("first") + ext);
    }
    const auto cells = FileListCells(1, 52);
    // One iteration draws the whole page, so the reported time is for twelve previews and not for
    // one.
    for (auto _ : st)
        for (int k = 0; k < 12; ++k) PreviewByExtension(names[std::size_t(k)], cells[std::size_t(k)]);
    // The active backend is cleared first, so none is set any more when screen goes out of scope
    // at the end of the function.
    SetActiveBackend(nullptr);
    FinalModules();
}

void BM_LibraryPageJpeg4000x3000(benchmark::State& st) { Page(st, ".jpg", WritePicture); }
void BM_LibraryPageTm1Million(benchmark::State& st) { Page(st, ".tm1", WriteTm1); }
BENCHMARK(BM_LibraryPageJpeg4000x3000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibraryPageTm1Million)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
