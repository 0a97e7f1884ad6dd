// Relief rasters of both kinds: header repair and extent, the size limit,
// loading and saving 16-bit and float grids (files built byte by byte
// here), the accessors in mm with their clamping, the height range without
// unset points, unset filling and gaps, the grid window and the square mark.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefSpec;

class ReliefRasters : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        ReliefIoState = 0;
        CamError = 0;
    }
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        ReliefViewServices = TReliefViewServices{};
        test::RunDirTest::TearDown();
    }
};

constexpr f32 kRastNaN = std::numeric_limits<f32>::quiet_NaN();

// A float grid file: header bytes 0 and 1 = 10, f32 heights top row first.
std::string FloatFileBytes(i32 rows, i32 columns, f32 zminMm, f32 zmaxMm, const std::vector<f32>& heights) {
    std::string b = test::ReliefHeaderBytes(ReliefSpec{.kind = 10, .subKind = 10, .rows = rows, .columns = columns, .dz = 1.0f});
    test::PutLe<f32>(b, 34, zminMm);
    test::PutLe<f32>(b, 38, zmaxMm);
    for (f32 v : heights) b.append(reinterpret_cast<const char*>(&v), 4);
    return b;
}

TEST_F(ReliefRasters, HeadersAreRepairedQuietlyAndTheColumnLimitReported) {
    // A flat float relief comes back with -1000..1000 mm and sub-kind 255.
    WriteAll(RunPath("FLAT.QRS"), FloatFileBytes(1, 2, 5.0f, 5.0f, {5.0f, 5.0f}));
    test::BoxRecorder boxes;
    TReliefHeader h;
    ReadReliefFileHeader("FLAT.QRS", h);
    EXPECT_FLOAT_EQ(+h.zminMm, -1000.0f);
    EXPECT_FLOAT_EQ(+h.zmaxMm, 1000.0f);
    EXPECT_EQ(+h.subKind, 255);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_FALSE(IsFloatReliefFile("FLAT.QRS"));
    EXPECT_EQ(ReliefIoState, 0);
    struct Case {
        u16 columns;
        i16 state;
    };
    for (const Case c : {Case{32768, 0}, Case{32769, kReliefIoTooWide}}) {
        ReliefIoState = 0;
        TReliefHeader f{};
        f.subKind = kReliefKindFloat;
        f.columns = c.columns;
        f.zmaxMm = 1.0f;
        f.x0 = kRastNaN;
        f.y0 = 3.0f;
        ValidateFloatHeader(f);
        EXPECT_EQ(ReliefIoState, c.state) << c.columns;
        EXPECT_EQ(+f.columns, c.columns);
        EXPECT_EQ(+f.y0, 0.0f);  // an origin that is no number clears all three
        EXPECT_EQ(+f.dx, 1.0f);
    }
    // Missing file: a zeroed, repaired header and the open's state.
    ReliefIoState = 0;
    ReadReliefFileHeader("NONE.QRS", h);
    EXPECT_EQ(+h.rows, 0);
    EXPECT_EQ(ReliefIoState, kReliefIoReset);
    // Written back through 4-byte records.
    WriteAll(RunPath("W.QRL"), ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 1}, {9}));
    TReliefHeader w{};
    w.kind = 2;
    w.rows = w.columns = 1;
    w.dx = 0.25f;
    WriteReliefFileHeader("W.QRL", w);
    EXPECT_FLOAT_EQ(test::GetLe<f32>(ReadAll(RunPath("W.QRL")), 10), 0.25f);
    EXPECT_EQ(test::GetLe<i16>(ReadAll(RunPath("W.QRL")), 128), 9);
}

