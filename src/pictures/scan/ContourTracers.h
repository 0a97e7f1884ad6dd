// The contour tracers of the scan raster: the black areas of a 1-bit
// raster file (the layout of Scan0.TMP) become contours of 13-byte vector
// records (kind 11 move-to, 10 line-to, 18 a marked corner).
//
// One core serves all: a block cache over the raster and over a mark raster
// of visited pixels (blocks of at most 524280 pixels, as many resident as
// free memory allows, the rest paged through the mark file), a white frame
// around the picture, a row scan that finds every outer boundary and hole,
// and a boundary follower on the eight-neighbourhood. The tracers differ in
// what they make of the follower's pixel points:
// - TraceScanContours: outlines on the pixel edges, thinned by a
//   tolerance corridor (ScanQuality / 4 pixels; ScanMethod picks the
//   reducer);
// - TracePolygonContours: the same outlines as polygons, square corners,
//   corners between two straight runs marked with kind 18;
// - TraceStrokeLines: pixel centres; with the strokes flag one-pixel lines
//   become single strokes (the way back becomes moves);
// - TraceRasterFile / TraceSmoothContours: every boundary pixel kept, the
//   contour moved outwards and smoothed keeping its corners.
//
// A pixel point (x, y) is written as x * xScale + xOffset,
// (height - y) * yScale + yOffset: pixel size p with offsets p/2 and -p/2
// gives pixel centres in the drawing. The display arguments (n, row offset,
// reduce flag) draw each output point with the view's pen (n <= 0 draws
// nothing). Results are left in CamError: 0 done, 1 aborted or refused, 50
// output write failed, 60 not enough disk space (see each tracer).
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i32 kTraceErrorWrite = 50;
constexpr i32 kTraceErrorDisk = 60;
constexpr u16 kMsgTraceWriteFailed = 8;
constexpr u16 kMsgTraceDiskFull = 59;

// Outlines on the pixel edges of Scan0.TMP (ScanWidth x ScanHeight), mark
// file Scan1.TMP. A failed write shows message 8 and aborts (CamError 1);
// too little disk space shows message 59 (CamError 1, nothing written).
void TraceScanContours(i32 n, i32 rowOffset, bool reduce, f32 xScale, f32 yScale, f32 xOffset, f32 yOffset,
                       const std::string& fileName);
// As TraceScanContours, as polygons. A failed write gives CamError 50,
// too little disk space CamError 60.
void TracePolygonContours(i32 n, i32 rowOffset, bool reduce, f32 xScale, f32 yScale, f32 xOffset, f32 yOffset,
                          const std::string& fileName);
// Pixel centres; strokes: one-pixel lines as single strokes. Failures as
// TraceScanContours.
void TraceStrokeLines(i32 n, i32 rowOffset, bool reduce, f32 xScale, f32 yScale, f32 xOffset, f32 yOffset,
                      bool strokes, const std::string& fileName);

// The smoothing tracer over any raster file: contours with no more than
// minPoints points (6..20) dropped, moved outwards by offsetDistance mm (at
// most 2 x xScale), smoothed with the strength (at most 200) keeping the
// corners found with cornerFactor x xScale (2 and more: no corner search);
// a contour without corners is smoothed at most round(points x
// smoothingFactor). A contour longer than maxPoints keeps its first
// maxPoints - 1 points and is closed at its start. result: 0 done, 1 Esc
// or a raster size that cannot be traced, 50 a write failed, 60 disk full.
void TraceRasterFile(i32 n, i32 rowOffset, bool reduce, f32 xScale, f32 yScale, f32 xOffset, f32 yOffset,
                     i32 width, i32 height, const std::string& sourceName, const std::string& markName,
                     i32 minPoints, f32 offsetDistance, i32 strength, f32 smoothingFactor, f32 cornerFactor,
                     i32 maxPoints, i32& result, const std::string& outputName);
// TraceRasterFile over Scan0.TMP (mark file Scan1.TMP, ScanWidth x
// ScanHeight), result in CamError.
void TraceSmoothContours(i32 n, i32 rowOffset, bool reduce, f32 xScale, f32 yScale, f32 xOffset, f32 yOffset,
                         i32 minPoints, f32 offsetDistance, i32 strength, f32 smoothingFactor, f32 cornerFactor,
                         i32 maxPoints, const std::string& outputName);
// TraceSmoothContours with the settings of the relief tools: at most
// 100000 points, corner factor 0.52, smoothing factor 0.75, strength 40,
// offset half a pixel, at least 6 points, nothing drawn.
void TraceSmoothDefault(f32 xScale, f32 yScale, f32 xOffset, f32 yOffset, const std::string& outputName);

// The smoothing passes of a strength (window sizes; empty: none).
// Window 2..10 one pass; 11..13 none; 14..19 windows 4 and 10; 20..29 two
// passes of 10, ... 200 twenty; above 200 none.
i32 SmoothingPassWindows(i32 strength, i32 windows[20]);

}  // namespace quor
