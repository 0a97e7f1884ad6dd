// The scan raster: 1-bit TIFF pictures written by PIL (through libtiff) and
// byte by byte (both byte orders, strips out of order with gaps) read into
// Scan0.TMP and compared with PIL's decoding; refused and damaged pictures;
// the PCX writer read back by PIL; the zoom steps and the rows on screen;
// and mutated TIFFs that must give a result code and no crash.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/ScanFixtures.h"
#include "drawing/ScanRaster.h"
#include "drawing/ScanViewCommands.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/Backend.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"

namespace quor::test {
namespace {

constexpr i32 kScanFixtureWidth = 1001, kScanFixtureRows = 37;

class ScanRaster : public HeadlessTest {
protected:
    ScanRaster() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        LoadTestPalette();
        PlaceView(kView640);
        ScanDpi = 300;
    }
    // A scan of width x height pixels whose pixel (x, y) is black when
    // black(x, y), written as Scan0.TMP with its size set.
    template <class F>
    std::string MakeScan(i32 width, i32 height, F black) {
        std::string bytes(std::size_t(width / 8) * std::size_t(height), '\0');
        for (i32 y = 0; y < height; ++y)
            for (i32 x = 0; x < width; ++x)
                if (black(x, y)) bytes[std::size_t(y * (width / 8) + x / 8)] |= char(0x80 >> (x % 8));
        WriteAll(RunPath("Scan0.TMP"), bytes);
        ScanWidth = width;
        ScanHeight = height;
        return bytes;
    }
};

TEST_F(ScanRaster, TiffPicturesReadAsPilDecodesThem) {
    // Width 1001: 126 bytes a row, the last 7 bits cleared, ScanWidth 1008.
    for (const char* name : {"ii_raw", "ii_packbits", "ii_mh", "ii_g3", "ii_g4", "ii_lzw", "ii_gaps_pm0", "mm_gaps_pm0",
                             "ii_gaps_pm1", "mm_gaps_pm1", "ii_packbits_pm0", "mm_packbits_pm0"}) {
        SCOPED_TRACE(name);
        i16 result = 99;
        const i32 width = ReadTiffToScan(ScanFixtureDir() + name + ".tif", false, result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(width, 1008);
        EXPECT_EQ(ScanWidth, 1008);
        EXPECT_EQ(ScanHeight, kScanFixtureRows);
        const std::string got = ReadAll(RunPath("Scan0.TMP"));
        const std::string want = ReadAll(ScanFixtureDir() + name + ".bits");
        ASSERT_EQ(got.size(), std::size_t(126 * kScanFixtureRows));
        EXPECT_TRUE(got == want);
        for (i32 r = 0; r < kScanFixtureRows; ++r) EXPECT_EQ(u8(got[std::size_t(126 * r + 125)]) & 0x7F, 0) << r;
    }
    // The big-endian twin reads the same as the little-endian one, and
    // white-is-zero the same as its inverted black-is-zero twin.
    EXPECT_EQ(ReadAll(ScanFixtureDir() + "mm_gaps_pm0.bits"), ReadAll(ScanFixtureDir() + "ii_gaps_pm1.bits"));
    // The settings were stored for the next start.
    LoadScanSettings();
    EXPECT_EQ(ScanWidth, 1008);
    EXPECT_EQ(ScanHeight, kScanFixtureRows);
}

TEST_F(ScanRaster, RefusedAndDamagedTiffsGetTheirResultAndKeepOrStopTheScan) {
    const std::string keep = MakeScan(16, 8, [](i32 x, i32 y) { return x == y; });
    struct Case {
        const char* name;
        i16 result;
    } refused[] = {{"grey8", -1},      {"wide", kTiffTooLarge}, {"high", kTiffTooLarge},
                   {"zero_width", -1}, {"no_tiff", -1},         {"missing", -1}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        i16 result = 99;
        EXPECT_EQ(ReadTiffToScan(ScanFixtureDir() + c.name + ".tif", false, result), 16);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ScanHeight, 8);
        EXPECT_TRUE(ReadAll(RunPath("Scan0.TMP")) == keep);
    }
    // Garbled CCITT data: the code-word result, and the rows before it kept.
    i16 result = 99;
    ReadTiffToScan(ScanFixtureDir() + "g4_garbled.tif", false, result);
    EXPECT_EQ(result, 11);
    EXPECT_GT(ScanHeight, 0);
    EXPECT_LT(ScanHeight, kScanFixtureRows);
    EXPECT_EQ(ReadAll(RunPath("Scan0.TMP")).size(), std::size_t(126 * ScanHeight));
    const std::string want = ReadAll(ScanFixtureDir() + "ii_g4.bits");
    EXPECT_TRUE(ReadAll(RunPath("Scan0.TMP")) == want.substr(0, std::size_t(126 * ScanHeight)));
}

TEST_F(ScanRaster, MutatedTiffsGiveAResultAndNoCrash) {
    // Seeds of every kind read here; bit flips, cuts, huge counts and
    // offsets. QUOR_FUZZ_CASES sets the number of cases for long runs.
    int cases = 300;
    if (const char* env = std::getenv("QUOR_FUZZ_CASES")) cases = std::max(1, std::atoi(env));
    std::vector<std::string> seeds;
    for (const char* name : {"ii_raw", "mm_gaps_pm0", "ii_packbits", "mm_packbits_pm0", "ii_mh", "ii_g3", "ii_g4"})
        seeds.push_back(ReadAll(ScanFixtureDir() + name + ".tif"));
    std::mt19937 rng(913);
    const std::string path = RunPath("fuzz.tif");
    // Read without a window: each row's Esc poll would otherwise run the
    // headless clock into its watchdog on long runs.
    SetActiveBackend(nullptr);
    for (int c = 0; c < cases; ++c) {
        std::string s = seeds[std::size_t(c) % seeds.size()];
        const int kind = int(rng() % 4);
        if (kind == 0) {
            for (int k = 0, n = 1 + int(rng() % 8); k < n; ++k) s[rng() % s.size()] ^= char(1 << (rng() % 8));
        } else if (kind == 1) {
            s.resize(rng() % s.size());
        } else {
            // A huge value over a 2- or 4-byte field, near the directory
            // (the file's end) or anywhere.
            const std::size_t at = kind == 2 ? s.size() - 1 - rng() % std::min<std::size_t>(s.size() - 1, 200)
                                             : rng() % s.size();
            const char big[4] = {'\xFF', '\xFF', char(rng() % 256), '\x7F'};
            for (std::size_t k = 0; k < 4 && at + k < s.size(); ++k) s[at + k] = big[k];
        }
        WriteAll(path, s);
        i16 result = 99;
        ReadTiffToScan(path, c % 2 == 1, result);
        EXPECT_TRUE(result == 0 || result == -1 || result == 3 || result == 4 || result == 5 || result == 11 ||
                    result == 13)
            << "case " << c << " result " << result;
        EXPECT_LE(ScanHeight, 65535);
    }
    SetActiveBackend(&Backend());
}

TEST_F(ScanRaster, ScanDataNeedsMoreThanFourPixelsEachWayAndAFile) {
    struct Case {
        i32 width, height;
        std::size_t bytes;
        bool present;
    } cases[] = {{4, 100, 100, false}, {8, 4, 4, false}, {8, 5, 5, true}, {40000, 8, 3, false}, {40000, 8, 4, true}};
    for (const Case& c : cases) {
        WriteAll(RunPath("Scan0.TMP"), std::string(c.bytes, '\0'));
        ScanWidth = c.width;
        ScanHeight = c.height;
        EXPECT_EQ(ScanDataPresent(), c.present) << c.width << " x " << c.height << ", " << c.bytes << " bytes";
    }
}

TEST_F(ScanRaster, SettingsComeFromRecordEightAndAZeroWidthErasesTheScan) {
    u8 r[14] = {};
    const i32 width = 40000, height = 9, dpi = 600;
    std::memcpy(r, &width, 4);
    std::memcpy(r + 4, &height, 4);
    std::memcpy(r + 8, &dpi, 4);
    r[12] = 3;
    r[13] = 7;
    WriteParamRecord(8, r, 14);
    WriteAll(RunPath("Scan0.TMP"), "data");
    LoadScanSettings();
    EXPECT_EQ(ScanWidth, 40000);  // beyond 16 bits
    EXPECT_EQ(ScanHeight, 9);
    EXPECT_EQ(ScanDpi, 600);
    EXPECT_EQ(ScanQuality, 3);
    EXPECT_EQ(ScanMethod, 7);
    EXPECT_FLOAT_EQ(ScanMmPerPixel(), f32(std::round(25.4 / 600 * 16384) / 16384));
    EXPECT_TRUE(Exists(RunPath("Scan0.TMP")));
    std::memset(r, 0, 8);
    WriteParamRecord(8, r, 14);
    LoadScanSettings();
    EXPECT_FALSE(Exists(RunPath("Scan0.TMP")));
}

TEST_F(ScanRaster, ZoomStepsAreWholeFactors) {
    struct Case {
        f64 s;
        i32 n;
        bool reduces;
        const char* text;
    } cases[] = {{7.2, 6, false, "6"},  {6.6, 6, false, "6"},     {1.0, 1, false, "1"},  {8.6, 8, false, "8"},
                 {20, 8, false, "8"},   {0.3, 4, true, "1/4"},    {0.5, 3, true, "1/3"}, {0.005, 141, true, "1/141"},
                 {0.0071425, 141, true, "1/141"}, {0.99, 2, true, "1/2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        i32 n = 0;
        bool reduces = false;
        ScanZoomStep(c.s, n, reduces);
        EXPECT_EQ(n, c.n);
        EXPECT_EQ(reduces, c.reduces);
        EXPECT_EQ(SetScanZoom(c.s), c.text);
        EXPECT_FLOAT_EQ(ViewScaleX, (c.reduces ? 1.0f / f32(c.n) : f32(c.n)) / ScanMmPerPixel());
    }
}

TEST_F(ScanRaster, RowExpansionRepeatsOrSkipsPixelsFromAnyStart) {
    // Against the plain rule: screen pixel k shows scan pixel first + k / n
    // (magnifying) or first + k n (reducing), up to the row's end.
    std::vector<u8> row(13);
    for (std::size_t k = 0; k < row.size(); ++k) row[k] = u8(k * 53 + 0x35);
    const i32 pixels = 101;
    struct Case {
        i32 first, n;
        bool reduces;
        i32 count;
    } cases[] = {{0, 1, false, 200}, {3, 1, false, 50}, {8, 1, false, 7}, {0, 4, false, 90}, {5, 3, false, 400},
                 {0, 2, true, 80},   {7, 26, true, 10}, {100, 1, false, 5}, {101, 1, false, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.n << " " << c.reduces << " " << c.count);
        std::vector<u8> out(std::size_t(c.count), 0);
        const i32 got = ExpandScanRow(row.data(), pixels, c.first, c.n, c.reduces, out.data(), c.count);
        i32 want = 0;
        for (i32 k = 0; k < c.count; ++k) {
            const i32 px = c.reduces ? c.first + k * c.n : c.first + k / c.n;
            if (px >= pixels) break;
            const bool black = row[std::size_t(px / 8)] & (0x80 >> (px % 8));
            ASSERT_EQ(out[std::size_t(k)], black ? kScanBlackPixel : kScanWhitePixel) << k;
            ++want;
        }
        EXPECT_EQ(got, want);
    }
}

TEST_F(ScanRaster, PcxFilesReadBackByPilEqualTheScan) {
    for (i32 width : {8, 1000, 1008}) {
        SCOPED_TRACE(width);
        const std::string scan =
            MakeScan(width, 13, [](i32 x, i32 y) { return (x / 5 + y) % 3 == 0 || (y == 4 && x > 100); });
        ASSERT_TRUE(ScanToPcxFile(RunPath("out.pcx"), width, 13));
        const PilScan pil = PilReadsScan(RunPath("out.pcx"));
        EXPECT_EQ(pil.width, width);
        EXPECT_EQ(pil.height, 13);
        EXPECT_TRUE(pil.bits == scan);
    }
    // A row of 64 white bytes: a run of 63 and one more byte, coded because
    // its inverted value is 0xC0 or above.
    MakeScan(512, 1, [](i32, i32) { return false; });
    ASSERT_TRUE(ScanToPcxFile(RunPath("white.pcx"), 512, 1));
    const std::string pcx = ReadAll(RunPath("white.pcx"));
    EXPECT_EQ(pcx.substr(128), std::string("\xFF\xFF\xC1\xFF", 4));
    EXPECT_EQ(pcx.substr(0, 4), std::string("\x0A\x05\x01\x01", 4));
    EXPECT_EQ(u8(pcx[66]), 64);
    EXPECT_EQ(u8(pcx[65]), 1);
    EXPECT_EQ(pcx.substr(16, 8), std::string("\0\0\0\xFF\xFF\xFF\xFF\xFF", 8));
}

TEST_F(ScanRaster, FullScanAndZoomShowTheRowsAtWholeSteps) {
    // 64 x 48 pixels, the left half black: fitted at 4 screen pixels per scan
    // pixel (the cap), from the view's lower left corner.
    MakeScan(64, 48, [](i32 x, i32) { return x < 32; });
    ShowFullScan();
    EXPECT_EQ(ScanZoomFactor, 4);
    EXPECT_FALSE(ScanZoomReduces);
    const u32 black = TestPaletteColour(8), white = TestPaletteColour(15);
    EXPECT_EQ(Pixel(ViewLeft, ViewBottom), black);
    EXPECT_EQ(Pixel(ViewLeft + 127, ViewBottom - 191), black);
    EXPECT_EQ(Pixel(ViewLeft + 128, ViewBottom - 191), white);
    EXPECT_EQ(Pixel(ViewLeft + 255, ViewBottom), white);
    EXPECT_NE(Pixel(ViewLeft + 256, ViewBottom), white);  // right of the scan
    EXPECT_NE(Pixel(ViewLeft, ViewBottom - 192), black);  // above it
    TExtent2D e{};
    ScanExtent(e);
    const f32 farX = e.max.x, farY = e.max.y;
    EXPECT_FLOAT_EQ(farX, 64 * ScanMmPerPixel());
    EXPECT_FLOAT_EQ(farY, 48 * ScanMmPerPixel());
    EXPECT_EQ(e.min.kind, 10);
    // Zoomed out to three times the window around its centre: 1:1 (the
    // window moved right to the scan's left edge), then reduced.
    ZoomScan(0);
    EXPECT_EQ(ScanZoomFactor, 1);
    EXPECT_FALSE(ScanZoomReduces);
    EXPECT_EQ(Pixel(ViewLeft + 31, ViewBottom), black);
    EXPECT_EQ(Pixel(ViewLeft + 32, ViewBottom), white);
    ZoomScan(0);
    ASSERT_TRUE(ScanZoomReduces);
    const i32 n = ScanZoomFactor;
    EXPECT_TRUE(n == 3 || n == 4) << n;
    EXPECT_EQ(Pixel(ViewLeft + 32 / n - 1, ViewBottom), black);
    EXPECT_EQ(Pixel(ViewLeft + (32 + n - 1) / n, ViewBottom), white);
    // The redraw keeps the step.
    RedrawScan();
    EXPECT_EQ(ScanZoomFactor, n);
    EXPECT_TRUE(ScanZoomReduces);
    // No scan: the view is cleared and nothing is fitted.
    ScanHeight = 4;
    ShowFullScan();
    EXPECT_NE(Pixel(ViewLeft, ViewBottom), black);
    TExtent2D none{};
    ScanExtent(none);
    const f32 noneX = none.max.x;
    EXPECT_EQ(noneX, 0);
}

}  // namespace
}  // namespace quor::test