TEST_F(ReliefRasters, ExtentOfAHeader) {
    TReliefHeader h{};
    h.rows = 3;
    h.columns = 1;
    h.dx = h.dy = 2.0f;
    h.dz = 0.5f;
    h.x0 = 10.0f;
    h.y0 = 20.0f;
    h.z0 = 1.0f;
    h.zmin = -2;
    h.zmax = 4;
    TExtent3D e;
    ReliefExtentRecords(h, e);
    EXPECT_EQ(+e.min.kind, 0);  // one column: degenerate
    EXPECT_FLOAT_EQ(e.max.x - e.min.x, 0.5f);
    EXPECT_FLOAT_EQ(+e.max.y, 24.0f);
    EXPECT_FLOAT_EQ(+e.min.value, 0.0f);
    EXPECT_FLOAT_EQ(+e.max.value, 3.0f);
    h.columns = 5;
    h.subKind = kReliefKindFloat;
    h.zminMm = -7.0f;
    h.zmaxMm = 8.0f;
    ReliefExtentRecords(h, e);
    EXPECT_EQ(+e.min.kind, 10);
    EXPECT_FLOAT_EQ(+e.max.x, 18.0f);
    EXPECT_FLOAT_EQ(+e.min.value, -7.0f);
}

TEST_F(ReliefRasters, SizeLimitOfOneGibibyte) {
    TReliefHeader h{};
    h.rows = h.columns = 16384;  // 512 MiB
    EXPECT_TRUE(ReliefRasterFits(h));
    h.rows = h.columns = 23171;  // just above 1 GiB
    EXPECT_FALSE(ReliefRasterFits(h));
    h.rows = h.columns = 16384;
    h.subKind = kReliefKindFloat;  // 1 GiB of floats
    EXPECT_FALSE(ReliefRasterFits(h));
    test::BoxRecorder boxes;
    TReliefRaster r;
    r.header.rows = r.header.columns = 23171;
    EXPECT_FALSE(AllocRaster(r));
    EXPECT_EQ(r.rowTable, nullptr);
    EXPECT_EQ(ReliefIoState, kReliefIoTooWide);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(ReadAll(RunPath("MENUREC.TXT")).find("1757"), std::string::npos);
}

TEST_F(ReliefRasters, SixteenBitRastersLoadSaveAndConvert) {
    const ReliefSpec shape{.rows = 2, .columns = 3, .zmin = -32768, .zmax = 500, .dz = 0.5f, .z0 = 10.0f};
    WriteAll(RunPath("A.QRL"), ReliefFileBytes(shape, {1, 2, 3, -32767, -32768, 500}));
    TReliefRaster r;
    LoadRaster("A.QRL", r);
    ASSERT_EQ(r.Rows(), 2);
    EXPECT_FALSE(r.IsFloat());
    EXPECT_EQ(test::LayerValues(r), (std::vector<i16>{1, 2, 3, -32767, -32768, 500}));
    EXPECT_EQ(+r.header.zmin, -32768);  // the header as stored
    // Rows in mm: only -32767 is unset; -32768 converts as a height.
    f32 mm[3];
    r.header.zminMm = 1e9f;
    r.header.zmaxMm = -1e9f;
    GetRasterRowMm(r, 1, mm);
    EXPECT_FLOAT_EQ(mm[0], -9999.999f);
    EXPECT_FLOAT_EQ(mm[1], 10.0f - 16384.0f);
    EXPECT_FLOAT_EQ(mm[2], 260.0f);
    EXPECT_FLOAT_EQ(+r.header.zminMm, 10.0f - 16384.0f);
    EXPECT_FLOAT_EQ(+r.header.zmaxMm, 260.0f);
    EXPECT_FLOAT_EQ(GetRasterValueMm(r, 2, 0), 11.5f);
    // Heights in mm are clamped; not-a-number and unset become -32767.
    struct Set {
        f32 mm;
        i16 want;
    };
    for (const Set s : {Set{20.0f, 20}, Set{30000.0f, 32767}, Set{-9000.0f, -18020}, Set{10.25f, 0}, Set{10.75f, 2},
                        Set{kRastNaN, -32767}, Set{-9999.999f, -32767}, Set{-20000.0f, -32767}}) {
        SetRasterValueMm(r, 0, 0, s.mm);
        EXPECT_EQ(r.Row(0)[0], s.want) << s.mm;
    }
    r.header.dz = 0.01f;  // far below the range, still a set height
    SetRasterValueMm(r, 0, 0, -500.0f);
    EXPECT_EQ(r.Row(0)[0], -32766);
    r.header.dz = 0.5f;
    r.header.zmin = 0;
    r.header.zmax = 0;
    const f32 row[3] = {kRastNaN, 30000.0f, 9.0f};
    SetRasterRowMm(r, 0, row);
    EXPECT_EQ(test::LayerValues(r)[0], -32767);
    EXPECT_EQ(+r.header.zmax, 32767);
    EXPECT_EQ(+r.header.zmin, -2);
    SetRasterZmaxMm(r, 11.0f);
    EXPECT_EQ(+r.header.zmax, 2);
    EXPECT_FLOAT_EQ(RasterZmaxMm(r), 11.0f);
    // Range without unset points.
    RasterMinMax(r);
    EXPECT_EQ(+r.header.zmin, -2);  // -32767 and -32768 are left out
    EXPECT_EQ(+r.header.zmax, 32767);
    FillLayer(r, 40);
    r.Row(1)[1] = kReliefUnset;
    RasterMinMax(r);
    EXPECT_EQ(+r.header.zmin, 40);
    EXPECT_FLOAT_EQ(+r.header.zminMm, 20.0f);
    // Unset points: a height of 40000 units writes 32767.
    FillRasterUnset(r, 20000.0f);
    EXPECT_EQ(r.Row(1)[1], 32767);
    // SaveInt16Raster reversed writes the same file as a flipped layer.
    SaveInt16Raster(r, "S.QRL", true);
    WriteReliefRecord(r, "W.QRL", true);
    EXPECT_EQ(ReadAll(RunPath("S.QRL")), ReadAll(RunPath("W.QRL")));
    SaveRaster(r, "T.QRL", false);
    TReliefRaster back;
    LoadReliefRecord("T.QRL", back);
    EXPECT_EQ(test::LayerValues(back), test::LayerValues(r));
    // A missing file: 1102, nothing loaded.
    TReliefRaster none;
    LoadReliefRecord("NONE.QRL", none);
    EXPECT_EQ(ReliefIoState, kReliefIoMissing);
    EXPECT_EQ(none.rowTable, nullptr);
}

