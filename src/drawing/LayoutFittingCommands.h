// The layout functions that relate the drawing to its layout limits: the
// commit of limits edited in the dialog, fitting the limits to the drawing,
// centring the drawing in the limits, centring the limits (with the
// drawing) on the origin, and placing the drawing by dragging its outline
// (F3/F4 turn it by 30 degrees); the plain box drag serves other
// workspaces. Each acts on the current layer or on all layers, the text
// lines of the moved layers along.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Swaps inverted limits; with a width and height of at least 0.001 writes
// the view flags (bit 6 the limits shown), the limits and the options into
// parameter record 3 and returns true. Otherwise the limits become saved
// again, the error box shows it and the result is false.
bool CommitLayoutLimits(const TExtent2D& saved);

// The limits become the extent of the drawing with its text lines (unless
// that is 0.01 mm or less wide or high); record 3 and the view follow.
void FitLayoutToDrawing(bool allLayers);
// Moves the drawing and its text lines so that the centre of their extent
// lies on the centre of the limits. No undo level.
void CentreDrawingInLayout(bool allLayers);
// The limits centred on the origin, the drawing (AllLayersMode) moved with
// them. Pushes an undo level of limits, texts and layers unless the caller
// has pushed one already.
void CentreLayoutOnOrigin(bool undoPushed);
// The drawing's outline follows the cursor with its lower-left corner;
// two typed numbers place that corner exactly, F3/F4 turn by +-30 degrees.
// No undo level.
void DragDrawingPlacement(bool allLayers);
// The box alone follows the cursor with its lower-left corner: result 2 with
// the offset of the new corner from the box's, 3 when cancelled.
void DragBox(const TExtent2D& box, i16 colour, f32& offsetX, f32& offsetY, u8& result);

}  // namespace quor
