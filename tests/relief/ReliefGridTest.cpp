// Relief grid files: the header's bytes against a hand-written fixture and
// an independent reader (GDAL over an ENVI header), the repairs and checks
// of a header, the extent, the height-step table, the range rescan and the
// normalisation, and the creation and clearing of the working relief.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefHeights;
using test::ReliefSpec;

constexpr f32 kGridNaN = std::numeric_limits<f32>::quiet_NaN();
constexpr f32 kGridInf = std::numeric_limits<f32>::infinity();

class ReliefGrid : public test::RunDirTest {};

std::string GridShell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

TEST_F(ReliefGrid, FlatReliefHeaderMatchesTheHandWrittenFixture) {
    TReliefHeader h;
    std::memset(h.rowTable, 0xAB, sizeof h.rowTable);  // a raster's pointer never reaches the file
    InitReliefHeader(h, 10, 20, 0, 500, 0.5f, 0.5f, 0.001f, 1, 2, 3, "DEFREL");
    ASSERT_TRUE(CreateFlatRelief(h, 0));
    const std::string file = ReadAll(RunPath("RELAR0.TMR"));
    ASSERT_EQ(file.size(), 128u + 2u * 10u * 20u);
    EXPECT_EQ(file.substr(0, 128), ReadAll(test::FixturePath("relief/DEFREL-10x20.hdr.bin")));
    EXPECT_EQ(file.substr(128), std::string(400, '\0'));
    EXPECT_EQ(CheckReliefFile("RELAR0.TMR"), TReliefCheck::Ok);
}

// GDAL reads the grid through an ENVI header (offset 128, i16, little
// endian): the range it measures is the header's, and its first line is the
// top row.
TEST_F(ReliefGrid, GdalReadsTheGridTopRowFirst) {
    if (GridShell("command -v gdalinfo").empty()) GTEST_SKIP() << "gdal-bin is not installed";
    // 3 rows of 50, normalised from -20000..20000 to 0..32767; file row 0
    // is the top row (y0 + 2 dy) and holds the highest point, one hole in
    // the bottom row.
    const ReliefSpec s{.rows = 3, .columns = 50, .zmin = -20000, .zmax = 20000};
    std::vector<i16> heights(150);
    for (int k = 0; k < 150; ++k) heights[std::size_t(k)] = i16(k * 250 - 17000);
    heights[0] = 20000;
    heights[100] = -20000;
    heights[120] = -32767;
    WriteAll(RunPath("R.QRL"), ReliefFileBytes(s, heights));
    ASSERT_EQ(NormaliseReliefHeights("R.QRL"), TReliefCheck::Ok);
    ASSERT_EQ(RescanReliefRange("R.QRL"), TReliefCheck::Ok);
    TReliefHeader h;
    ASSERT_TRUE(ReadReliefHeaderFile("R.QRL", h));
    EXPECT_EQ(+h.zmin, 0);
    EXPECT_EQ(+h.zmax, 32767);
    WriteAll(RunPath("R.hdr"), "ENVI\nsamples = 50\nlines = 3\nbands = 1\nheader offset = 128\nfile type = ENVI "
                               "Standard\ndata type = 2\ninterleave = bsq\nbyte order = 0\ndata ignore value = "
                               "-32767\n");
    const std::string info = GridShell("cd '" + RunDir() + "' && gdalinfo -stats R.QRL 2>&1");
    EXPECT_NE(info.find("Minimum=" + std::to_string(h.zmin) + ".000, Maximum=" + std::to_string(h.zmax) + ".000"),
              std::string::npos)
        << info;
    const std::string row0 = GridShell("cd '" + RunDir() + "' && gdal_translate -q -of XYZ -srcwin 0 0 50 1 R.QRL "
                                       "row0.xyz >/dev/null 2>&1 && awk '{print $3}' row0.xyz");
    const std::vector<i16> v = ReliefHeights(ReadAll(RunPath("R.QRL")));
    std::string want;
    for (int k = 0; k < 50; ++k) want += std::to_string(v[std::size_t(k)]) + "\n";
    EXPECT_EQ(row0, want);
    EXPECT_EQ(v[0], 32767);
    EXPECT_EQ(v[120], -32767);
}