TEST_F(ReliefRasters, FloatRastersLoadSaveAndConvertToSixteenBit) {
    const f32 u = kFloatReliefUnset;
    WriteAll(RunPath("F.QRS"), FloatFileBytes(2, 3, -1.0f, 5.0f, {1.5f, u, 4.0f, -1.0f, 5.0f, 0.0f}));
    EXPECT_TRUE(IsFloatReliefFile("F.QRS"));
    TReliefRaster r;
    LoadRaster("F.QRS", r);
    ASSERT_TRUE(r.IsFloat());
    ASSERT_EQ(r.Rows(), 2);
    EXPECT_EQ(r.FloatRow(0)[2], 4.0f);
    EXPECT_EQ(GetRasterValueMm(r, 0, 1), -1.0f);
    f32 mm[3];
    GetRasterRowMm(r, 0, mm);
    EXPECT_EQ(mm[1], u);
    RasterMinMax(r);
    EXPECT_EQ(+r.header.zminMm, -1.0f);  // the unset point is left out
    EXPECT_EQ(+r.header.zmaxMm, 5.0f);
    // Gaps in a float raster are filled without rounding.
    r.FloatRow(1)[1] = u;
    FillRasterColumnGaps(r, 3);
    EXPECT_EQ(r.FloatRow(1)[1], u);  // nothing below it
    FillRasterRowGaps(r, 3);
    EXPECT_FLOAT_EQ(r.FloatRow(0)[1], 2.75f);
    EXPECT_FLOAT_EQ(r.FloatRow(1)[1], -0.5f);
    SaveRaster(r, "G.QRS", false);
    TReliefRaster checked;
    LoadFloatRasterChecked("G.QRS", checked);
    ASSERT_TRUE(checked.IsFloat());
    EXPECT_EQ(checked.FloatRow(0)[1], 2.75f);
    EXPECT_EQ(ReliefIoState, 0);

    // As 16 bits: 32766 steps over the mm range, z0 in the middle; heights
    // that are no number become unset (and are reported).
    WriteAll(RunPath("N.QRS"), FloatFileBytes(1, 4, -1.0f, 5.0f, {-1.0f, 5.0f, kRastNaN, u}));
    TReliefRaster i16r;
    LoadFloatFileAsInt16("N.QRS", i16r);
    ASSERT_EQ(i16r.Rows(), 1);
    EXPECT_FALSE(i16r.IsFloat());
    EXPECT_FLOAT_EQ(+i16r.header.dz, 6.0f / 32766.0f);
    EXPECT_EQ(+i16r.header.zmin, -16383);
    EXPECT_EQ(test::LayerValues(i16r), (std::vector<i16>{-16383, 16383, -32767, -32767}));
    EXPECT_EQ(ReliefIoState, kReliefIoHeightsUnset);

    // Too wide for a float grid: LoadRaster stops, nothing is allocated.
    ReliefIoState = 0;
    std::string wide = FloatFileBytes(1, 2, 0.0f, 1.0f, {0.0f, 1.0f});
    test::PutLe<u16>(wide, 4, 32769);
    WriteAll(RunPath("WIDE.QRS"), wide);
    TReliefRaster w;
    LoadRaster("WIDE.QRS", w);
    EXPECT_EQ(w.rowTable, nullptr);
    EXPECT_EQ(ReliefIoState, kReliefIoTooWide);
}

