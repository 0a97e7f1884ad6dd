// Extents and point records turned about a centre: the grown, rotated
// bounding box of an extent and the rotation of the points of a record
// array in place.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Grows the extent by the margin on every side; for an angle (radians)
// other than 0 replaces it by the bounding box of its four corners rotated
// by the angle about its centre.
void GrowAndRotateExtent(TExtent2D& extent, f64 angle, f64 margin);

// Rotates the points of the point records (kinds 10, 11, 12 and 27) of the
// array by the angle (radians) about the centre record's point; every other
// record is left as it is.
void RotateRecordArray(TVectorRecord* records, i32 count, const TVectorRecord& centre, f64 angle);

}  // namespace quor