TEST_F(ReliefGrid, ValidateRepairsOriginStepsAndRange) {
    struct Case {
        const char* what;
        f32 x0, y0, z0, dx, dz;
        i16 zmin, zmax;
        f32 wantX0, wantZ0, wantDx, wantDz;
        i16 wantMin, wantMax;
        u8 wantSub;
    } cases[] = {
        {"plausible", 5, 6, 7, 0.5f, 0.01f, -3, 9, 5, 7, 0.5f, 0.01f, -3, 9, 0},
        {"x0 20000 clears all three", 20000, 6, 7, 0.5f, 0.01f, 0, 1, 0, 0, 0.5f, 0.01f, 0, 1, 0},
        {"z0 6000", 5, 6, 6000, 0.5f, 0.01f, 0, 1, 0, 0, 0.5f, 0.01f, 0, 1, 0},
        {"x0 NaN", kGridNaN, 6, 7, 0.5f, 0.01f, 0, 1, 0, 0, 0.5f, 0.01f, 0, 1, 0},
        {"x0 infinite", kGridInf, 6, 7, 0.5f, 0.01f, 0, 1, 0, 0, 0.5f, 0.01f, 0, 1, 0},
        {"zero steps", 5, 6, 7, 0, 0, 0, 1, 5, 7, 1, 1, 0, 1, 0},
        {"NaN steps", 5, 6, 7, kGridNaN, kGridNaN, 0, 1, 5, 7, 1, 1, 0, 1, 0},
        {"infinite steps", 5, 6, 7, kGridInf, -kGridInf, 0, 1, 5, 7, 1, 1, 0, 1, 0},
        {"zmax below zmin", 5, 6, 7, 0.5f, 0.01f, 9, 3, 5, 7, 0.5f, 0.01f, -32767, 32767, 255},
        {"zmax equal zmin", 5, 6, 7, 0.5f, 0.01f, 4, 4, 5, 7, 0.5f, 0.01f, 4, 4, 0},
    };
    test::BoxRecorder boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        TReliefHeader h{};
        InitReliefHeader(h, 2, 2, c.zmin, c.zmax, c.dx, 1.0f, c.dz, c.x0, c.y0, c.z0, "T");
        ValidateReliefHeader(h);
        EXPECT_EQ(+h.y0, c.wantX0 == 0 ? 0.0f : c.y0);
        EXPECT_EQ(+h.x0, c.wantX0);
        EXPECT_EQ(+h.z0, c.wantZ0);
        EXPECT_EQ(+h.dx, c.wantDx);
        EXPECT_EQ(+h.dz, c.wantDz);
        EXPECT_EQ(+h.zmin, c.wantMin);
        EXPECT_EQ(+h.zmax, c.wantMax);
        EXPECT_EQ(+h.subKind, c.wantSub);
        // Only the range repair is announced.
        EXPECT_EQ(boxes.Boxes().size(), c.wantSub == 255 ? 1u : 0u);
    }
}

TEST_F(ReliefGrid, ExtentMarksADegenerateRelief) {
    TReliefHeader h{};
    InitReliefHeader(h, 11, 21, -100, 400, 0.5f, 0.25f, 0.01f, 10, 20, 3, "E");
    TExtent3D e;
    ReliefHeaderExtent(h, e, false);
    EXPECT_EQ(+e.min.kind, 10);
    EXPECT_FLOAT_EQ(+e.max.x, 20.0f);
    EXPECT_FLOAT_EQ(+e.max.y, 22.5f);
    EXPECT_FLOAT_EQ(+e.min.value, -1.0f);
    EXPECT_FLOAT_EQ(+e.max.value, 4.0f);
    ReliefHeaderExtent(h, e, true);
    EXPECT_FLOAT_EQ(+e.min.value, 2.0f);
    EXPECT_FLOAT_EQ(+e.max.value, 7.0f);
    // One column: the x span is widened to 0.1 and the kind says so.
    InitReliefHeader(h, 11, 1, -100, 400, 0.5f, 0.25f, 0.01f, 10, 20, 3, "E");
    ReliefHeaderExtent(h, e, false);
    EXPECT_EQ(+e.min.kind, 0);
    EXPECT_NEAR(+e.max.x - e.min.x, 0.1f, 1e-5f);
    // A missing relief reads as the zero header.
    WorkReliefExtent(e, false);
    EXPECT_EQ(+e.min.kind, 0);
}

