// The contour tracers: the core's and the pipelines' edge cases as one table
// (frame, isolated pixel, start and first step, ring, 2 x 2, a rectangle on
// the pixel edges, the polygon's corners, method 4, the empty raster), the
// edge tracer on text rasters against potrace, paging with memory faked to
// three blocks, the smoothing tracer, refusals and failures, and mutated
// rasters and settings.
#include <gtest/gtest.h>

#include <cerrno>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/ScanTestSupport.h"
#include "pictures/scan/ContourTracers.h"
#include "pictures/scan/ScanPictures.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "foundation/files/MessageTexts.h"

namespace quor::test {
namespace {

// Runs the contour tracers over small rasters built in the tests and checks the vector records
// they write. A test packs one-bit pixels into Scan0.TMP, sets ScanWidth and ScanHeight to match,
// calls a tracer and reads the output file back, either as records or byte for byte. ScanMethod
// and ScanQuality choose the path and CamError carries the outcome; all three are globals, so they
// must be right before a run that depends on them. Tracing can also change the raster file, so a
// later run sees those changes unless the raster is written again.
constexpr f32 kTraceP = 0.1f;  // pixel size of the tests, mm

class ContourTracers : public RunDirTest {
protected:
    // Tests start from method 2, quality 2 and no pending error. One that needs another path sets
    // the globals itself after this.
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        CamError = 0;
        ScanQuality = 2;
        ScanMethod = 2;
    }
    // The faked disk, memory and Esc handler are global. They are put back before the base class
    // tears down, so that neither its own work nor the next test meets them.
    void TearDown() override {
        faults::ClearFaults();
        KernelSignals = TKernelSignals{};
        RunDirTest::TearDown();
    }
    template <class F>
    void Raster(i32 w, i32 h, F black) {
        // The tracers take the size from the globals and not from the file, so the three are set
        // together. A test that wants them to disagree overwrites the file or the globals
        // afterwards.
        WriteAll(RunPath("Scan0.TMP"), ScanBits(w, h, black));
        ScanWidth = w;
        ScanHeight = h;
    }
    // The offsets of half a pixel put pixel centres at (x + .5) p, which is what PixelX, PixelY
    // and the expected edge positions count on. A test that compares two results has to pass its
    // own name, since the default file is written over by the next call.
    std::vector<TVectorRecord> Edges(const char* name = "out.vec") {
        TraceScanContours(0, 0, false, kTraceP, kTraceP, kTraceP / 2, -kTraceP / 2, RunPath(name));
        return ReadVectorRecords(RunPath(name));
    }
    std::vector<TVectorRecord> Polygons() {
        TracePolygonContours(0, 0, false, kTraceP, kTraceP, kTraceP / 2, -kTraceP / 2, RunPath("out.vec"));
        return ReadVectorRecords(RunPath("out.vec"));
    }
    // With strokes true, thin lines survive as open strokes; with false, a line of three pixels is
    // dropped.
    std::vector<TVectorRecord> Strokes(bool strokes) {
        TraceStrokeLines(0, 0, false, kTraceP, kTraceP, kTraceP / 2, -kTraceP / 2, strokes, RunPath("out.vec"));
        return ReadVectorRecords(RunPath("out.vec"));
    }
};

void EraseIfExistsForTest(const std::string& path) { std::remove(path.c_str()); }

// Both ends are inclusive: 10, 5, 19, 9 covers 10 x 5 pixels, and its outer edges lie at 10 and
// 20, not at 10 and 19.
bool InBox(i32 x, i32 y, i32 x0, i32 y0, i32 x1, i32 y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }

// Pixel coordinates of a record (pixel centres at (x + .5) p, (h - y - .5) p).
f64 PixelX(const TVectorRecord& r) { return r.x / kTraceP - 0.5; }
// Raster rows count down from the top while the traced y counts up. Row 5 of 30 has its centre at
// y = 24.5 p, and 30 - 0.5 - 24.5 gives 5 again.
f64 PixelY(const TVectorRecord& r, i32 h) { return h - 0.5 - r.y / kTraceP; }

TEST_F(ContourTracers, EdgeCases) {
    using Check = std::function<void()>;
    struct Case {
        const char* what;
        Check run;
    };
    auto none = [](const std::vector<TVectorRecord>& r) { EXPECT_TRUE(r.empty()) << r.size(); };
    const Case cases[] = {
        {"pixels in the border rows and columns are cleared first",
         [&] {
             // At 40 pixels a row takes 5 bytes, so the two checks below look at bytes 0 to 4 and
             // 145 to 149, the first and last rows of the file after tracing.
             Raster(40, 30, [](i32 x, i32 y) { return y == 0 || y == 29 || x == 0 || x == 39; });
             none(Edges());
             const std::string after = ReadAll(RunPath("Scan0.TMP"));
             EXPECT_TRUE(after.substr(0, 5) == std::string(5, '\0'));
             EXPECT_TRUE(after.substr(29 * 5, 5) == std::string(5, '\0'));
             none(Polygons());
             none(Strokes(true));
         }},
        {"an isolated pixel gives nothing",
         [&] {
             Raster(40, 30, [](i32 x, i32 y) { return x == 20 && y == 12; });
             none(Edges());
             none(Polygons());
             none(Strokes(true));
         }},
        {"a 3 x 3 square starts at its top left pixel and first steps east",
         [&] {
             Raster(40, 30, [](i32 x, i32 y) { return InBox(x, y, 10, 5, 12, 7); });
             ScanMethod = 1;
             ScanQuality = 0;  // every point the follower gives (the first within a pixel dropped)
             const auto r = Strokes(true);
             // The outline runs clockwise as seen in the picture and ends where it began. (11, 5)
             // is absent because it lies within a pixel of the start; the other seven border
             // pixels and the repeated start make eight records.
             const int want[][2] = {{10, 5}, {12, 5}, {12, 6}, {12, 7}, {11, 7}, {10, 7}, {10, 6}, {10, 5}};
             ASSERT_EQ(r.size(), std::size(want));
             EXPECT_EQ(r[0].kind, 11);
             for (std::size_t k = 0; k < r.size(); ++k) {
                 EXPECT_NEAR(PixelX(r[k]), want[k][0], 1e-4) << k;
                 EXPECT_NEAR(PixelY(r[k], 30), want[k][1], 1e-4) << k;
             }
         }},
        {"a ring gives the outer boundary and the hole",
         [&] {
             // The outer square is 16 pixels wide and the hole 7, so the areas are 2.56 and 0.49
             // square mm. The hole is allowed 3 % because its traced outline need not be exactly
             // square.
             Raster(40, 30, [](i32 x, i32 y) { return InBox(x, y, 5, 5, 20, 20) && !InBox(x, y, 9, 9, 15, 15); });
             const auto r = Edges();
             ASSERT_EQ(CountKind(r, 11), 2);
             const auto a = ContourAreas(r);
             ASSERT_EQ(a.size(), 2u);
             EXPECT_NEAR(std::fabs(a[0]), 16 * 16 * kTraceP * kTraceP, 1e-4);
             EXPECT_NEAR(std::fabs(a[1]), 7 * 7 * kTraceP * kTraceP, 0.03 * 7 * 7 * kTraceP * kTraceP);
             EXPECT_LT(a[0] * a[1], 0) << "outer and hole run opposite ways";
             // Record 0 is the start of the outer contour, so the search begins at 1. It ends
             // inside the vector because two records of kind 11 were asserted above. The hole
             // spans columns 9 to 15, and the black pixel before it, column 8, has its right edge
             // at 9 p.
             std::size_t hole = 1;
             while (r[hole].kind != 11) ++hole;
             EXPECT_NEAR(r[hole].x, 9 * kTraceP, 1e-5) << "the hole starts beside the last black pixel before it";
         }},
        {"a 2 x 2 block is dropped; a line of three only when not traced as a stroke",
         [&] {
             Raster(40, 30, [](i32 x, i32 y) { return InBox(x, y, 20, 10, 21, 11); });
             none(Edges());
             none(Polygons());
             none(Strokes(false));
             Raster(40, 30, [](i32 x, i32 y) { return InBox(x, y, 20, 10, 22, 10); });
             none(Strokes(false));
             EXPECT_FALSE(Strokes(true).empty());
         }},
        {"the rectangle's outline lies on the pixel edges",
         [&] {
             // Columns 10 to 19 have their edges at 10 p and 20 p. Rows 5 to 9 of 30 have theirs
             // at (30 - 5) p and (30 - 10) p, hence 25 and 20 below.
             Raster(40, 30, [](i32 x, i32 y) { return InBox(x, y, 10, 5, 19, 9); });
             const auto r = Edges();
             ASSERT_GE(r.size(), 5u);
             f64 x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
             for (const TVectorRecord& v : r) {
                 x0 = std::min<f64>(x0, v.x), x1 = std::max<f64>(x1, v.x);
                 y0 = std::min<f64>(y0, v.y), y1 = std::max<f64>(y1, v.y);
                 // A point has to lie on one of the four edge lines; the extremes and the area
                 // checked after the loop rule out a contour that follows the lines but cuts a
                 // corner.
                 const bool onSide = std::fabs(v.x - 10 * kTraceP) < 1e-5 || std::fabs(v.x - 20 * kTraceP) < 1e-5;
                 const bool onTopOrBottom = std::fabs(v.y - 20 * kTraceP) < 1e-5 || std::fabs(v.y - 25 * kTraceP) < 1e-5;
                 EXPECT_TRUE(onSide || onTopOrBottom) << v.x << " " << v.y;
             }
             EXPECT_NEAR(x0, 10 * kTraceP, 1e-5);
             EXPECT_NEAR(x1, 20 * kTraceP, 1e-5);
             EXPECT_NEAR(y0, 20 * kTraceP, 1e-5);
             EXPECT_NEAR(y1, 25 * kTraceP, 1e-5);
             EXPECT_NEAR(std::fabs(ContourAreas(r)[0]), 10 * 5 * kTraceP * kTraceP, 1e-4) << "every corner square";
         }},
        {"the polygon keeps the rectangle's corners only, three of them marked",
         [&] {
             Raster(40, 30, [](i32 x, i32 y) { return InBox(x, y, 10, 5, 19, 9); });
             const auto r = Polygons();
             // The exact count would show a leftover point along a side. The first and last
             // records share their position, which closes the polygon, and the area of 0.5 square
             // mm shows that no corner was lost.
             ASSERT_EQ(r.size(), 6u);
             EXPECT_EQ(CountKind(r, 18), 3);
             EXPECT_EQ(r.front().kind, 11);
             EXPECT_NEAR(r.front().x, r.back().x, 1e-6);
             EXPECT_NEAR(r.front().y, r.back().y, 1e-6);
             EXPECT_NEAR(std::fabs(ContourAreas(r)[0]), 10 * 5 * kTraceP * kTraceP, 1e-4);
         }},
        {"method 4 hands on only the points where the follower turns",
         [&] {
             // Long sides of 40 and 25 pixels give method 1 many points between the turns, so the
             // drop in method 4 is plain. The area may differ by 10 %, since fewer points reach
             // the later steps.
             Raster(64, 40, [](i32 x, i32 y) { return InBox(x, y, 10, 5, 49, 29); });
             ScanMethod = 1;
             const std::size_t every = Edges().size();
             ScanMethod = 4;
             const auto turns = Edges();
             EXPECT_LT(turns.size(), every);
             EXPECT_NEAR(std::fabs(ContourAreas(turns)[0]), 40 * 25 * kTraceP * kTraceP, 0.1 * 40 * 25 * kTraceP * kTraceP);
         }},
        {"an empty raster writes an empty file",
         [&] {
             Raster(40, 30, [](i32, i32) { return false; });
             none(Edges());
             EXPECT_TRUE(Exists(RunPath("out.vec")));
             EXPECT_EQ(CamError, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Some cases change the method and quality, so both are reset here rather than in the
        // cases. A failed ASSERT leaves only the case's own function, and the loop goes on with
        // the next one.
        ScanQuality = 2;
        ScanMethod = 2;
        CamError = 0;
        c.run();
        EXPECT_EQ(CamError, 0);
    }
}

// Text at 600 dpi traced as the vectorise command does (method 2, quality
// 2): per contour the area within 1 % + perimeter x p / 2 of potrace's, and
// the same numbers of outer contours and holes.
TEST_F(ContourTracers, TextOutlinesAgreeWithPotrace) {
    struct Case {
        const char* font;
        int size;
        const char* text;
    };
    const Case cases[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", 200, "Qg8&B%"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 90, "Rasterbild 4096"},
        {"/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf", 150, "Awe@kx"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 48, "0O8B#$ij;"},
    };
    const f32 p = f32(25.4 / 600);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A name of its own for each text keeps the oracle's files apart: it leaves the size, the
        // raw raster and a bitmap under this name, and the second call compares the traced file
        // with the bitmap.
        const std::string name = "text" + std::to_string(n++);
        std::string out;
        ASSERT_EQ(RunScanOracle("text '" + RunDir() + "' " + name + " " + c.font + " " + std::to_string(c.size) + " '" +
                                c.text + "'", &out), 0) << out;
        std::istringstream size(ReadAll(RunPath(name + ".size")));
        size >> ScanWidth >> ScanHeight;
        // The tracer works on a copy, so the oracle's own files stay as they were drawn.
        WriteAll(RunPath("Scan0.TMP"), ReadAll(RunPath(name + ".raw")));
        ScanMethod = 2;
        ScanQuality = 2;
        TraceScanContours(0, 0, false, p, p, p / 2, -p / 2, RunPath(name + ".vec"));
        EXPECT_EQ(CamError, 0);
        EXPECT_EQ(RunScanOracle("compare '" + RunPath(name + ".vec") + "' '" + RunPath(name + ".pbm") + "' " +
                                std::to_string(p), &out), 0) << out;
    }
}

// A raster of many blocks traced with three blocks resident (the rest paged
// through the mark file) gives the same file as with every block resident.
TEST_F(ContourTracers, PagedBlocksTraceTheSameFile) {
    const i32 w = 8000, h = 200;  // 65 rows a block, 4 blocks
    std::mt19937 rng(7);
    std::vector<std::array<i32, 3>> discs;
    for (int k = 0; k < 80; ++k) discs.push_back({i32(rng() % w), i32(rng() % h), i32(3 + rng() % 60)});
    // Overlapping rings cancel each other, which gives crossings, slivers and holes across the
    // block borders. The inner radius is a whole-number third: a radius of 10 leaves out the
    // pixels nearer than 3 to the centre.
    const std::string bits = ScanBits(w, h, [&](i32 x, i32 y) {
        bool in = false;
        for (const auto& d : discs) {
            const i32 dx = x - d[0], dy = y - d[1];
            const i32 r2 = dx * dx + dy * dy;
            if (r2 <= d[2] * d[2] && r2 >= (d[2] / 3) * (d[2] / 3)) in = !in;
        }
        return in;
    });
    // A row is 1000 bytes, so a block of 65 rows holds 65000 and the 200 rows fill three blocks
    // and begin a fourth.
    const i64 block = 65 * (w / 8);
    std::string files[3];
    const i64 memory[3] = {-1, 10000 + 8 * block, 0};  // all, three blocks, one block
    for (int k = 0; k < 3; ++k) {
        // Tracing may clear border pixels in the file, so the raster is written afresh for each
        // memory size; otherwise the later rounds would start from other pixels than the first.
        WriteAll(RunPath("Scan0.TMP"), bits);
        ScanWidth = w;
        ScanHeight = h;
        faults::SetFakeFreeMemory(memory[k]);
        for (auto tracer : {0, 1}) {
            const std::string name = "paged" + std::to_string(k) + std::to_string(tracer) + ".vec";
            if (tracer == 0)
                TraceScanContours(0, 0, false, kTraceP, kTraceP, 0, 0, RunPath(name));
            else
                TraceStrokeLines(0, 0, false, kTraceP, kTraceP, 0, 0, true, RunPath(name));
            EXPECT_EQ(CamError, 0);
            files[k] += ReadAll(RunPath(name));
        }
        i32 result = -1;
        // The smoothing tracer also starts from the untouched raster, not from what the two
        // tracers above left behind.
        WriteAll(RunPath("Scan0.TMP"), bits);
        TraceRasterFile(0, 0, false, kTraceP, kTraceP, 0, 0, w, h, RunPath("Scan0.TMP"), RunPath("Scan1.TMP"), 6,
                        kTraceP / 2, 40, 0.75f, 0.52f, 100000, result, RunPath("smooth.vec"));
        EXPECT_EQ(result, 0);
        files[k] += ReadAll(RunPath("smooth.vec"));
    }
    faults::SetFakeFreeMemory(-1);
    // Equal files prove little if they are empty, so the full-memory result must have some size
    // first.
    EXPECT_GT(files[0].size(), 13000u);
    EXPECT_TRUE(files[1] == files[0]);
    EXPECT_TRUE(files[2] == files[0]);
}

TEST_F(ContourTracers, RefusedSizesAndShortRasters) {
    // Width 0, not a multiple of 8, beyond one block row, a file of 2 GiB or
    // more: nothing written.
    for (const auto& [w, h] : {std::pair{0, 30}, std::pair{12, 30}, std::pair{524288, 30}, std::pair{524280, 40000}}) {
        SCOPED_TRACE(w);
        // The widths fail for different reasons: 524288 pixels make a row of 65536 bytes, while
        // 524280 make 65535, which passes as a row but reaches 2621400000 bytes with 40000 rows,
        // more than 2 GiB.
        WriteAll(RunPath("Scan0.TMP"), std::string(4096, '\xFF'));
        ScanWidth = w;
        ScanHeight = h;
        CamError = 0;
        TraceScanContours(0, 0, false, kTraceP, kTraceP, 0, 0, RunPath("refused.vec"));
        EXPECT_EQ(CamError, 1);
        EXPECT_FALSE(Exists(RunPath("refused.vec")));
        // TraceRasterFile reports through result and takes its size as arguments, so it is checked
        // apart from CamError. Starting at 0 makes sure that the 1 was written by the call.
        i32 result = 0;
        TraceRasterFile(0, 0, false, kTraceP, kTraceP, 0, 0, w, h, RunPath("Scan0.TMP"), RunPath("Scan1.TMP"), 6, 0, 0,
                        0.75f, 0.52f, 1000, result, RunPath("refused.vec"));
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(Exists(RunPath("refused.vec")));
    }
    // A raster file shorter than its size: the missing rows are white.
    const auto square = [](i32 x, i32 y) { return InBox(x, y, 10, 5, 19, 9) || InBox(x, y, 20, 20, 30, 28); };
    // The reference holds the rows below 15 of the same picture. The cut falls between the two
    // shapes, so the first is whole in both files and the second is missing from both.
    Raster(40, 30, [&](i32 x, i32 y) { return y < 15 && square(x, y); });
    CamError = 0;
    const auto whole = Edges("whole.vec");
    Raster(40, 30, square);
    // 15 rows of 5 bytes remain, while ScanHeight still says 30.
    WriteAll(RunPath("Scan0.TMP"), ReadAll(RunPath("Scan0.TMP")).substr(0, 15 * 5));
    const auto cut = Edges("cut.vec");
    EXPECT_EQ(CamError, 0);
    EXPECT_TRUE(ReadAll(RunPath("cut.vec")) == ReadAll(RunPath("whole.vec")));
    EXPECT_EQ(cut.size(), whole.size());
}

TEST_F(ContourTracers, DiskWriteAndEscFailures) {
    BoxRecorder boxes;
    const auto blob = [](i32 x, i32 y) { return InBox(x, y, 10, 5, 19, 9); };
    // Too little disk space: nothing traced.
    Raster(40, 30, blob);
    faults::SetFakeDiskFree(0);
    TracePolygonContours(0, 0, false, kTraceP, kTraceP, 0, 0, RunPath("disk.vec"));
    EXPECT_EQ(CamError, kTraceErrorDisk);
    EXPECT_FALSE(Exists(RunPath("disk.vec")));
    CamError = 0;
    TraceScanContours(0, 0, false, kTraceP, kTraceP, 0, 0, RunPath("disk.vec"));
    EXPECT_EQ(CamError, 1);
    // One box for the two calls above: TracePolygonContours hands back its own error code, whereas
    // TraceScanContours turns the failure into a message and CamError 1.
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgTraceDiskFull, -39));
    i32 result = 0;
    TraceRasterFile(0, 0, false, kTraceP, kTraceP, 0, 0, 40, 30, RunPath("Scan0.TMP"), RunPath("Scan1.TMP"), 6, 0, 0,
                    0.75f, 0.52f, 1000, result, RunPath("disk.vec"));
    EXPECT_EQ(result, kTraceErrorDisk);
    faults::SetFakeDiskFree(-1);
    // A failing write of the output.
    boxes.Clear();
    CamError = 0;
    faults::FailOperation("wfail.vec", 1, ENOSPC, faults::Op::Write, 100);
    TracePolygonContours(0, 0, false, kTraceP, kTraceP, 0, 0, RunPath("wfail.vec"));
    EXPECT_EQ(CamError, kTraceErrorWrite);
    CamError = 0;
    // The failure is set up again before each tracer, so a call does not depend on what the one
    // before left of it.
    faults::FailOperation("wfail.vec", 1, ENOSPC, faults::Op::Write, 100);
    TraceScanContours(0, 0, false, kTraceP, kTraceP, 0, 0, RunPath("wfail.vec"));
    EXPECT_EQ(CamError, 1);
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts().back(), MessageText(kMsgTraceWriteFailed, -39));
    faults::FailOperation("wfail.vec", 1, ENOSPC, faults::Op::Write, 100);
    TraceRasterFile(0, 0, false, kTraceP, kTraceP, 0, 0, 40, 30, RunPath("Scan0.TMP"), RunPath("Scan1.TMP"), 6, 0, 0,
                    0.75f, 0.52f, 1000, result, RunPath("wfail.vec"));
    EXPECT_EQ(result, kTraceErrorWrite);
    faults::ClearFaults();
    // Esc confirmed before the first row: nothing traced, CamError 1.
    KernelSignals.escPressed = [] { return true; };
    CamError = 0;
    TraceScanContours(0, 0, false, kTraceP, kTraceP, 0, 0, RunPath("esc.vec"));
    EXPECT_EQ(CamError, 1);
    EXPECT_TRUE(ReadAll(RunPath("esc.vec")).empty());
}

