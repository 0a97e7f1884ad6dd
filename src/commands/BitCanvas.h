// A one-bit raster in memory over a rectangle of the drawing, onto which
// the contours of a vector file are drawn as thin lines or as lines of a
// width with round ends. Rows are packed 8 pixels a byte (the leftmost
// pixel in the high bit), row 0 at the top, and kept in blocks of whole
// rows so that no single allocation gets large.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr i32 kCanvasBlockBytes = 49152;   // one block at most
constexpr i32 kCanvasBytesMax = 16777215;  // the whole canvas below this
constexpr i32 kCanvasBlocksMax = 500;
constexpr i32 kCanvasDiscMax = 1000;       // disc radius in pixels at most

// Status values.
constexpr i16 kCanvasReady = 0, kCanvasEmpty = 1, kCanvasTooLarge = 2, kCanvasNoMemory = 3;
// Size policies.
constexpr u8 kCanvasShrinkToFit = 1, kCanvasRefuseLarge = 3;

struct TBitCanvas {
    f32 minX = 0, minY = 0, maxX = 0, maxY = 0;          // world rectangle (mm)
    f32 pixelSizeX = 0, pixelSizeY = 0;                  // mm per pixel
    f32 pixelsPerMmX = 0, pixelsPerMmY = 0;
    i32 width = 0, bytesPerRow = 0, rows = 0;            // width a multiple of 8
    i16 rowsPerBlock = 0;
    i32 blockSize = 0, blockCount = 0, blocksAllocated = 0, totalBytes = 0;
    std::vector<std::unique_ptr<u8[]>> blocks;
    i16 status = 0;
    u8 sizePolicy = 0;
    f32 penX = 0, penY = 0;                              // pen point (mm)
    i32 penColumn = 0, penRow = 0;                       // wider than 16 bits: rows may hold 393216 pixels
    i32 penOffset = 0;
    u8 penMask = 0;
    u8 movePending = 0;
    u8 fatPixels = 0;                                    // every pixel set as a 2 x 2 block
    f32 penWidth = 0;
    i16 startHalfWidth = 0, endHalfWidth = 0;
    i32 widePenColumn = 0, widePenRow = 0;
};

// Lays the canvas out from its rectangle, pixel sizes and policy and
// allocates it; the status tells the outcome. Policy 1 makes the pixels
// coarser until the canvas fits.
void InitBitCanvas(TBitCanvas& c);
void FreeBitCanvas(TBitCanvas& c);

void CanvasMoveTo(TBitCanvas& c, f32 x, f32 y);
void CanvasMoveToWide(TBitCanvas& c, f32 x, f32 y, f32 width);
// A thin line from the pen point, clipped to the world rectangle.
void CanvasLineTo(TBitCanvas& c, f32 x, f32 y);
// A line of the width (mm, the half width of the stroke) with round joins.
void CanvasWideLineTo(TBitCanvas& c, f32 x, f32 y, f32 width);

struct TCanvasPoint {
    i32 column, row;
};
// Fills a convex polygon of pixel points row by row.
void CanvasFillPolygon(TBitCanvas& c, const TCanvasPoint* points, i32 count);
// A filled disc of the pixel radius around the wide-line pen pixel.
void CanvasDisc(TBitCanvas& c, i32 radius);
// Clears columns a..c-1 of the rows firstRow..lastRow (columns clamped to
// 0..width).
void CanvasClearRect(TBitCanvas& c, i32 a, i32 firstRow, i32 lastRow, i32 endColumn);

// Pixel of a world point, and the pixel's state.
void CanvasPixelOf(const TBitCanvas& c, f32 x, f32 y, i32& column, i32& row);
bool CanvasPixel(const TBitCanvas& c, i32 column, i32 row);
void CanvasSetPixel(TBitCanvas& c, i32 column, i32 row);

// Draws every contour of a vector file with the pen width (mm; 0 thin
// lines). Returns 0, 3 when a coordinate is no number or a contour has more
// than 99,000 points (message 58 with " 3", nothing drawn), 5 when the file
// could not be read (CamError set).
u8 RasteriseVectorFile(TBitCanvas& c, const std::string& fileName, bool progress, f32 penWidth);

}  // namespace quor