TEST_F(ReliefRasters, RasterWindowAndRowSelection) {
    TReliefHeader h{};
    h.rows = 10;
    h.columns = 20;
    h.dx = h.dy = 1.0f;
    h.x0 = 5.0f;
    h.y0 = 7.0f;
    TRasterWindow w;
    RasterWindow(h, TExtent2D{{1, 5.0f, 7.0f}, {5, 24.0f, 16.0f}}, w);  // the whole relief
    EXPECT_EQ(w.firstColumn, 0);
    EXPECT_EQ(w.lastColumn, 19);
    EXPECT_EQ(w.upperRow, 1);
    EXPECT_EQ(w.lowerRow, 9);
    RasterWindow(h, TExtent2D{{1, 9.4f, 10.0f}, {5, 12.6f, 12.0f}}, w);
    EXPECT_EQ(w.firstColumn, 4);
    EXPECT_EQ(w.lastColumn, 8);
    EXPECT_EQ(w.upperRow, 5);
    EXPECT_EQ(w.lowerRow, 7);
    h.rows = 0;
    RasterWindow(h, TExtent2D{{1, 9.4f, 10.0f}, {5, 12.6f, 12.0f}}, w);
    EXPECT_EQ(w.lastColumn, 0);
    TReliefRaster r;
    ASSERT_TRUE(test::MakeLayer(r, 4, 2, std::vector<i16>(8, 0)));
    EXPECT_EQ(SelectRasterRow(r, 9), r.Row(3));
    EXPECT_EQ(ReliefRowBuffer, r.Row(3));
    EXPECT_EQ(SelectRasterRowAtY(r, -3.0), r.Row(0));
    EXPECT_EQ(SelectRasterRowAtY(r, 2.2), r.Row(2));
    FillRaster(r, 7.6f);
    EXPECT_EQ(test::LayerValues(r), std::vector<i16>(8, 8));
}

TEST_F(ReliefRasters, SquareMarkIsTwoPixelsWide) {
    static std::vector<std::array<i32, 4>> frames;
    frames.clear();
    ReliefViewServices.viewTransform = [](TReliefViewTransform& t) { t = TReliefViewTransform{}; };
    ReliefViewServices.frameRect = [](i32 a, i32 b, i32 c, i32 d) { frames.push_back({a, b, c, d}); };
    const i32 sx = WorldToScreenX(3.0), sy = WorldToScreenY(4.0);
    ReliefSquareMark(3, 3.0, 4.0);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], (std::array<i32, 4>{sx - 3, sy - 3, sx + 3, sy + 3}));
    EXPECT_EQ(frames[1], (std::array<i32, 4>{sx - 2, sy - 2, sx + 2, sy + 2}));
    ReliefSquareMark(0, 3.0, 4.0);
    EXPECT_EQ(frames.size(), 3u);
    ReliefIoState = 1011;
    EXPECT_EQ(ReliefIoStateValue(), 1011);
}

}  // namespace
}  // namespace quor
