// Reliefs as pictures, read back by PIL: the 8-bit BMP (bottom row first,
// padded rows, pixels per metre) and the PCX (run-length coding, as wide as
// the relief with padded lines, the grey palette, the cell size kept)
// against the grey formula computed here; the header scaling and
// requantising; the raster info window's values.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/PicturesToRelief.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefPictures.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefScaling.h"
#include "relief/ReliefSizeDialog.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

struct RptPil {
    i32 w = 0, h = 0;
    std::string mode;
    std::vector<i32> v;
};

class ReliefPicturesTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        CurrentReliefFile = "RELAR0.TMR";
    }
    RptPil Pil(const std::string& file) {
        const ArgvResult r = RunArgv({quor::test::OraclePython(),
                                      std::string(QUOR_SOURCE_DIR) + "/tests/relief/oracles/picture_relief.py", "dump",
                                      RunPath(file)});
        EXPECT_EQ(r.code, 0) << r.err;
        RptPil p;
        std::istringstream in(r.out);
        f64 dpiX = 0, dpiY = 0;
        in >> p.w >> p.h >> p.mode >> dpiX >> dpiY;
        p.v.resize(std::size_t(p.w) * std::size_t(p.h));
        for (i32& x : p.v) in >> x;
        return p;
    }
    TReliefHeader Header(const std::string& file) {
        TReliefHeader h{};
        const std::string b = ReadAll(RunPath(file));
        if (b.size() >= 128) std::memcpy(&h, b.data(), 128);
        return h;
    }
};

// The grey the pictures carry, written out independently of the code.
i32 RptGrey(i32 v, i32 zmin, i32 zmax) {
    if (v <= -32767 || zmax == zmin) return 0;
    const i64 g = (i64(v) - zmin) * 255 / (i64(zmax) - zmin);
    return g < 0 ? 0 : g > 255 ? 255 : i32(g);
}

TBmp8Head RptGreyTable() {
    TBmp8Head t{};
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) t[std::size_t(54 + 4 * i + k)] = u8(i);
    return t;
}

TEST_F(ReliefPicturesTest, BmpAndPcxReadBackByPilEqualTheGreyFormula) {
    // 5 columns: BMP rows of 8 bytes, PCX rows of 6 pixels. Heights below
    // zmin, above zmax and unset are held in 0..255 (unset 0).
    const std::vector<i16> h = {0, 25, 50, 75, 100, -32767, 13, 99, 150, -20, 1, 2, 3, 4, 5};
    WriteAll(RunPath("RELAR0.TMR"),
             ReliefFileBytes(ReliefSpec{.rows = 3, .columns = 5, .zmin = 0, .zmax = 100, .dx = 0.08466667f,
                                        .dy = 0.0846667f},
                             h));
    ASSERT_TRUE(ReliefToBmp8Table("RELAR0.TMR", RunPath("r.bmp"), RptGreyTable()));
    ASSERT_TRUE(ReliefToPcx("RELAR0.TMR", RunPath("r.pcx")));
    const std::string bmp = ReadAll(RunPath("r.bmp"));
    ASSERT_EQ(bmp.size(), 1078u + 8u * 3u);
    EXPECT_EQ(GetLe<i32>(bmp, 38), 11811);  // 300 dpi
    // The first pixel row in the file is the relief's bottom row.
    for (int c = 0; c < 5; ++c) EXPECT_EQ(u8(bmp[std::size_t(1078 + c)]), RptGrey(h[std::size_t(10 + c)], 0, 100));
    EXPECT_EQ(bmp.substr(1078 + 5, 3), std::string(3, '\0'));
    const RptPil b = Pil("r.bmp");
    ASSERT_EQ(b.w, 5);
    ASSERT_EQ(b.h, 3);
    // The PCX is as wide as the relief; its lines are padded to 6 bytes.
    const RptPil p = Pil("r.pcx");
    ASSERT_EQ(p.w, 5);
    ASSERT_EQ(p.h, 3);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 5; ++c) {
            const i32 want = RptGrey(h[std::size_t(5 * r + c)], 0, 100);
            EXPECT_EQ(b.v[std::size_t(5 * r + c)], want) << r << " " << c;
            EXPECT_EQ(p.v[std::size_t(5 * r + c)], want) << r << " " << c;
        }
    }
    const std::string pcx = ReadAll(RunPath("r.pcx"));
    EXPECT_EQ(GetLe<u16>(pcx, 66), 6);
    EXPECT_EQ(GetLe<u16>(pcx, 12), 300);
    EXPECT_EQ(u8(pcx[pcx.size() - 769]), 12);
    EXPECT_EQ(u8(pcx[pcx.size() - 3]), 255);
}

