// The bit canvas: its layout and size policies, thin lines against the
// exact supercover of each segment, lines that leave and re-enter the
// rectangle, fat pixels at the last column, discs against pi r^2, wide
// lines, clearing with columns out of range, and refused files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "commands/BitCanvas.h"
#include "commands/TracedCorners.h"
#include "support/Fixture.h"

namespace quor {
namespace {

TBitCanvas CanvasOver(f32 w, f32 h, f32 pixel, u8 policy = kCanvasRefuseLarge) {
    TBitCanvas c;
    c.minX = 0;
    c.minY = 0;
    c.maxX = w;
    c.maxY = h;
    c.pixelSizeX = c.pixelSizeY = pixel;
    c.sizePolicy = policy;
    InitBitCanvas(c);
    return c;
}

class BitCanvasFiles : public test::RunDirTest {
protected:
    void Write(const std::string& name, const std::vector<TVectorRecord>& recs) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
    }
};

i64 SetPixels(const TBitCanvas& c) {
    i64 n = 0;
    for (i32 r = 0; r < c.rows; ++r)
        for (i32 col = 0; col < c.width; ++col) n += CanvasPixel(c, col, r);
    return n;
}

TEST(BitCanvas, LayoutAndSizePolicies) {
    TBitCanvas small = CanvasOver(10, 10, 0.5f);
    EXPECT_EQ(small.status, kCanvasReady);
    EXPECT_EQ(small.width, 24);
    EXPECT_EQ(small.bytesPerRow, 3);
    EXPECT_EQ(small.rows, 23);
    EXPECT_EQ(small.blockCount, 1);
    EXPECT_EQ(small.blocksAllocated, 1);
    EXPECT_EQ(SetPixels(small), 0);
    // 8 bytes a row, 6144 rows a block: 500 blocks need 3,072,000 rows.
    TBitCanvas many = CanvasOver(0.5f, 3072000.0f * 0.01f, 0.01f);
    EXPECT_EQ(many.status, kCanvasTooLarge);
    EXPECT_EQ(many.blocksAllocated, 0);
    EXPECT_TRUE(many.blocks.empty());
    // Shrinking: coarser pixels until it fits, inside both limits.
    TBitCanvas shrunk = CanvasOver(2000, 3000, 0.01f, kCanvasShrinkToFit);
    ASSERT_EQ(shrunk.status, kCanvasReady);
    EXPECT_GT(shrunk.pixelSizeX, 0.01f);
    EXPECT_LT(i64(shrunk.blockCount) * shrunk.blockSize, kCanvasBytesMax);
    EXPECT_LT(shrunk.blockCount, kCanvasBlocksMax);
    // Empty rectangles and pixel sizes that are no size.
    EXPECT_EQ(CanvasOver(0, 10, 0.5f).status, kCanvasEmpty);
    EXPECT_EQ(CanvasOver(10, 10, 0.0f).status, kCanvasEmpty);
    EXPECT_EQ(CanvasOver(10, 10, std::numeric_limits<f32>::quiet_NaN()).status, kCanvasEmpty);
}

// Pixel-space distance from (col, row) to the segment between pixel points.
double PixelDistance(double c, double r, double c0, double r0, double c1, double r1) {
    const double dx = c1 - c0, dy = r1 - r0, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((c - c0) * dx + (r - r0) * dy) / l2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(c - (c0 + t * dx), r - (r0 + t * dy));
}

TEST(BitCanvas, ThinLinesLieOnTheSupercoverOfTheirSegments) {
    std::mt19937 rng(85);
    std::uniform_real_distribution<double> at(0.0, 20.0);
    for (int k = 0; k < 200; ++k) {
        TBitCanvas c = CanvasOver(20, 20, 0.1f);
        const double x0 = at(rng), y0 = at(rng), x1 = at(rng), y1 = at(rng);
        CanvasMoveTo(c, f32(x0), f32(y0));
        CanvasLineTo(c, f32(x1), f32(y1));
        i32 c0, r0, c1, r1;
        CanvasPixelOf(c, f32(x0), f32(y0), c0, r0);
        CanvasPixelOf(c, f32(x1), f32(y1), c1, r1);
        const i64 steps = std::max(std::abs(c1 - c0), std::abs(r1 - r0));
        // One pixel per step of the longer axis, the start pixel left out.
        EXPECT_EQ(SetPixels(c), steps);
        for (i32 r = 0; r < c.rows; ++r)
            for (i32 col = 0; col < c.width; ++col)
                if (CanvasPixel(c, col, r)) {
                    EXPECT_LE(PixelDistance(col, r, c0, r0, c1, r1), 1.0) << col << " " << r;
                }
        if (steps > 0) {
            EXPECT_TRUE(CanvasPixel(c, c1, r1));
        }
    }
}

TEST(BitCanvas, LinesLeavingTheRectangleDrawOnlyTheirVisibleParts) {
    TBitCanvas c = CanvasOver(10, 10, 0.1f);
    CanvasMoveTo(c, 2, 5);
    CanvasLineTo(c, 20, 5);  // leaves at x = 10
    CanvasLineTo(c, 20, 8);  // wholly outside
    CanvasLineTo(c, 2, 8);   // comes back in at (10, 8)
    i32 col, r5, r8, c2;
    CanvasPixelOf(c, 10, 5, col, r5);
    CanvasPixelOf(c, 10, 8, col, r8);
    CanvasPixelOf(c, 2, 5, c2, r5);
    EXPECT_TRUE(CanvasPixel(c, col, r5));
    EXPECT_TRUE(CanvasPixel(c, col - 1, r8));
    // No pixel line joins the exit to the re-entry along the edge.
    for (i32 r = r8 + 1; r < r5; ++r) EXPECT_FALSE(CanvasPixel(c, col, r)) << r;
    EXPECT_EQ(SetPixels(c), 2 * (col - c2));
}

TEST_F(BitCanvasFiles, FatPixelsKeepToTheirRow) {
    // A fat pixel at the last column: the pixel below, none in the next
    // row's first column.
    TBitCanvas c = CanvasOver(10, 10, 0.5f);
    c.fatPixels = 1;
    CanvasSetPixel(c, c.width - 1, 5);
    EXPECT_TRUE(CanvasPixel(c, c.width - 1, 5));
    EXPECT_TRUE(CanvasPixel(c, c.width - 1, 6));
    EXPECT_FALSE(CanvasPixel(c, 0, 6));
    EXPECT_FALSE(CanvasPixel(c, 0, 7));
    EXPECT_EQ(SetPixels(c), 2);
    // The last row has no row below it.
    CanvasSetPixel(c, 3, c.rows - 1);
    EXPECT_EQ(SetPixels(c), 4);
    // Away from the edge every pixel is a 2 x 2 block.
    TBitCanvas mid = CanvasOver(10, 10, 0.5f);
    Write("FAT.TMP", {MakeRecord(11, 2, 5), MakeRecord(10, 6, 5)});
    ASSERT_EQ(RasteriseVectorFile(mid, "FAT.TMP", false, 0.1f), 0);
    EXPECT_EQ(SetPixels(mid), 2 * 9);  // 8 steps: two rows of 9 pixels
}

TEST(BitCanvas, DiscsAndWideLinesCoverTheirArea) {
    for (i32 radius : {1, 2, 3, 5, 20, 100}) {
        TBitCanvas c = CanvasOver(100, 100, 0.25f);
        c.widePenColumn = 200;
        c.widePenRow = 200;
        CanvasDisc(c, radius);
        // The polygon lies inside the circle (24 corners at most); the
        // spans reach one column past their first crossing.
        const double pi = std::numbers::pi;
        const double low = radius == 1 ? 9.0 : 0.985 * pi * radius * radius;
        const double high = radius == 1 ? 9.0 : pi * (radius + 1) * (radius + 1);
        EXPECT_GE(double(SetPixels(c)), low) << radius;
        EXPECT_LE(double(SetPixels(c)), high) << radius;
        EXPECT_TRUE(CanvasPixel(c, 200, 200));
        EXPECT_FALSE(CanvasPixel(c, 200 + radius + 2, 200));
    }
    // A wide horizontal line: a band of 2 h + 1 rows with round ends.
    TBitCanvas c = CanvasOver(100, 100, 0.25f);
    CanvasMoveToWide(c, 20, 50, 2.5f);  // h = 10 pixels
    CanvasWideLineTo(c, 70, 50, 2.5f);
    const double band = 200.0 * 21, caps = std::numbers::pi * 100;
    EXPECT_NEAR(double(SetPixels(c)), band + caps, 0.04 * (band + caps));
    i32 col, row;
    CanvasPixelOf(c, 45, 50, col, row);
    EXPECT_TRUE(CanvasPixel(c, col, row - 10));
    EXPECT_TRUE(CanvasPixel(c, col, row + 10));
    EXPECT_FALSE(CanvasPixel(c, col, row - 12));
}

TEST(BitCanvas, ClearingKeepsColumnsOutsideAndClampsItsRange) {
    struct TCase {
        i32 a, endColumn;
        i32 firstCleared, endCleared;
    };
    const TCase cases[] = {{3, 13, 3, 13}, {-5, 4, 0, 4}, {20, 999, 20, 24}, {9, 9, 9, 9}, {-9, 999, 0, 24}};
    for (const TCase& t : cases) {
        TBitCanvas c = CanvasOver(10, 10, 0.5f);
        for (i32 r = 0; r < c.rows; ++r) {
            c.widePenColumn = 0;
            for (i32 col = 0; col < c.width; ++col) CanvasSetPixel(c, col, r);
        }
        CanvasClearRect(c, t.a, 2, 30, t.endColumn);
        for (i32 r = 0; r < c.rows; ++r)
            for (i32 col = 0; col < c.width; ++col) {
                const bool cleared = r >= 2 && col >= t.firstCleared && col < t.endCleared;
                EXPECT_EQ(CanvasPixel(c, col, r), !cleared) << t.a << " " << col << " " << r;
            }
    }
}

TEST_F(BitCanvasFiles, FilesWithNoNumbersOrOverlongContoursAreRefused) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    std::vector<TVectorRecord> longOne = {MakeRecord(11, 1, 1)};
    for (int k = 0; k < kTracedPointsMax; ++k) longOne.push_back(MakeRecord(10, 1 + (k % 2), 1));
    const std::vector<std::vector<TVectorRecord>> files = {
        {MakeRecord(11, 1, 1), MakeRecord(10, nan, 2)}, {MakeRecord(11, 1, 1), MakeRecord(12, 2, INFINITY)}, longOne};
    for (const auto& f : files) {
        TBitCanvas c = CanvasOver(10, 10, 0.5f);
        Write("BAD.TMP", f);
        EXPECT_EQ(RasteriseVectorFile(c, "BAD.TMP", false, 0.0f), kTracedTooLarge);
        EXPECT_EQ(SetPixels(c), 0);
    }
}

}  // namespace
}  // namespace quor