TEST_F(ReliefGrid, InitCapsColumnsAndKeepsTheWidth) {
    TReliefHeader h{};
    InitReliefHeader(h, 5, 70000, 0, 10, 0.1f, 0.2f, 0.01f, 0, 0, 0, std::string(80, 'n'));
    EXPECT_EQ(+h.columns, 65534);
    EXPECT_FLOAT_EQ(+h.dx, 0.1f / 65534.0f * 70000.0f);
    EXPECT_EQ(+h.name.Length(), 63);
    EXPECT_EQ(+h.kind, 2);
    EXPECT_FLOAT_EQ(+h.zmaxMm, 0.1f);
}

TEST_F(ReliefGrid, HeightStepTable) {
    const struct {
        f32 range, step;
    } cases[] = {
        {0, 0.0001f},      {3, 0.0001f},      {3.01f, 0.0002f},  {6.1f, 0.0002f},   {6.2f, 0.0003f},
        {9.1f, 0.0003f},   {12.1f, 0.0004f},  {15.1f, 0.0005f},  {18.1f, 0.0006f},  {21.1f, 0.0007f},
        {25, 0.0008f},     {28, 0.0009f},     {31, 0.001f},      {31.5f, 0.0015f},  {46, 0.0015f},
        {61, 0.002f},      {91, 0.003f},      {121, 0.004f},     {151, 0.005f},     {181, 0.006f},
        {211, 0.007f},     {241, 0.008f},     {271, 0.009f},     {301, 0.01f},      {451, 0.015f},
        {601, 0.02f},      {901, 0.03f},      {1501, 0.05f},     {3001, 0.1f},      {6000, 0.2f},
        {kGridNaN, 0.0001f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(HeightStepForRange(c.range), c.step) << c.range;
}

TEST_F(ReliefGrid, UsableMeansMoreThanAHeader) {
    test::BoxRecorder boxes;
    for (int size : {0, 127, 128}) {
        WriteAll(RunPath("RELAR0.TMR"), std::string(std::size_t(size), '\0'));
        EXPECT_FALSE(ReliefFileUsable("RELAR0.TMR")) << size;
        EXPECT_FALSE(CheckReliefPresent()) << size;
    }
    EXPECT_EQ(boxes.Texts().size(), 3u);
    WriteAll(RunPath("RELAR0.TMR"), std::string(129, '\0'));
    EXPECT_TRUE(ReliefFileUsable("RELAR0.TMR"));
    EXPECT_TRUE(CheckReliefPresent());
    EXPECT_FALSE(ReliefFileUsable(""));
}

TEST_F(ReliefGrid, CheckNamesWhatIsWrong) {
    const ReliefSpec good{.rows = 2, .columns = 3};
    const std::string grid = ReliefFileBytes(good, {1, 2, 3, 4, 5, 6});
    ReliefSpec s;
    const struct Case {
        const char* what;
        std::string bytes;
        TReliefCheck want;
    } cases[] = {
        {"intact", grid, TReliefCheck::Ok},
        {"empty", "", TReliefCheck::TooShort},
        {"1 byte", grid.substr(0, 1), TReliefCheck::TooShort},
        {"127 bytes", grid.substr(0, 127), TReliefCheck::TooShort},
        {"header only", grid.substr(0, 128), TReliefCheck::TooShort},
        {"129 bytes", grid.substr(0, 129), TReliefCheck::TooShort},
        {"cut in a row", grid.substr(0, 133), TReliefCheck::SizeMismatch},
        {"one more value", grid + "xy", TReliefCheck::SizeMismatch},
        {"float kind", ReliefFileBytes((s = good, s.kind = 10, s), {1, 2, 3, 4, 5, 6}), TReliefCheck::BadKind},
        {"rows 0", ReliefFileBytes((s = good, s.rows = 0, s), {1, 2}), TReliefCheck::BadRows},
        {"columns 0", ReliefFileBytes((s = good, s.columns = 0, s), {1, 2}), TReliefCheck::BadColumns},
        {"columns 65535", ReliefFileBytes((s = good, s.columns = 65535, s), {1, 2}), TReliefCheck::BadColumns},
        {"rows 65535", ReliefFileBytes((s = good, s.rows = 65535, s), {1, 2}), TReliefCheck::SizeMismatch},
        {"dx 0", ReliefFileBytes((s = good, s.dx = 0, s), {1, 2, 3, 4, 5, 6}), TReliefCheck::BadSteps},
        {"dy NaN", ReliefFileBytes((s = good, s.dy = kGridNaN, s), {1, 2, 3, 4, 5, 6}), TReliefCheck::BadSteps},
        {"dz infinite", ReliefFileBytes((s = good, s.dz = kGridInf, s), {1, 2, 3, 4, 5, 6}), TReliefCheck::BadSteps},
        {"whole raster, longer", ReliefFileBytes((s = good, s.kind = 255, s), {1, 2, 3, 4, 5, 6, 7, 8}),
         TReliefCheck::Ok},
        {"whole raster, shorter", ReliefFileBytes((s = good, s.kind = 255, s), {1, 2, 3, 4, 5}),
         TReliefCheck::SizeMismatch},
    };
    for (const Case& c : cases) {
        WriteAll(RunPath("C.QRL"), c.bytes);
        EXPECT_EQ(CheckReliefFile("C.QRL"), c.want) << c.what << ": " << ReliefCheckName(CheckReliefFile("C.QRL"));
    }
    EXPECT_EQ(CheckReliefFile("NONE.QRL"), TReliefCheck::Missing);
    EXPECT_EQ(CamError, 0);
}

TEST_F(ReliefGrid, HeaderReadOfShortFilesGivesTheZeroHeader) {
    const std::string grid = ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 1, .x0 = 4}, {7});
    for (int size : {0, 1, 127}) {
        WriteAll(RunPath("S.QRL"), grid.substr(0, std::size_t(size)));
        TReliefHeader h;
        h.rows = 9;
        EXPECT_FALSE(ReadReliefHeaderFile("S.QRL", h)) << size;
        EXPECT_EQ(+h.rows, 0);
        EXPECT_EQ(+h.dx, 0.0f);
    }
    for (int size : {128, 129, 130}) {
        WriteAll(RunPath("S.QRL"), grid.substr(0, std::size_t(size)));
        TReliefHeader h{};
        EXPECT_TRUE(ReadReliefHeaderFile("S.QRL", h)) << size;
        EXPECT_EQ(+h.rows, 1);
        EXPECT_EQ(+h.x0, 4.0f);
    }
    // The row routines name the same files and leave them alone.
    for (int size : {0, 1, 127, 128, 129}) {
        const std::string cut = grid.substr(0, std::size_t(size));
        WriteAll(RunPath("S.QRL"), cut);
        EXPECT_EQ(NormaliseReliefHeights("S.QRL"), TReliefCheck::TooShort) << size;
        EXPECT_EQ(RescanReliefRange("S.QRL"), TReliefCheck::TooShort) << size;
        EXPECT_EQ(ReadAll(RunPath("S.QRL")), cut);
    }
    TReliefHeader h{};
    EXPECT_FALSE(ReadReliefHeaderFile("MISSING.QRL", h));
    EXPECT_EQ(NormaliseReliefHeights("MISSING.QRL"), TReliefCheck::Missing);
    EXPECT_EQ(CamError, 0);
}