// A relief through a PCX and back: as many columns and rows, the cell
// size exactly (0.5 mm is 50.8 dots per inch, which the header's whole
// numbers cannot say), the greys as PIL reads them. A PCX whose resolution
// was changed by another program keeps that resolution.
TEST_F(ReliefPicturesTest, PcxRoundTripKeepsTheReliefsSize) {
    struct Case {
        i32 columns;
        f32 dx, dy;
        u16 line;  // bytes per line
    } cases[] = {{8, 0.5f, 0.5f, 8}, {7, 0.35f, 0.1f, 8}, {4, 0.254f, 0.254f, 4}};
    for (const Case& c : cases) {
        const i32 rows = 3;
        std::vector<i16> h(std::size_t(rows * c.columns));
        for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16((k * 37) % 256);
        WriteAll(RunPath("RELAR0.TMR"),
                 ReliefFileBytes(ReliefSpec{.rows = rows, .columns = c.columns, .zmin = 0, .zmax = 255, .dx = c.dx,
                                            .dy = c.dy},
                                 h));
        ASSERT_TRUE(ReliefToPcx("RELAR0.TMR", RunPath("r.pcx")));
        const std::string pcx = ReadAll(RunPath("r.pcx"));
        EXPECT_EQ(GetLe<u16>(pcx, 66), c.line) << c.columns;
        const RptPil p = Pil("r.pcx");
        ASSERT_EQ(p.w, c.columns);
        ASSERT_EQ(p.h, rows);
        for (std::size_t k = 0; k < h.size(); ++k) EXPECT_EQ(p.v[k], h[k]) << k;
        ASSERT_EQ(PcxToRelief(RunPath("r.pcx"), "BACK.TMR"), TPictureRelief::Done);
        const TReliefHeader back = Header("BACK.TMR");
        EXPECT_EQ(i32(back.columns), c.columns);
        EXPECT_EQ(i32(back.rows), rows);
        EXPECT_EQ(f32(back.dx), c.dx);
        EXPECT_EQ(f32(back.dy), c.dy);
        EXPECT_EQ(f32(back.columns) * back.dx, f32(c.columns) * c.dx);
    }
    // Another program's 100 dots per inch over the kept tail: 0.254 mm.
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(ReliefSpec{.rows = 3, .columns = 4, .dx = 0.5f, .dy = 0.5f},
                                                   std::vector<i16>(12, 1)));
    ASSERT_TRUE(ReliefToPcx("RELAR0.TMR", RunPath("half.pcx")));
    std::string pcx = ReadAll(RunPath("half.pcx"));
    pcx[12] = 100;
    pcx[13] = 0;
    WriteAll(RunPath("other.pcx"), pcx);
    ASSERT_EQ(PcxToRelief(RunPath("other.pcx"), "OTHER.TMR"), TPictureRelief::Done);
    EXPECT_NEAR(Header("OTHER.TMR").dx, 0.254f, 1e-6);
}

TEST_F(ReliefPicturesTest, PcxRunsAndFlatReliefs) {
    // 100 equal greys: runs of 63 and 37, the appended zero a literal.
    std::vector<u8> row(101, 128);
    row[100] = 0;
    std::string coded;
    PcxEncodeRow(row.data(), 101, coded);
    EXPECT_EQ(coded, std::string("\xFF\x80\xE5\x80\x00", 5));
    const u8 single[] = {200, 7};
    coded.clear();
    PcxEncodeRow(single, 2, coded);
    EXPECT_EQ(coded, std::string("\xC1\xC8\x07", 3));
    // zmax = zmin: grey 0 everywhere, no division.
    WriteAll(RunPath("flat.TMR"), ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 3, .zmin = 7, .zmax = 7}, {7, 7, 7}));
    ASSERT_TRUE(ReliefToBmp8Table("flat.TMR", RunPath("f.bmp"), RptGreyTable()));
    EXPECT_EQ(ReadAll(RunPath("f.bmp")).substr(1078), std::string(4, '\0'));
    // A damaged relief gives no picture and leaves an old one alone.
    WriteAll(RunPath("bad.TMR"), ReliefHeaderBytes(ReliefSpec{.rows = 4, .columns = 4}));
    WriteAll(RunPath("old.pcx"), "mine");
    EXPECT_FALSE(ReliefToPcx("bad.TMR", RunPath("old.pcx")));
    EXPECT_EQ(ReadAll(RunPath("old.pcx")), "mine");
}

