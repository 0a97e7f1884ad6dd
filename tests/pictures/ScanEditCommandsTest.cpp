// The scan raster's hand tools on Scan0.TMP: a rectangle set or cleared bit
// for bit, the crop to whole bytes with its white rows (and a cut raster
// that leaves everything as it was), the raster inverted twice, the
// polygon's spans on the grid lines, and record 8 read back within range.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/ScanTestSupport.h"
#include "pictures/scan/ScanEditCommands.h"
#include "pictures/scan/ScanPictures.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

class ScanEditCommands : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ScanDpi = 300;
        CamError = 0;
    }
    std::string Place(i32 width, i32 height, bool (*black)(i32, i32)) {
        const std::string bits = ScanBits(width, height, black);
        WriteAll(RunPath("Scan0.TMP"), bits);
        ScanWidth = width;
        ScanHeight = height;
        return bits;
    }
    std::string Raster() { return ReadAll(RunPath("Scan0.TMP")); }
};

bool Checker(i32 x, i32 y) { return (x * 7 + y * 3) % 5 < 2; }

TEST_F(ScanEditCommands, RectangleSetsAndClearsExactlyItsPixels) {
    for (const u8 mode : {kScanBoxSet, kScanBoxClear}) {
        SCOPED_TRACE(int(mode));
        const std::string before = Place(24, 8, Checker);
        FillScanPixels(3, 2, 13, 5, mode);  // columns 3..12, rows 2..4
        const std::string after = Raster();
        ASSERT_EQ(after.size(), before.size());
        for (i32 y = 0; y < 8; ++y)
            for (i32 x = 0; x < 24; ++x) {
                const bool inside = x >= 3 && x <= 12 && y >= 2 && y <= 4;
                const bool want = inside ? mode == kScanBoxSet : ScanBit(before, 24, x, y);
                EXPECT_EQ(ScanBit(after, 24, x, y), want) << x << "," << y;
            }
    }
}

TEST_F(ScanEditCommands, CropKeepsWholeBytesAndPadsRowsToSixteen) {
    const std::string before = Place(32, 40, Checker);
    ASSERT_TRUE(CropScanToPixels(3, 5, 13, 25));  // columns 3..12, 20 rows
    EXPECT_EQ(ScanWidth, 16);
    EXPECT_EQ(ScanHeight, 32);
    const std::string after = Raster();
    ASSERT_EQ(after.size(), std::size_t(2 * 32));
    for (i32 y = 0; y < 32; ++y)
        for (i32 x = 0; x < 16; ++x)
            EXPECT_EQ(ScanBit(after, 16, x, y), y < 20 && ScanBit(before, 32, x, y + 5)) << x << "," << y;
    // Record 8 holds the new size.
    const TScanSettings s = ReadScanSettings();
    EXPECT_EQ(i32(s.Width), 16);
    EXPECT_EQ(i32(s.Height), 32);
    EXPECT_FALSE(std::filesystem::exists(RunPath("Scan1.TMP")));
}

TEST_F(ScanEditCommands, CropOfACutRasterLeavesItAsItWas) {
    // The file holds 10 of its 20 rows: the crop over rows 4..15 cannot read
    // them all.
    const std::string whole = ScanBits(32, 20, Checker);
    const std::string cut = whole.substr(0, 4 * 10);
    WriteAll(RunPath("Scan0.TMP"), cut);
    ScanWidth = 32;
    ScanHeight = 20;
    PutScanSettings();
    EXPECT_FALSE(CropScanToPixels(0, 4, 32, 16));
    EXPECT_EQ(Raster(), cut);
    EXPECT_EQ(ScanWidth, 32);
    EXPECT_EQ(ScanHeight, 20);
    EXPECT_EQ(i32(ReadScanSettings().Height), 20);
    EXPECT_FALSE(std::filesystem::exists(RunPath("Scan1.TMP")));
}