TEST_F(ReliefGrid, WriteHeaderKeepsTheGrid) {
    WriteAll(RunPath("W.QRL"), ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 2}, {5, 6}));
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile("W.QRL", h));
    h.x0 = 12.5f;
    h.rowTable[0] = 9;
    WriteReliefHeaderFile("W.QRL", h);
    const std::string after = ReadAll(RunPath("W.QRL"));
    EXPECT_EQ(after.size(), 132u);
    EXPECT_EQ(test::GetLe<f32>(after, 22), 12.5f);
    EXPECT_EQ(after[51], '\0');
    EXPECT_EQ(ReliefHeights(after), (std::vector<i16>{5, 6}));
    WriteReliefHeaderFile("NEW.QRL", h);
    EXPECT_FALSE(Exists(RunPath("NEW.QRL")));
}

TEST_F(ReliefGrid, RescanLeavesUnsetPointsOut) {
    const ReliefSpec s{.rows = 2, .columns = 100, .zmin = 0, .zmax = 1, .dz = 0.5f};
    std::vector<i16> v(200, 300);
    v[3] = 100;
    v[150] = 500;
    v[7] = v[199] = -32767;
    WriteAll(RunPath("R.QRL"), ReliefFileBytes(s, v));
    EXPECT_EQ(RescanReliefRange("R.QRL"), TReliefCheck::Ok);
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile("R.QRL", h));
    EXPECT_EQ(+h.zmin, 100);
    EXPECT_EQ(+h.zmax, 500);
    EXPECT_FLOAT_EQ(+h.zminMm, 50.0f);
    EXPECT_FLOAT_EQ(+h.zmaxMm, 250.0f);
    // Nothing set at all: the range is 0..0.
    WriteAll(RunPath("R.QRL"), ReliefFileBytes(s, std::vector<i16>(200, -32767)));
    EXPECT_EQ(RescanReliefRange("R.QRL"), TReliefCheck::Ok);
    ASSERT_TRUE(ReadReliefHeaderFile("R.QRL", h));
    EXPECT_EQ(+h.zmin, 0);
    EXPECT_EQ(+h.zmax, 0);
    // A damaged file is named and left as it was.
    const std::string cut = ReliefFileBytes(s, std::vector<i16>(150, 1));
    WriteAll(RunPath("R.QRL"), cut);
    EXPECT_EQ(RescanReliefRange("R.QRL"), TReliefCheck::SizeMismatch);
    EXPECT_EQ(ReadAll(RunPath("R.QRL")), cut);
}

