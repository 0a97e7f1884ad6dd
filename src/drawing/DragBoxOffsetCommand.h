// Dragging the outline of a box to a new place: the outline follows the
// cursor as an XOR preview from where the drag began; a left click places
// it, the right button (or Esc) cancels.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The box outline moved by (dx, dy), drawn XOR (a second call erases it).
void DrawBoxOutlineXor(const TExtent2D& box, f32 dx, f32 dy, i16 colour);
// True and the offset of the drag when it was placed with the left button;
// false (dx, dy 0) when cancelled.
bool DragBoxOffset(const TExtent2D& box, f32& dx, f32& dy);

}  // namespace quor
