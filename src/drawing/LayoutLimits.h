// The layout limits: the plate on which the job is laid out, with its zero
// point at a corner, an edge centre, the centre or anywhere.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The zero-point code of a box: per axis the minimum, the centre or the
// maximum when it lies within 0.001 of 0 (tested in this order); x adds 12,
// 26 or 18, y 0x40, 0x80 or 0xC0 (bottom, middle, top). 0 when the origin
// lies on none of the nine points.
u8 ZeroPointCodeOf(const TExtent2D& box);
// The code of LayoutLimits.
u8 ZeroPointCodeOfLimits();

}  // namespace quor