TEST_F(ContourTracers, StrengthTakesItsPasses) {
    struct Case {
        i32 strength;
        std::vector<i32> windows;
    };
    // The strengths sit on both sides of the steps. 2 to 10 give one window, 14 to 19 the pair 4
    // and 10, and from 20 on there are only windows of 10: 39 takes three and 50 five. 199 takes
    // fifteen, not nineteen, while 200 takes twenty. 11, 13 and 201 give no pass.
    const Case cases[] = {{1, {}},          {2, {2}},           {10, {10}},         {11, {}},
                          {13, {}},         {14, {4, 10}},      {19, {4, 10}},      {20, {10, 10}},
                          {39, {10, 10, 10}}, {50, std::vector<i32>(5, 10)}, {100, std::vector<i32>(10, 10)},
                          {199, std::vector<i32>(15, 10)}, {200, std::vector<i32>(20, 10)}, {201, {}}};
    for (const Case& c : cases) {
        // Twenty places are just enough for strength 200, the longest list here.
        i32 w[20];
        const i32 n = SmoothingPassWindows(c.strength, w);
        EXPECT_EQ(std::vector<i32>(w, w + n), c.windows) << c.strength;
    }
}

TEST_F(ContourTracers, SmoothingTracerCases) {
    auto smooth = [&](i32 minPoints, f32 offset, i32 strength, f32 corner) {
        i32 result = -1;
        TraceRasterFile(0, 0, false, kTraceP, kTraceP, kTraceP / 2, -kTraceP / 2, ScanWidth, ScanHeight,
                        RunPath("Scan0.TMP"), RunPath("Scan1.TMP"), minPoints, offset, strength, 0.75f, corner,
                        100000, result, RunPath("smooth.vec"));
        EXPECT_EQ(result, 0);
        return ReadVectorRecords(RunPath("smooth.vec"));
    };
    // A 2 x 2 block (5 follower points) is dropped with at least 6 points.
    Raster(40, 30, [](i32 x, i32 y) { return InBox(x, y, 20, 10, 21, 11); });
    EXPECT_TRUE(smooth(6, 0, 0, 2).empty());
    // A square moved out by half a pixel lies on its pixel edges.
    Raster(40, 30, [](i32 x, i32 y) { return InBox(x, y, 10, 5, 19, 14); });
    // Rows 5 to 14 of 30 have their edges at 2.5 and 1.5 mm and columns 10 to 19 at 1 and 2 mm, so
    // the square is 1 mm wide and its area 1.
    const auto edges = smooth(6, kTraceP / 2, 0, 2);
    ASSERT_FALSE(edges.empty());
    for (const TVectorRecord& v : edges) {
        const bool side = std::fabs(v.x - 1.0f) < 1e-5 || std::fabs(v.x - 2.0f) < 1e-5;
        const bool topBottom = std::fabs(v.y - 1.5f) < 1e-5 || std::fabs(v.y - 2.5f) < 1e-5;
        EXPECT_TRUE(side || topBottom) << v.x << " " << v.y;
    }
    EXPECT_NEAR(std::fabs(ContourAreas(edges)[0]), 1.0, 1e-4);
    EXPECT_EQ(f32(edges.front().x), f32(edges.back().x));
    EXPECT_EQ(f32(edges.front().y), f32(edges.back().y));
    // An offset beyond two pixels is cut to two; strength 12 smooths nothing.
    EXPECT_TRUE(ReadAll(RunPath("smooth.vec")) == (smooth(6, kTraceP / 2, 12, 2), ReadAll(RunPath("smooth.vec"))));
    smooth(6, 2 * kTraceP, 0, 2);
    const std::string two = ReadAll(RunPath("smooth.vec"));
    smooth(6, 5 * kTraceP, 0, 2);
    EXPECT_TRUE(ReadAll(RunPath("smooth.vec")) == two);
    // Corner factor 2: no corners, the contour smoothed whole (the corners
    // round off). A strong threshold keeps the four corners fixed.
    const auto whole = smooth(6, kTraceP / 2, 40, 2);
    for (const TVectorRecord& v : whole) EXPECT_EQ(f32(v.value), 0.0f);
    // Rounding the corners takes area away from the square of 1; a result of 0.99 or more would
    // mean that hardly anything was smoothed.
    EXPECT_LT(std::fabs(ContourAreas(whole)[0]), 0.99);
    const auto kept = smooth(6, kTraceP / 2, 40, 0.52f);
    int corners = 0;
    // The last record closes the contour on its first point. Leaving it out keeps a corner at the
    // start from being counted twice.
    for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
        if (kept[k].value <= 0) continue;
        ++corners;
        const bool atCorner = (std::fabs(kept[k].x - 1.0f) < 1e-4 || std::fabs(kept[k].x - 2.0f) < 1e-4) &&
                              (std::fabs(kept[k].y - 1.5f) < 1e-4 || std::fabs(kept[k].y - 2.5f) < 1e-4);
        EXPECT_TRUE(atCorner) << kept[k].x << " " << kept[k].y;
    }
    EXPECT_EQ(corners, 4);
    EXPECT_EQ(kept.front().kind, 11);
    // A disc (without the one-pixel nubs of a radius of whole pixels) has no
    // deviation peak: smoothed whole.
    Raster(64, 64, [](i32 x, i32 y) { return (x - 32) * (x - 32) + (y - 32) * (y - 32) <= 420; });
    for (const TVectorRecord& v : smooth(6, kTraceP / 2, 40, 0.52f)) EXPECT_EQ(f32(v.value), 0.0f);
}