TEST_F(ReliefPicturesTest, HeaderScalingKeepsTheGrid) {
    struct Case {
        const char* what;
        i32 rows, columns;
        i16 zmin, zmax;
        TScaleMode mode;
        f32 x, y, z;
        f32 dx, dy, dz;
    } const cases[] = {
        // 10 mm typed over a raw range of 1000 steps: 0.01 mm a step, the
        // relief 10.000 mm high as typed.
        {"100 mm over 201 columns", 3, 201, 0, 1000, 'M', 100, 20, 10, 0.5f, 10, 0.01f},
        {"a range of one step takes the height whole", 3, 201, 4, 5, 'M', 100, 20, 5, 0.5f, 10, 5},
        {"one row and column keep their steps", 1, 1, 0, 1, 'M', 50, 50, 3, 0.2f, 0.4f, 3},
        {"percent halves", 3, 201, 0, 1001, 'S', 50, 50, 50, 0.1f, 0.2f, 0.005f},
    };
    for (const Case& c : cases) {
        std::vector<i16> h(std::size_t(c.rows * c.columns), 1);
        const std::string bytes =
            ReliefFileBytes(ReliefSpec{.rows = c.rows, .columns = c.columns, .zmin = c.zmin, .zmax = c.zmax,
                                       .dx = 0.2f, .dy = 0.4f, .dz = 0.01f},
                            h);
        WriteAll(RunPath("RELAR0.TMR"), bytes);
        ASSERT_TRUE(ScaleReliefHeader(c.mode, c.x, c.y, c.z)) << c.what;
        const TReliefHeader got = Header("RELAR0.TMR");
        EXPECT_FLOAT_EQ(got.dx, c.dx) << c.what;
        EXPECT_FLOAT_EQ(got.dy, c.dy) << c.what;
        EXPECT_FLOAT_EQ(got.dz, c.dz) << c.what;
        EXPECT_FLOAT_EQ(got.zmaxMm, f32(c.zmax) * c.dz) << c.what;
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")).substr(128), bytes.substr(128)) << c.what;
    }
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 2, .zmax = 255}, {0, 255}));
    ASSERT_TRUE(SetReliefHeightRange(0.5f));
    EXPECT_FLOAT_EQ(Header("RELAR0.TMR").dz, 0.5f / 255);
    EXPECT_FLOAT_EQ(Header("RELAR0.TMR").zmaxMm - Header("RELAR0.TMR").zminMm, 0.5f);
    f32 a = 200, b = 30;
    KeepReliefProportions(100, 50, a, b);
    EXPECT_FLOAT_EQ(a, 100);
    EXPECT_FLOAT_EQ(b, 15);
    EraseIfExists("RELAR0.TMR");
    EXPECT_FALSE(ScaleReliefHeader('M', 1, 1, 1));
}

TEST_F(ReliefPicturesTest, QuantisingIntoSteps) {
    WriteAll(RunPath("RELAR0.TMR"),
             ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 6, .zmax = 1000, .dz = 0.01f},
                             {0, 500, 501, 1000, -32767, 250}));
    ASSERT_TRUE(QuantiseReliefHeights(2));
    EXPECT_EQ(ReliefHeights(ReadAll(RunPath("RELAR0.TMR"))), (std::vector<i16>{0, 0, 1, 1, -32767, 0}));
    EXPECT_EQ(Header("RELAR0.TMR").zmax, 1);
    EXPECT_FLOAT_EQ(Header("RELAR0.TMR").dz, 0.01f);
    EXPECT_TRUE(Exists(RunPath("RELAR0.BAK")));
    // A flat relief: every height is zmin.
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 2, .zmin = 4, .zmax = 4}, {4, 4}));
    ASSERT_TRUE(QuantiseReliefHeights(5));
    EXPECT_EQ(ReliefHeights(ReadAll(RunPath("RELAR0.TMR"))), (std::vector<i16>{4, 4}));
    EXPECT_EQ(Header("RELAR0.TMR").zmax, 8);
}

TEST_F(ReliefPicturesTest, RasterInfoValuesFollowTheZSignMode) {
    TReliefHeader h{};
    h.rows = 100;
    h.columns = 200;
    h.zmin = -10;
    h.zmax = 90;
    h.dx = 0.5f;
    h.dy = 0.25f;
    h.dz = 0.01f;
    h.x0 = 1;
    h.y0 = 2;
    h.z0 = 3;
    ZSignMode = 0;
    TReliefRasterInfoRows v = ReliefRasterInfoValues(h);
    EXPECT_EQ(v.cells[0][0], "      39");  // (200 x 100 x 2 + 128) / 1024
    EXPECT_EQ(v.cells[1][2], "     100");
    EXPECT_EQ(v.cells[2][0], "  99.500");  // 199 x 0.5: the last point less the first
    EXPECT_EQ(v.cells[2][1], "  24.750");
    EXPECT_EQ(v.cells[3][2], "  -0.100");
    EXPECT_EQ(v.cells[4][0], " 100.500");  // 199 x 0.5 + 1
    EXPECT_EQ(v.cells[4][2], "   0.900");
    EXPECT_EQ(v.cells[5][2], "  0.0100");
    ZSignMode = 1;
    v = ReliefRasterInfoValues(h);
    EXPECT_EQ(v.cells[3][2], "   2.900");
    EXPECT_EQ(v.cells[4][2], "   3.900");
    ZSignMode = 0;
}

}  // namespace
}  // namespace quor::test
