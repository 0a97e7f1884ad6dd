// The working frame: the data frame (extent of the drawing and its text
// lines) grown by margins, and moving the drawing with the layout limits so
// that a chosen one of nine points of a box lies at the origin.
#pragma once

#include "drawing/UndoStore.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// TReferencePoint: low six bits 12 left, 26 centre, 18 right; top two bits
// 0x40 bottom, 0x80 middle, 0xC0 top; 0 none.
using TReferencePoint = u8;
constexpr u8 kRefLeft = 12, kRefCentre = 26, kRefRight = 18;
constexpr u8 kRefBottom = 0x40, kRefMiddle = 0x80, kRefTop = 0xC0;

// The view settings of the working frame in parameter record 3.
constexpr int kFrameModeAt = 90, kFrameReferenceAt = 91, kFrameMarginXAt = 92, kFrameMarginYAt = 96;
constexpr i16 kMsgNoDataToFrame = 42, kMsgFrameTooNarrow = 1610;
constexpr f32 kMinFrameSize = 0.1f;

// The values of one run of the work-frame command.
struct TWorkFrame {
    TExtent2D data{};          // the data frame
    f32 width = 0, height = 0; // of the data frame, grown to whole mm by entry 7
    f32 mx = 0, my = 0;        // margins on each side
};

// The data frame of all layers (the shown layer files and every text line)
// or of the current layer and its lines; width and height at least 0.
void DataExtentOfLayers(bool allLayers, TExtent2D& extent, f32& width, f32& height);

// The shift that puts point p of the box at the origin (0 for a missing part).
void ReferencePointShift(const TExtent2D& box, TReferencePoint p, f32& dx, f32& dy);

// The working frame: the data frame resized about its centre to the run's
// width and height, grown by the margins.
TExtent2D WorkFrameBox(const TWorkFrame& f);
// A frame narrower than 0.1 mm either way is refused.
bool WorkFrameTooNarrow(const TWorkFrame& f);
// Entry 7: the whole part of width and height plus 1.
void GrowToWholeMillimetres(TWorkFrame& f);
// Frame mode: the margin on each side that gives a frame of size t.
inline f32 MarginForFrameSize(f32 t, f32 dataSize) { return (t - dataSize) / 2; }

// Merges the selection, saves one undo level (the parts given plus all
// layers or the current layer, and the text store) and moves the layer
// files and text lines by (dx, dy). False when the undo level was refused
// (the drawing is moved all the same).
bool MoveDrawingBy(f32 dx, f32 dy, bool allLayers, TUndoParts extraParts);

// Moves the drawing so that point p of the working frame lies at the
// origin and makes the moved frame the layout limits; redraws.
void ApplyWorkFrame(TReferencePoint p, const TWorkFrame& f, bool allLayers);

// The reference-point move: nothing when the choice is the point already at
// the origin (current); else the drawing and the layout limits move so that
// the chosen point of the limits lies at the origin. True when it moved.
// The undo level holds the layout limits too, so that one undo puts the
// drawing back on its plate.
bool MoveReferencePointToOrigin(TReferencePoint choice, TReferencePoint current, bool allLayers);

}  // namespace quor