// Mutated rasters and settings: any width, height and file length; the
// tracers refuse or trace, and never crash.
TEST_F(ContourTracers, MutatedRastersNeverCrashTheTracers) {
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    // The fixed seed repeats the same rasters on each run, so the case number in a failure message
    // is enough to find it again. A value that is not a number counts as 0 and runs no case.
    const int cases = env ? std::atoi(env) : 200;
    std::mt19937 rng(1214);
    const i32 widths[] = {0, 8, 16, 24, 40, 64, 12, 7, -8, 524288, 1000};
    for (int n = 0; n < cases; ++n) {
        const i32 w = widths[rng() % std::size(widths)];
        // About one height in five comes from -3 to 2, to hit the refusals and the smallest
        // rasters; the rest run from 0 to 89. The file's length is drawn independently, so it
        // rarely fits the size.
        const i32 h = i32(rng() % 5 == 0 ? -3 + i32(rng() % 6) : i32(rng() % 90));
        std::string bits(std::size_t(rng() % 2000), '\0');
        // About a third of the bytes are random and the others solid white or black, which gives
        // longer runs and larger shapes than noise alone.
        for (char& b : bits) b = char(rng() % 3 == 0 ? rng() : (rng() % 2 ? 0 : 0xFF));
        WriteAll(RunPath("Scan0.TMP"), bits);
        TScanSettings s;
        s.Width = w;
        s.Height = h;
        s.Quality = u8(rng() % 6);
        s.Method = u8(rng() % 6);
        // The settings go through the record and its loader, as stored ones would, so the loader's
        // handling of odd values is part of the test.
        WriteParamRecord(kScanSettingsRecord, &s, i32(sizeof s));
        LoadScanSettings();
        CamError = 0;
        switch (n % 4) {
        case 0: TraceScanContours(0, 0, false, kTraceP, kTraceP, 0, 0, RunPath("fuzz.vec")); break;
        case 1: TracePolygonContours(0, 0, false, kTraceP, kTraceP, 0, 0, RunPath("fuzz.vec")); break;
        case 2: TraceStrokeLines(0, 0, false, kTraceP, kTraceP, 0, 0, rng() % 2 == 0, RunPath("fuzz.vec")); break;
        default: TraceSmoothDefault(kTraceP, kTraceP, 0, 0, RunPath("fuzz.vec")); break;
        }
        ASSERT_TRUE(CamError == 0 || CamError == 1) << n << " " << CamError;
        // Records are 13 bytes long, so a remainder would mean that a tracer stopped in the middle
        // of one.
        ASSERT_EQ(ReadAll(RunPath("fuzz.vec")).size() % 13, 0u) << n;
        // A refused case writes no file. Without this the next check would read the output of an
        // earlier case.
        EraseIfExistsForTest(RunPath("fuzz.vec"));
    }
}

}  // namespace
}  // namespace quor::test