// Small reliefs are rescanned and normalised like large ones: a file of one
// cell behind its header up to one of 64 cells (256 bytes and less).
TEST_F(ReliefGrid, SmallReliefsAreRescannedAndNormalised) {
    for (const auto& [rows, columns] : {std::pair{1, 1}, std::pair{4, 5}, std::pair{8, 8}}) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
        const i32 n = rows * columns;
        std::vector<i16> v(std::size_t(n), 40);
        v.back() = -7;
        if (n > 1) v.front() = 900;
        const ReliefSpec s{.rows = rows, .columns = columns, .zmin = 0, .zmax = 1, .dz = 0.5f};
        WriteAll(RunPath("R.QRL"), ReliefFileBytes(s, v));
        ASSERT_EQ(RescanReliefRange("R.QRL"), TReliefCheck::Ok);
        TReliefHeader h{};
        ASSERT_TRUE(ReadReliefHeaderFile("R.QRL", h));
        EXPECT_EQ(+h.zmin, -7);
        EXPECT_EQ(+h.zmax, n > 1 ? 900 : -7);
        EXPECT_FLOAT_EQ(+h.zminMm, -3.5f);
        // A range beyond 15 bits is rescaled to 0..32767.
        v.front() = -20000;
        v.back() = 20000;
        WriteAll(RunPath("R.QRL"),
                 ReliefFileBytes(ReliefSpec{.rows = rows, .columns = columns, .zmin = -20000, .zmax = 20000}, v));
        ASSERT_EQ(NormaliseReliefHeights("R.QRL"), TReliefCheck::Ok);
        ASSERT_TRUE(ReadReliefHeaderFile("R.QRL", h));
        EXPECT_EQ(+h.zmin, 0);
        EXPECT_EQ(+h.zmax, 32767);
        EXPECT_EQ(ReliefHeights(ReadAll(RunPath("R.QRL"))).back(), 32767);
    }
}

