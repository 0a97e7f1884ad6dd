// Drawing vector records and files into the graphic view: record kinds
// through the view pen, property contours with a dotted overlay, whole
// files in blocks with a fast polyline path, and the point markers and
// small annotations placed at world points.
#pragma once

#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"

namespace quor {

// The buffered property contour: true while the records being drawn belong
// to a contour whose start carried a negative z.
extern bool PropertyContour;
constexpr i32 kPolylineMax = 8000;

// File painter flags.
enum : i32 {
    kDrawMovesGrey = 0x04,     // moves between contours as light grey lines
    kDrawNoColors = 0x08,      // ignore kind-151 colour records
    kDrawVertexDots = 0x10,    // a one-pixel dot at the start of every line
    kDrawNoLayerSwitch = 0x40  // ignore kind-128 layer switches
};

void InitViewDraw();

// True while a property contour is being buffered.
bool PropertyContourBuffered();
i32 PolygonBufferCount();

void ViewDrawRecord(const TVectorRecord& r);
void ViewDrawSimple(const TVectorRecord& r);
void DrawRecordArray(const TVectorRecord* records, i32 n, i16 rop, i16 colour);
void DrawVectorFile(std::string_view name, i16 rop, i16 colour, i32 flags);
void FlushPolygonBuffer();
// A contour as a dotted polyline (pattern 0x3333) in the view background
// colour, when the current colour differs from it: how a marked contour
// shows under its track. Nothing for fewer than two records.
void DrawContourDotted(const TVectorRecord* records, i32 n);
// Copy mode with the hatched fill of a block in a colour (the layer-file
// copy draws its blocks so).
void SetBlockFillStyle(i16 colour);
void DropPolygonBuffer();
void DrawFrameFile();
bool AskExitDrawing();

void DrawPointMark(i16 type, f32 x, f32 y);
// Fills the world rectangle (corners in any order) in a colour code with
// horizontal lines, only when it lies wholly inside the visible window;
// nothing for a rectangle with a corner that is not finite.
void FillWorldRect(f32 x1, f32 y1, f32 x2, f32 y2, i16 colour);
void DrawRecordMark(const TVectorRecord& r);
void DrawSquareMark(i16 s, f32 x, f32 y);
void DrawRecordSquare(const TVectorRecord& r, i16 s);
void DrawCrossMark(i16 sx, i16 sy, i16 colour);
void DrawArrowHead(const TVectorRecord& from, const TVectorRecord& to);
void DrawLabelAt(const std::string& text, i16 colour, bool below, f32 x, f32 y);
void DrawLabelBelow(const std::string& text, i16 colour, f32 x, f32 y);
void DrawRecordRect(const TVectorRecord& a, const TVectorRecord& b, u16 pattern, i16 colour, i16 rop,
                    i16 thickness);

}  // namespace quor