TEST_F(ScanEditCommands, InvertingTwiceGivesTheRasterBack) {
    const std::string before = Place(40, 9, Checker);
    InvertScanBitmap();
    const std::string once = Raster();
    for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(u8(once[k]), u8(~u8(before[k])));
    InvertScanBitmap();
    EXPECT_EQ(Raster(), before);
}

TEST_F(ScanEditCommands, PolygonSpansFollowTheEvenOddRule) {
    ScanWidth = 32;
    ScanHeight = 16;
    // A square from (4, 2) to (12, 10) and a triangle; rows count from the
    // top on the lines between pixel rows.
    TScanPolygon square;
    square.columns = {4, 12, 12, 4, 4};
    square.rows = {2, 2, 10, 10, 2};
    TScanPolygon triangle;
    triangle.columns = {0, 20, 0, 0};
    triangle.rows = {0, 0, 10, 0};
    struct Case {
        const TScanPolygon* poly;
        i32 row;
        std::vector<std::pair<i32, i32>> spans;
    };
    const Case cases[] = {
        // The horizontal edges add no crossing; the scan line lies 0.2 below
        // the row line, so row 2 (on the top edge) is inside, row 10 not.
        {&square, 2, {{4, 12}}},
        {&square, 9, {{4, 12}}},
        {&square, 10, {}},
        {&square, 1, {}},
        // The slanted edge: column 20 - 2 x 5.2 = 9.6 rounds to 10.
        {&triangle, 5, {{0, 10}}},
        {&triangle, 0, {{0, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        std::vector<u8> bits(4, 0);
        const auto spans = FillPolygonRow(*c.poly, c.row, kScanPolySet, bits.data(), 32);
        EXPECT_EQ(spans, c.spans);
        for (i32 x = 0; x < 32; ++x) {
            bool in = false;
            for (const auto& [a, b] : c.spans) in = in || (x >= a && x <= b);
            EXPECT_EQ((bits[std::size_t(x / 8)] & (0x80 >> (x % 8))) != 0, in) << x;
        }
    }
    // Invert twice and clear: the row as it was, then white.
    std::vector<u8> row = {0xF0, 0x0F, 0xAA, 0x55};
    const std::vector<u8> original = row;
    FillPolygonRow(square, 5, kScanPolyInvert, row.data(), 32);
    EXPECT_NE(row, original);
    FillPolygonRow(square, 5, kScanPolyInvert, row.data(), 32);
    EXPECT_EQ(row, original);
    FillPolygonRow(square, 5, kScanPolyClear, row.data(), 32);
    for (i32 x = 4; x <= 12; ++x) EXPECT_EQ(row[std::size_t(x / 8)] & (0x80 >> (x % 8)), 0) << x;
}

TEST_F(ScanEditCommands, SettingsRecordIsReadWithinRange) {
    struct Case {
        i32 dpi, length, corner, accuracy;
        i32 wantDpi, wantLength, wantCorner, wantAccuracy;
    };
    const Case cases[] = {
        {0, 0, 11, -3, 50, 1, 10, 1},
        {600, 6, 6, 6, 600, 6, 6, 6},
        {100000, 99, 1, 10, 9600, 10, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        TScanSettings s;
        s.Dpi = c.dpi;
        s.SmoothLength = c.length;
        s.CornerLevel = c.corner;
        s.Accuracy = c.accuracy;
        WriteParamRecord(kScanSettingsRecord, &s, i32(sizeof s));
        const TScanSettings r = ReadScanSettings();
        // (Copies: the record is packed.)
        EXPECT_EQ(i32(r.Dpi), c.wantDpi);
        EXPECT_EQ(i32(r.SmoothLength), c.wantLength);
        EXPECT_EQ(i32(r.CornerLevel), c.wantCorner);
        EXPECT_EQ(i32(r.Accuracy), c.wantAccuracy);
    }
}

}  // namespace
}  // namespace quor::test