TEST_F(ReliefGrid, NormaliseRescalesToFifteenBitsAndKeepsHoles) {
    const ReliefSpec s{.rows = 2, .columns = 100, .zmin = -20000, .zmax = 20000, .dz = 0.001f, .z0 = 1.0f};
    std::vector<i16> before(200);
    for (int k = 0; k < 200; ++k) before[std::size_t(k)] = i16(k * 200 - 20000);
    before[5] = 20000;
    before[77] = -32767;
    WriteAll(RunPath("N.QRL"), ReliefFileBytes(s, before));
    EXPECT_EQ(NormaliseReliefHeights("N.QRL"), TReliefCheck::Ok);
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile("N.QRL", h));
    EXPECT_EQ(+h.zmin, 0);
    EXPECT_EQ(+h.zmax, 32767);
    const std::vector<i16> after = ReliefHeights(ReadAll(RunPath("N.QRL")));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
        if (before[k] == -32767) {
            EXPECT_EQ(after[k], -32767) << "a hole stays a hole";
            continue;
        }
        const f64 mmBefore = 1.0 + 0.001 * before[k];
        const f64 mmAfter = f64(h.z0) + f64(h.dz) * after[k];
        EXPECT_NEAR(mmAfter, mmBefore, f64(h.dz)) << k;
    }
    // A range that fits is left as it is.
    const ReliefSpec fits{.rows = 1, .columns = 200, .zmin = -10, .zmax = 10};
    const std::string small = ReliefFileBytes(fits, std::vector<i16>(200, 3));
    WriteAll(RunPath("F.QRL"), small);
    EXPECT_EQ(NormaliseReliefHeights("F.QRL"), TReliefCheck::Ok);
    EXPECT_EQ(ReadAll(RunPath("F.QRL")), small);
}

TEST_F(ReliefGrid, NewReliefFromExtentUsesTheViewsPixelSize) {
    ReliefViewServices.viewTransform = [](TReliefViewTransform& t) {
        t.left = 0;
        t.top = 0;
        t.right = 100;
        t.bottom = 50;
    };
    TExtent3D e{};
    e.min = {1, 10, 20, -2};
    e.max = {5, 60, 45, 3};
    NewReliefFromExtent(e, 1.0f);
    EXPECT_EQ(CamError, 0);
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    EXPECT_FLOAT_EQ(+h.dx, 0.5f);  // 50 mm over 100 pixels, 25 over 50
    EXPECT_FLOAT_EQ(+h.dy, 0.5f);
    EXPECT_EQ(+h.columns, 101);
    EXPECT_EQ(+h.rows, 51);
    EXPECT_FLOAT_EQ(+h.dz, 0.0004f);  // twice the 5 mm height range
    EXPECT_EQ(+h.zmax, 12500);
    EXPECT_EQ(h.name.Str(), "DEFREL");
    EXPECT_EQ(CheckReliefFile(CurrentReliefFile), TReliefCheck::Ok);
    // A zero span is refused and nothing is written.
    std::remove(RunPath("RELAR0.TMR").c_str());
    e.max.y = e.min.y;
    NewReliefFromExtent(e, 1.0f);
    EXPECT_EQ(CamError, 1);
    EXPECT_FALSE(Exists(RunPath("RELAR0.TMR")));
}

TEST_F(ReliefGrid, ZeroKeepsTheHeaderAndMovingMakesTheBackup) {
    const ReliefSpec s{.rows = 2, .columns = 2, .zmin = 1, .zmax = 9};
    const std::string bytes = ReliefFileBytes(s, {1, 9, 4, 5});
    WriteAll(RunPath("RELAR0.TMR"), bytes);
    ZeroWorkRelief();
    const std::string zeroed = ReadAll(RunPath("RELAR0.TMR"));
    EXPECT_EQ(zeroed.substr(0, 128), bytes.substr(0, 128));
    EXPECT_EQ(ReliefHeights(zeroed), (std::vector<i16>{0, 0, 0, 0}));
    WriteAll(RunPath("RELAR0.BAK"), "old");
    MoveWorkReliefToBak();
    EXPECT_FALSE(Exists(RunPath("RELAR0.TMR")));
    EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), zeroed);
    std::string name;
    WorkReliefName(name);
    EXPECT_EQ(name, "RELAR0.TMR");
    WorkReliefBakName(name);
    EXPECT_EQ(name, "RELAR0.BAK");
}

}  // namespace
}  // namespace quor
